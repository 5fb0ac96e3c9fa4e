/*
 * Finds the records that a received selection asks for, without running the received text. Parse
 * accepts one fixed wording and keeps just its integers; Text builds the selection again from
 * them, and Execute runs that and collects the DIDs it yields.
 */
#include "commands/server/LocalReferencesCommand.h"

#include <charconv>

#include "database/CZulODBCConnection.h"
#include "database/statements/ServerStatements.h"
#include "foundation/Text.h"

using namespace zul;

namespace {

// Parse compares these pieces character for character, blanks and line breaks included. Text
// writes a column pair with a format of its own, so a change to the column pieces must be made
// there too.
constexpr std::string_view kHead = "select distinct Record_DID from ZULValues\nwhere Record_LID = ";
constexpr std::string_view kLocal = " and Local = 1";
constexpr std::string_view kOpen = " and (\n    ";
constexpr std::string_view kColumnLID = "(Column_LID = ";
constexpr std::string_view kColumnDID = " and Column_DID = ";
constexpr std::string_view kColumnEnd = ")";
constexpr std::string_view kOr = " or\n    ";
constexpr std::string_view kClose = "\n    )";

/// Reads the text from the front.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : m_Rest(text) {}

  bool AtEnd() const { return m_Rest.empty(); }

  bool Take(std::string_view literal) {
    // A mismatch takes nothing, which lets Parse try kOr and then kClose at the same place.
    if (!m_Rest.starts_with(literal)) return false;
    m_Rest.remove_prefix(literal.size());
    return true;
  }

  /// Digits, after an optional minus sign.
  std::optional<int64_t> Integer() {
    const size_t sign = m_Rest.starts_with('-') ? 1 : 0;
    if (m_Rest.size() <= sign || m_Rest[sign] < '0' || m_Rest[sign] > '9') return std::nullopt;
    int64_t value = 0;
    // from_chars reads the minus sign itself and stops at the first character that is no digit:
    // "12 and" gives 12 and leaves " and". A number beyond 64 bits is a failure, not a cut-off
    // value.
    const auto [end, failure] = std::from_chars(m_Rest.data(), m_Rest.data() + m_Rest.size(), value);
    if (failure != std::errc()) return std::nullopt;
    m_Rest.remove_prefix(static_cast<size_t>(end - m_Rest.data()));
    return value;
  }

 private:
  std::string_view m_Rest;
};

}  // namespace

std::optional<LocalReferences> LocalReferences::Parse(std::string_view text) {
  Cursor cursor(text);
  LocalReferences references;
  if (!cursor.Take(kHead)) return std::nullopt;
  const std::optional<int64_t> record = cursor.Integer();
  if (!record || !cursor.Take(kLocal)) return std::nullopt;
  references.recordLID = *record;
  // A selection without columns is complete here, and `columns` stays empty. Once the bracket
  // opens, at least one pair must follow, and another after each kOr.
  if (cursor.AtEnd()) return references;
  if (!cursor.Take(kOpen)) return std::nullopt;
  do {
    if (!cursor.Take(kColumnLID)) return std::nullopt;
    const std::optional<int64_t> lid = cursor.Integer();
    if (!lid || !cursor.Take(kColumnDID)) return std::nullopt;
    const std::optional<int64_t> did = cursor.Integer();
    if (!did || !cursor.Take(kColumnEnd)) return std::nullopt;
    references.columns.emplace_back(*lid, *did);
  } while (cursor.Take(kOr));
  // Anything left after the closing bracket makes the whole text invalid.
  if (!cursor.Take(kClose) || !cursor.AtEnd()) return std::nullopt;
  return references;
}

std::string LocalReferences::Text() const {
  // A string_view need not end in a null character, so its length goes along as the precision,
  // which has to be an int.
  std::string text = Format("%.*s%lld%.*s", static_cast<int>(kHead.size()), kHead.data(),
                            static_cast<long long>(recordLID), static_cast<int>(kLocal.size()), kLocal.data());
  if (columns.empty()) return text;
  text += kOpen;
  for (size_t index = 0; index < columns.size(); ++index) {
    if (index != 0) text += kOr;
    text += Format("(Column_LID = %lld and Column_DID = %lld)", static_cast<long long>(columns[index].first),
                   static_cast<long long>(columns[index].second));
  }
  text += kClose;
  return text;
}

void CZulServerResolveLocalReferencesCmdRep::Execute(CZulODBCConnection& database) {
  const std::optional<LocalReferences> references = LocalReferences::Parse(m_SelectionText.ToUtf8());
  // Text that does not parse is refused before any statement is borrowed.
  if (!references) throw CZulException(Error::InvalidCommand);
  // What runs is made from the numbers alone, never from the text received.
  database.Borrow<CZulODBCServerResolveLocalsStatement>().ForEachRow(
      references->Text(), [this](const DID did) { m_RecordDIDs.push_back(did); });
}
