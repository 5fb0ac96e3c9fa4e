#include "commands/query/QueryCommand.h"

#include <algorithm>

#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulException.h>
#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulServer.h>

#include "commands/object/FetchCommands.h"
#include "database/CZulODBCConnection.h"
#include "database/Dialect.h"
#include "database/statements/QueryStatements.h"
#include "objects/CZulObjectRep.h"
#include "objects/ObjectLocal.h"

using namespace zul;

namespace {

/// The bit that sets an ASCII letter in lower case.
constexpr char kLowerCaseBit = 0x20;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

bool IsWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

/// Begins with the word "select", in any case.
bool BeginsWithSelect(std::string_view sql) {
  constexpr std::string_view kSelect = "select";
  size_t start = 0;
  while (start < sql.size() && IsBlank(sql[start])) ++start;
  if (sql.size() - start < kSelect.size()) return false;
  for (size_t i = 0; i < kSelect.size(); ++i) {
    if ((sql[start + i] | kLowerCaseBit) != kSelect[i]) return false;
  }
  const size_t after = start + kSelect.size();
  return after == sql.size() || !IsWordCharacter(sql[after]);
}

/// Whether the quote at `at` opens one of ODBC's time escapes, such as {ts'…'}, which the engine pass replaces.
bool OpensTimeEscape(std::string_view sql, size_t at) {
  return sql.substr(0, at).ends_with("{d") || sql.substr(0, at).ends_with("{t") || sql.substr(0, at).ends_with("{ts");
}

/// Whether the word that begins at `start` is `lower`, in any case.
bool IsWordAt(std::string_view sql, size_t start, std::string_view lower) {
  size_t end = start;
  while (end < sql.size() && IsWordCharacter(sql[end])) ++end;
  return end - start == lower.size() && std::ranges::equal(sql.substr(start, end - start), lower,
                                                           [](char c, char l) { return (c | kLowerCaseBit) == l; });
}

/// Whether an unquoted `c` at `at` ends the statement, begins a comment, or quotes in a way of only one engine.
bool IsUnsafeOutsideQuotes(std::string_view sql, size_t at) {
  const char c = sql[at];
  if (c == ';' || c == '$' || c == '[' || c == '`') return true;
  return (c == '-' || c == '/') && at + 1 < sql.size() && sql[at + 1] == (c == '-' ? '-' : '*');
}

/// No second statement, no comment and no INTO (which makes a table of the rows) outside the quoted parts, and nothing
/// there that one engine reads otherwise than another: no quote that is never closed or that follows a letter
/// (PostgreSQL's E'…' ends elsewhere), no "$" (its dollar quotes), no "[" or "`" (SQLite's quoted names), and no NUL
/// (where a driver stops reading).
bool HoldsOneStatement(std::string_view sql) {
  if (sql.find('\0') != std::string_view::npos) return false;
  for (size_t next = 0; next < sql.size(); ++next) {
    const char c = sql[next];
    const bool wordBefore = next > 0 && IsWordCharacter(sql[next - 1]);
    if (c == '\'' || c == '"') {
      if (wordBefore && !OpensTimeEscape(sql, next)) return false;
      const size_t end = EndOfQuoted(sql, next);
      if (end == std::string_view::npos) return false;
      next = end - 1;
    } else if (IsUnsafeOutsideQuotes(sql, next) || (!wordBefore && IsWordAt(sql, next, "into"))) {
      return false;
    }
  }
  return true;
}

}  // namespace

CZulQueryCmdRep::CZulQueryCmdRep(const CZulQuery& query)
    : m_SQLText(query.GetSQL()), m_ServerLID(query.GetServer().GetServerLID(/*fetch=*/true)) {}

CZulQueryCmdRep::CZulQueryCmdRep(const CZulIString& sql, LID serverLID) : m_SQLText(sql), m_ServerLID(serverLID) {}

bool CZulQueryCmdRep::IsSingleSelect(std::string_view sql) { return BeginsWithSelect(sql) && HoldsOneStatement(sql); }

bool CZulQueryCmdRep::BeforeExecute(bool /*firstHop*/, bool /*direct*/) {
  if (!IsSingleSelect(m_SQLText.ToUtf8())) throw CZulException(Error::InvalidCommand);
  return true;
}

void CZulQueryCmdRep::Execute(CZulODBCConnection& database) {
  const std::string sql = m_SQLText.ToUtf8();
  if (!IsSingleSelect(sql)) throw CZulException(Error::InvalidCommand);
  const CZulServer server = m_CacheForServer ? CZulServer::FindServer(m_ServerLID) : CZulServer();
  CZulObjectListT<CZulObject> results;
  database.Borrow<CZulODBCQueryStatement>().ForEachRow(sql, [&](const CZulODBCObjectRecord& row) {
    const CZulObject object = ObjectOf(row);
    if (object.IsNull()) return;
    // Only the read check leaves a row out: a list without a known owner may let everyone read.
    const CZulACL acl = AccessListOf(row);
    if (m_CacheForServer) {
      if (row.oid.lid == m_ServerLID && !server.IsNull()) server.AddObject(object);
    } else if (!CanReadObject(row.oid.lid, acl)) {
      return;
    }
    Refresh(database, object, row);
    results.push_back(object);
  });
  m_Results = results;
}

CZulObject CZulQueryCmdRep::ObjectOf(const CZulODBCObjectRecord& row) {
  if (!IsObjectScope(row.oid.scope)) return {};
  CZulObject object(CZulOID::MakeOID(row.oid.lid, row.oid.did, row.oid.scope));
  // The DID may be taken by a thing of another kind.
  if (object.IsNull() || object.GetScope() != row.oid.scope) return {};
  return object;
}

void CZulQueryCmdRep::Refresh(CZulODBCConnection& database, const CZulObject& object, const CZulODBCObjectRecord& row) {
  CZulObjectOIDRepWriteAccessor access(object, /*fetch=*/false);
  const CZulObjectRep* old = access.GetDataRep();
  // Cached data as new as the row may hold more than the row does, and a change may have reached it meanwhile.
  if (old != nullptr && !(object.GetLastModified(/*fetch=*/false) < row.timestamp)) return;
  CZulObjectRep* fresh = ReadObjectRows(database, object, row);
  if (old != nullptr) UnfileObjectData(object, *old);
  access.SetDataRep(fresh);
  FileObjectData(object, *fresh);
  object.SetLastModified(row.timestamp);
}
