#include <memory>
#include <set>
#include <string>
#include <string_view>

#include <zul/foundation/CZulString.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulType.h>
#include <zul/values/Scope.h>

#include "query/CZulQueryLexer.h"
#include "query/CZulQueryParseTree.h"
#include "query/QuerySQL.h"
#include "types/CZulTypeTable.h"

// The names of a query: each stands for a type, found by its decorated name or by its name on the query's server or
// the local one. A value of the object's own row is its column; any other is joined from ZULValues under the type's
// alias, inner where the object must have the value, left outer where it may lack it.

using namespace zul;

namespace {

using Node = CZulQueryParseNode;

/// Where each failure of a resolution is recorded, and how strongly.
struct Failure {
  int32_t priority;
  bool atEntry;
  const char* message;
};

struct NameErrors {
  Failure decorated;
  Failure identifier;
  /// Recorded at the name's place with priority 40.
  const char* none;
};

constexpr NameErrors kListNameErrors{
    {50, false, "Unrecognized decorated type name"}, {50, false, "Unrecognized type name"}, "Unrecognized type name"};
constexpr NameErrors kNotAllNameErrors{
    {50, true, "Unrecognized decorated type name"}, {50, true, "Unrecognized type name"}, "Unrecognized type name"};
constexpr NameErrors kOptionalNameErrors{
    {100, true, "Unrecognized decorated type name"}, {40, true, "Unrecognized type name"}, "Unrecognized type name"};
constexpr NameErrors kRequiredNameErrors{
    {100, true, "Unrecognized decorated type name."}, {40, true, "Unrecognized type name."}, "Unrecognized type name"};

constexpr NameErrors ClauseErrors(const char* none) {
  return {{100, true, "Unrecognized decorated type name"}, {40, true, "Unrecognized type name"}, none};
}

void Record(CZulQueryParseError& error, const Failure& failure, int32_t entry, int32_t current) {
  error.SetError(ParseCode::UnknownTypeName, failure.priority, failure.atEntry ? entry : current, failure.message);
}

/// The type that a decorated name or an identifier names; NoType, with the lexer put back and an error recorded,
/// when there is none. Without a server only decorated names are known.
CZulType Resolve(CZulQueryLexer& lexer, const CZulServer& server, CZulQueryParseError& error, const NameErrors& errors,
                 CZulQueryToken& token) {
  const int32_t entry = lexer.GetPosition();
  CZulType type;
  if (lexer.ScanDecoratedTypeName(token)) {
    type.Rebind(CZulTypeTable::FindByOID(token.GetLID(), token.GetDID()));
    if (type == CZulType::NoType) Record(error, errors.decorated, entry, lexer.GetPosition());
  } else if (server != CZulServer::NoServer && lexer.ScanIdentifier(token)) {
    const CZulString name(token.Text());
    type.Rebind(CZulType::FindType(name, server));
    const CZulServer& local = CZulServer::LocalServer;
    if (type == CZulType::NoType && server != local && local != CZulServer::NoServer) {
      type.Rebind(CZulType::FindType(name, local));
    }
    if (type == CZulType::NoType) Record(error, errors.identifier, entry, lexer.GetPosition());
  }
  if (type == CZulType::NoType) {
    error.SetError(ParseCode::UnknownTypeName, 40, entry, errors.none);
    lexer.SetPosition(entry);
  }
  return type;
}

/// The column of the object's own row that holds the type's values; empty for a joined type.
std::string OwnColumnOf(const CZulType& type, std::string_view suffix) {
  const std::string_view column = NativeColumnOf(type);
  if (column.empty()) return {};
  return std::string(column).append(suffix);
}

/// What a name of a value stands for in a comparison or a presence test: an OID by its DID, a range by its start.
std::string_view ValueSuffixOf(Scope scope) {
  if (scope == Scope::OIDType) return "_DID";
  if (scope == Scope::DateTimeRangeType) return "_Start";
  return {};
}

/// A kind without a value to compare: why it cannot be one.
void RecordNoValue(CZulQueryParseError& error, Scope scope, int32_t entry) {
  if (scope == Scope::AttributeType) {
    error.SetError(ParseCode::AttributeValueQuery, 50, entry, "Cannot query for attribute values");
  } else if (scope == Scope::MemoryBlobType || scope == Scope::FileBlobType) {
    error.SetError(ParseCode::BlobValueQuery, 50, entry, "Cannot query for blob values");
  } else {
    error.SetError(ParseCode::UnknownDataType, 50, entry, "Unrecognized data type");
  }
}

std::unique_ptr<CZulQueryIdentifierData> NameData(const CZulQueryToken& token, const CZulType& type) {
  auto data = std::make_unique<CZulQueryIdentifierData>();
  data->m_Name = token;
  data->m_Type.Rebind(type);
  return data;
}

/// Joins the type's values, left outer or inner, and makes the name stand for one column of them.
void Join(CZulQueryParseTree& tree, bool optional, std::string_view valueColumn, CZulQueryIdentifierData& name) {
  if (optional) {
    tree.AddOptionalJoin(name.m_Type);
  } else {
    tree.AddRequiredJoin(name.m_Type);
  }
  name.m_Alias = tree.AliasOf(name.m_Type);
  name.m_Column = name.m_Alias + std::string(valueColumn);
}

/// A name of a value, in arithmetic, SELECT or ORDER BY. A kind without a value to compare is refused, except that
/// the optional form takes a value of the object's own row of any kind.
bool ReadValueName(CZulQueryParseTree& tree, CZulQueryLexer& lexer, const CZulServer& server, bool optional,
                   CZulQueryParseNode& node, CZulQueryParseError& error) {
  const int32_t entry = lexer.GetPosition();
  CZulQueryToken token;
  const CZulType type = Resolve(lexer, server, error, optional ? kOptionalNameErrors : kRequiredNameErrors, token);
  if (type == CZulType::NoType) {
    node.ClearData();
    return false;
  }
  const Scope scope = type.GetScope();
  auto data = NameData(token, type);
  data->m_Column = OwnColumnOf(type, ValueSuffixOf(scope));
  const std::string_view valueColumn = ValueColumnOf(scope);
  if (valueColumn.empty() && (data->m_Column.empty() || !optional)) {
    RecordNoValue(error, scope, entry);
    lexer.SetPosition(entry);
    node.ClearData();
    return false;
  }
  if (data->m_Column.empty()) Join(tree, optional, valueColumn, *data);
  node.SetKind(Node::Keyword_Name);
  node.SetData(data.release());
  return true;
}

/// The form of START, FINISH, LOCATIONID and DATAID.
struct ColumnClause {
  Scope scope;
  ParseCode wrongKindCode;
  const char* wrongKind;
  const char* none;
  const char* ownSuffix;
  const char* joinedColumn;
  uint32_t kind;
};

constexpr ColumnClause kStart{Scope::DateTimeRangeType,
                              ParseCode::NotARangeType,
                              "Expecting DateTimeRange Keyword within START clause",
                              "Unrecognized type name in START clause",
                              "_Start",
                              ".DateStartValue",
                              Node::Start_Expr};
constexpr ColumnClause kFinish{Scope::DateTimeRangeType,
                               ParseCode::NotARangeType,
                               "Expecting DateTimeRange Keyword within FINISH clause",
                               "Unrecognized type name in FINISH clause",
                               "_Finish",
                               ".DateFinishValue",
                               Node::Finish_Expr};
constexpr ColumnClause kLocationID{Scope::OIDType,
                                   ParseCode::NotAnIdentifierType,
                                   "Expecting OID Keyword within LOCATIONID clause",
                                   "Unrecognized type name in LOCATIONID clause",
                                   "_LID",
                                   ".IDValue_LID",
                                   Node::LocationID_Expr};
constexpr ColumnClause kDataID{Scope::OIDType,
                               ParseCode::NotAnIdentifierType,
                               "Expecting OID Keyword within DataID(...)",
                               "Unrecognized type name in DATAID clause",
                               "_DID",
                               ".IDValue_DID",
                               Node::DataID_Expr};

}  // namespace

bool CZulQueryParseTree::ParseKeywordName(CZulQueryParseNode& node, CZulQueryParseError& error) {
  return m_InAnyList ? ParseOptionalKeywordName(node, error) : ParseRequiredKeywordName(node, error);
}

bool CZulQueryParseTree::ParseOptionalKeywordName(CZulQueryParseNode& node, CZulQueryParseError& error) {
  return ReadValueName(*this, m_Lexer, m_Server, /*optional=*/true, node, error);
}

bool CZulQueryParseTree::ParseRequiredKeywordName(CZulQueryParseNode& node, CZulQueryParseError& error) {
  return ReadValueName(*this, m_Lexer, m_Server, /*optional=*/false, node, error);
}

namespace {

/// START, FINISH, LOCATIONID or DATAID of a name: one column of a range or an identifier.
bool ReadClauseName(CZulQueryParseTree& tree, CZulQueryLexer& lexer, const CZulServer& server, bool optional,
                    CZulQueryParseNode& node, CZulQueryParseError& error, const ColumnClause& clause) {
  const int32_t entry = lexer.GetPosition();
  CZulQueryToken token;
  const CZulType type = Resolve(lexer, server, error, ClauseErrors(clause.none), token);
  if (type == CZulType::NoType) {
    node.ClearData();
    return false;
  }
  if (type.GetScope() != clause.scope) {
    error.SetError(clause.wrongKindCode, 100, entry, clause.wrongKind);
    lexer.SetPosition(entry);
    node.ClearData();
    return false;
  }
  auto data = NameData(token, type);
  data->m_Column = OwnColumnOf(type, clause.ownSuffix);
  if (data->m_Column.empty()) Join(tree, optional, clause.joinedColumn, *data);
  node.SetKind(clause.kind);
  node.SetData(data.release());
  return true;
}

}  // namespace

bool CZulQueryParseTree::ParseStartName(CZulQueryParseNode& node, CZulQueryParseError& error) {
  return ReadClauseName(*this, m_Lexer, m_Server, m_InAnyList, node, error, kStart);
}

bool CZulQueryParseTree::ParseFinishName(CZulQueryParseNode& node, CZulQueryParseError& error) {
  return ReadClauseName(*this, m_Lexer, m_Server, m_InAnyList, node, error, kFinish);
}

bool CZulQueryParseTree::ParseLocationIDName(CZulQueryParseNode& node, CZulQueryParseError& error) {
  return ReadClauseName(*this, m_Lexer, m_Server, m_InAnyList, node, error, kLocationID);
}

bool CZulQueryParseTree::ParseDataIDName(CZulQueryParseNode& node, CZulQueryParseError& error) {
  return ReadClauseName(*this, m_Lexer, m_Server, m_InAnyList, node, error, kDataID);
}

namespace {

/// A name of an ATTRIBUTES or KEYWORDS list: the test that the object has a value of the type. A type of the
/// object's own row is tested by its column, any other by the row of its join.
bool ReadPresenceTest(CZulQueryParseTree& tree, CZulQueryLexer& lexer, const CZulServer& server, bool optional,
                      std::set<CZulType>& attributes, CZulQueryParseNode& node, CZulQueryParseError& error,
                      const NameErrors& errors) {
  CZulQueryToken token;
  const CZulType type = Resolve(lexer, server, error, errors, token);
  if (type == CZulType::NoType) {
    node.ClearData();
    return false;
  }
  auto name = NameData(token, type);
  name->m_Column = OwnColumnOf(type, ValueSuffixOf(type.GetScope()));
  if (name->m_Column.empty()) Join(tree, optional, ".Column_DID", *name);
  if (type.GetScope() == Scope::AttributeType) attributes.insert(type);

  auto test = std::make_unique<CZulQueryNullData>();
  test->m_NotNull = true;
  test->m_Expression = std::make_unique<Node>(Node::Keyword_Name);
  test->m_Expression->SetData(name.release());
  node.SetKind(Node::Null_Expr);
  node.SetData(test.release());
  return true;
}

}  // namespace

bool CZulQueryParseTree::ParseAnyName(CZulQueryParseNode& node, CZulQueryParseError& error) {
  return ReadPresenceTest(*this, m_Lexer, m_Server, /*optional=*/true, m_AttributeTypes, node, error, kListNameErrors);
}

bool CZulQueryParseTree::ParseNotAllName(CZulQueryParseNode& node, CZulQueryParseError& error) {
  return ReadPresenceTest(*this, m_Lexer, m_Server, /*optional=*/true, m_AttributeTypes, node, error,
                          kNotAllNameErrors);
}

bool CZulQueryParseTree::ParseAllName(CZulQueryParseNode& node, CZulQueryParseError& error) {
  // Outside ANY the inner join alone keeps only the objects that have the value; under ANY the test decides.
  return ReadPresenceTest(*this, m_Lexer, m_Server, /*optional=*/m_InAnyList, m_AttributeTypes, node, error,
                          kListNameErrors);
}
