// The plan of a query's statement: the aliases and joins of the types that its names stand for, the columns that it
// selects and orders by, and the assembly of the whole around the condition of the tree. Types enter the SQL by the
// numbers of their rows and by aliases that are plain words.

#include "query/QueryPlan.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/Text.h"
#include "query/CZulQueryParseTree.h"
#include "query/QuerySQL.h"

namespace zul {
namespace {

/// A word that every engine reads as one name as it stands, without quotes. It begins with "_", which the aliases
/// made of numbers do not.
bool IsPlainAlias(std::string_view alias) {
  constexpr size_t kMaxAlias = 63;
  if (alias.empty() || alias.size() > kMaxAlias || alias.front() != '_') return false;
  for (const char c : alias) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!plain) return false;
  }
  return true;
}

/// What follows "join ZULValues ": the alias, and the rows of the type's values for the object.
std::string JoinedValues(const std::string& alias, const QueryType& type) {
  std::string text = alias + "\non (" + alias + ".Record_LID = ZULObjects.OID_LID and \n    " + alias +
                     ".Record_DID = ZULObjects.OID_DID and \n    ";
  // A predefined type has the same DID on every server.
  if (!type.predefined) text += alias + ".Column_LID = " + RowNumber(type.type.GetLocationID()) + " and \n    ";
  return text + alias + ".Column_DID = " + RowNumber(type.type.GetDataID()) + ") ";
}

/// Whether the type's values are rows of ZULValues, which a join brings.
bool IsJoined(const QueryType& type) { return !type.type.IsNull() && type.nativeColumn.empty(); }

}  // namespace

bool CaselessLess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(FoldCase(x)) < static_cast<unsigned char>(FoldCase(y));
  });
}

QueryPlan::QueryPlan() = default;

QueryPlan::~QueryPlan() = default;

void QueryPlan::Clear() {
  m_Attributes.clear();
  m_OptionalJoins.clear();
  m_RequiredJoins.clear();
  m_OrderByTexts.clear();
  m_SelectTexts.clear();
  m_SelectTypes.remove_all();
  m_AliasOfType.clear();
  m_AliasesTaken.clear();
}

std::string QueryPlan::AliasOf(const QueryType& type) {
  if (const auto given = m_AliasOfType.find(type.type); given != m_AliasOfType.end()) return given->second;
  std::string alias = type.internalName.ToUtf8();
  if (!type.predefined) alias += std::to_string(type.type.GetLocationID());
  if (!IsPlainAlias(alias) || m_AliasesTaken.contains(alias)) {
    alias = "t" + std::to_string(type.type.GetLocationID()) + "_" + std::to_string(type.type.GetDataID());
  }
  m_AliasesTaken.insert(alias);
  m_AliasOfType.emplace(type.type, alias);
  return alias;
}

void QueryPlan::AddOptionalJoin(const QueryType& type) {
  if (!IsJoined(type)) return;
  const std::string alias = AliasOf(type);
  if (!m_OptionalJoins.contains(alias))
    m_OptionalJoins.emplace(alias, "\nleft outer join ZULValues " + JoinedValues(alias, type));
}

void QueryPlan::AddRequiredJoin(const QueryType& type) {
  if (!IsJoined(type)) return;
  const std::string alias = AliasOf(type);
  if (!m_RequiredJoins.contains(alias)) m_RequiredJoins.emplace(alias, "\njoin ZULValues " + JoinedValues(alias, type));
}

void QueryPlan::AddSelect(const CZulQueryIdentifierData& identifier) {
  if (!identifier.m_NativeColumn.empty()) return;
  std::string text = identifier.GetSelectText();
  if (text.empty()) return;
  for (const std::string& selected : m_SelectTexts) {
    if (EqualIgnoringCase(selected, text)) return;
  }
  m_SelectTexts.push_back(std::move(text));
  m_SelectTypes.push_back(identifier.m_Type);
}

void QueryPlan::AddAttribute(const QueryType& type) { m_Attributes.emplace(type.type, type.internalName); }

CZulOIDListT<CZulType> QueryPlan::GetAttributeList() const {
  CZulOIDListT<CZulType> types;
  for (const auto& [type, name] : m_Attributes) types.push_back(type);
  return types;
}

CZulString QueryPlan::GetAttributeNameList() const {
  std::u16string names;
  for (const auto& [type, name] : m_Attributes) {
    if (!names.empty()) names += u", ";
    names += name.View();
  }
  return names;
}

std::string QueryPlan::Statement(const CZulQueryParseNode* root) const {
  std::string text;
  if (!m_SelectTexts.empty()) {
    text += ", \n";
    for (size_t at = 0; at < m_SelectTexts.size(); ++at) {
      text += "        " + m_SelectTexts[at] + (at + 1 < m_SelectTexts.size() ? ", \n" : " ");
    }
  }
  text += " \nfrom ZULObjects ";
  for (const auto& [alias, join] : m_OptionalJoins) text += join + " ";
  for (const auto& [alias, join] : m_RequiredJoins) {
    if (!m_OptionalJoins.contains(alias)) text += join + " ";
  }
  if (root) text += root->GenerateSQL(0);
  text += "\ngroup by";
  text += kQueryObjectColumns;
  if (!m_OrderByTexts.empty()) {
    text += "\norder by\n";
    for (size_t at = 0; at < m_OrderByTexts.size(); ++at) {
      text += "        " + m_OrderByTexts[at] + (at + 1 < m_OrderByTexts.size() ? ",\n" : "");
    }
  }
  return text;
}

}  // namespace zul
