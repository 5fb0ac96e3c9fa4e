#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <zul/foundation/CZulDiagObject.h>
#include <zul/foundation/CZulIString.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulType.h>

#include "query/CZulQueryLexer.h"
#include "query/CZulTypeReferenceList.h"

// A parsed query: a tree of nodes, each a kind, a right sibling and the data of its construct, inside the parse tree
// that also holds what the statement gathers beside its condition (joins, selected and ordered columns). Lists are
// chains of right siblings. SQL is UTF-8 throughout.
//
// Chains of any length (siblings, and the right operands of "+", "-", "*" and "/") are built, generated, dumped and
// destroyed in loops. Only nesting recurses, and the parser refuses nesting beyond kMaxNesting.

class CZulQueryParseTree;
class CZulQueryNodeData;

class CZulQueryParseNode : public CZulDiagObject {
 public:
  /// Values 40, 41 and 52 are not used.
  enum Kind : uint32_t {
    Invalid_Node = 0,
    Event_Query = 1,
    Contact_Query = 2,
    Distribution_List_Query = 3,
    Resource_Query = 4,
    Attachment_Query = 5,
    Invitation_Query = 6,
    Project_Query = 7,
    Query_Expression = 8,
    Expression_List = 9,
    Expression = 10,
    ANY_Expr = 11,
    ALL_Expr = 12,
    Expr1 = 13,
    Any_Attributes_Expr = 14,
    All_Attributes_Expr = 15,
    Not_Any_Attributes_Expr = 16,
    Not_All_Attributes_Expr = 17,
    Any_Keywords_Expr = 18,
    All_Keywords_Expr = 19,
    Not_Any_Keywords_Expr = 20,
    Not_All_Keywords_Expr = 21,
    Select_Node = 22,
    Select_Element = 23,
    Order_By_Node = 24,
    Order_By_Element = 25,
    Relational_Expr = 26,
    Null_Expr = 27,
    List_Expr = 28,
    Range_Expr = 29,
    Pattern_Expr = 30,
    Simple_Expr = 31,
    Paren_Simple_Expr = 32,
    Simple_Expr_List = 33,
    Name_List = 34,
    Keyword_Name = 35,
    Attribute_Name = 36,
    Term = 37,
    Factor = 38,
    Primary = 39,
    Unary = 42,
    String_Literal = 43,
    Numeric_Literal = 44,
    Date_Literal = 45,
    Time_Literal = 46,
    Timestamp_Literal = 47,
    OID_Literal = 48,
    Start_Expr = 49,
    Finish_Expr = 50,
    From_Node = 51,
    LocationID_Expr = 53,
    DataID_Expr = 54,
  };

  explicit CZulQueryParseNode(uint32_t kind);
  CZulQueryParseNode(const CZulQueryParseNode&) = delete;
  CZulQueryParseNode& operator=(const CZulQueryParseNode&) = delete;
  /// Takes the whole chain to its right with it.
  ~CZulQueryParseNode() override;

  uint32_t GetKind() const { return m_Kind; }
  void SetKind(uint32_t kind) { m_Kind = kind; }
  CZulQueryParseNode* GetSibling() const { return m_Sibling.get(); }
  /// Destroys the chain that hung there before.
  void SetSibling(CZulQueryParseNode* sibling);
  CZulQueryNodeData* GetData() const { return m_Data.get(); }
  /// Destroys the data that it held.
  void SetData(CZulQueryNodeData* data);
  void ClearData() { SetData(nullptr); }
  CZulQueryParseTree* GetParseTree() const { return m_ParseTree; }
  /// Only the root knows its tree, once it is parsed.
  void SetParseTree(CZulQueryParseTree* tree) { m_ParseTree = tree; }

  /// "(Unrecognized Parse Node)" for a kind without a name of its own.
  const char* GetKindName() const;
  std::string GenerateSQL(int indent) const;
  void Dump(CZulDump& dump) const override;

 private:
  uint32_t m_Kind;
  std::unique_ptr<CZulQueryParseNode> m_Sibling;
  std::unique_ptr<CZulQueryNodeData> m_Data;
  CZulQueryParseTree* m_ParseTree = nullptr;
};

/// The operands of one construct. Every node it points to is its own, and may be null.
class CZulQueryNodeData : public CZulDiagObject {
 public:
  ~CZulQueryNodeData() override;
  void Dump(CZulDump& dump) const override = 0;
  virtual std::string GenerateSQL(int indent) const;

 protected:
  CZulQueryNodeData() = default;
};

using CZulQueryNodePtr = std::unique_ptr<CZulQueryParseNode>;

/// The servers of FROM, each once, in identifier order.
class CZulQueryServerSetData final : public CZulQueryNodeData {
 public:
  ~CZulQueryServerSetData() override;
  void Dump(CZulDump& dump) const override;
  std::string GenerateSQL(int indent) const override;

  std::set<CZulServer> m_Servers;
};

/// A chain of nodes, written with ", " between them.
class CZulQueryNodeList : public CZulQueryNodeData {
 public:
  ~CZulQueryNodeList() override;
  void Dump(CZulDump& dump) const override;
  std::string GenerateSQL(int indent) const override;

  CZulQueryNodePtr m_Head;
};

/// Conditions that must all hold.
class CZulQueryAndList final : public CZulQueryNodeList {
 public:
  ~CZulQueryAndList() override;
  std::string GenerateSQL(int indent) const override;
};

/// Conditions of which one must hold.
class CZulQueryOrList final : public CZulQueryNodeList {
 public:
  ~CZulQueryOrList() override;
  std::string GenerateSQL(int indent) const override;
};

class CZulQueryRelationalData final : public CZulQueryNodeData {
 public:
  ~CZulQueryRelationalData() override;
  void Dump(CZulDump& dump) const override;
  std::string GenerateSQL(int indent) const override;

  CZulQueryNodePtr m_Left;
  CZulQueryToken m_Operator;
  CZulQueryNodePtr m_Right;
  bool m_Negated = false;
};

class CZulQueryInData final : public CZulQueryNodeData {
 public:
  ~CZulQueryInData() override;
  void Dump(CZulDump& dump) const override;
  std::string GenerateSQL(int indent) const override;

  CZulQueryNodePtr m_Expression;
  /// A Simple_Expr_List node.
  CZulQueryNodePtr m_List;
  bool m_Negated = false;
};

class CZulQueryNullData final : public CZulQueryNodeData {
 public:
  ~CZulQueryNullData() override;
  void Dump(CZulDump& dump) const override;
  std::string GenerateSQL(int indent) const override;

  CZulQueryNodePtr m_Expression;
  bool m_NotNull = false;
};

class CZulQueryRangeData final : public CZulQueryNodeData {
 public:
  ~CZulQueryRangeData() override;
  void Dump(CZulDump& dump) const override;
  std::string GenerateSQL(int indent) const override;

  CZulQueryNodePtr m_Expression;
  CZulQueryNodePtr m_Lower;
  CZulQueryNodePtr m_Upper;
  bool m_Negated = false;
};

class CZulQueryPatternData final : public CZulQueryNodeData {
 public:
  ~CZulQueryPatternData() override;
  void Dump(CZulDump& dump) const override;
  std::string GenerateSQL(int indent) const override;

  CZulQueryNodePtr m_Expression;
  CZulQueryToken m_Pattern;
  bool m_Negated = false;
};

class CZulQueryUnaryData final : public CZulQueryNodeData {
 public:
  ~CZulQueryUnaryData() override;
  void Dump(CZulDump& dump) const override;
  std::string GenerateSQL(int indent) const override;

  CZulQueryToken m_Operator;
  CZulQueryNodePtr m_Primary;
};

/// A literal, which reaches the SQL as its token's text.
class CZulQueryValueData final : public CZulQueryNodeData {
 public:
  ~CZulQueryValueData() override;
  void Dump(CZulDump& dump) const override;
  std::string GenerateSQL(int indent) const override;

  CZulQueryToken m_Token;
};

/// A name resolved to a type, and the column that stands for it.
class CZulQueryIdentifierData final : public CZulQueryNodeData {
 public:
  ~CZulQueryIdentifierData() override;
  void Dump(CZulDump& dump) const override;
  std::string GenerateSQL(int indent) const override;

  /// The column or columns that the statement selects for the type: grouped by object, so a joined value is taken
  /// with max().
  std::string GetSelectText() const;

  CZulQueryToken m_Name;
  std::string m_Column;
  CZulType m_Type;
  /// Under which the type's values are joined; empty for a type of the object's own row.
  std::string m_Alias;
};

/// A sum or difference: the first term, and the rest of the chain to the right of the operator.
class CZulQuerySimpleExprData final : public CZulQueryNodeData {
 public:
  ~CZulQuerySimpleExprData() override;
  void Dump(CZulDump& dump) const override;
  std::string GenerateSQL(int indent) const override;

  CZulQueryNodePtr m_Term;
  CZulQueryToken m_Operator;
  CZulQueryNodePtr m_Right;
};

class CZulQueryParenData final : public CZulQueryNodeData {
 public:
  ~CZulQueryParenData() override;
  void Dump(CZulDump& dump) const override;
  std::string GenerateSQL(int indent) const override;

  CZulQueryNodePtr m_Inner;
  bool m_Negated = false;
};

/// A product or quotient: the first factor, and the rest of the chain to the right of the operator.
class CZulQueryTermData final : public CZulQueryNodeData {
 public:
  ~CZulQueryTermData() override;
  void Dump(CZulDump& dump) const override;
  std::string GenerateSQL(int indent) const override;

  CZulQueryNodePtr m_Factor;
  CZulQueryToken m_Operator;
  CZulQueryNodePtr m_Right;
};

namespace zul {

/// What the error of a parse is about: CZulQueryParseError's code.
enum ParseCode : int32_t {
  MissingClosingBrace = 1,
  UnknownClass = 2,
  MissingExpression = 3,
  MissingOpenParenthesis = 4,
  MissingCloseParenthesis = 5,
  MissingSelectList = 6,
  MissingSelectElement = 8,
  MissingIdentifier = 11,
  MissingBy = 12,
  MissingOrderByList = 13,
  MissingOrderByElement = 14,
  DuplicateOrderByElement = 15,
  MissingExpressionList = 16,
  MissingSimpleExpression = 17,
  MissingCondition = 18,
  MissingAttributeList = 19,
  MissingKeywordList = 20,
  UnexpectedNode = 21,
  UnknownTypeName = 22,
  AttributeValueQuery = 23,
  BlobValueQuery = 24,
  UnknownDataType = 25,
  MissingFactor = 26,
  MissingTerm = 27,
  MissingNull = 28,
  MissingPattern = 29,
  MissingAnd = 30,
  MissingPrimary = 32,
  NotAnIdentifierType = 33,
  NotARangeType = 34,
  MissingServerList = 35,
  MissingServerName = 36,
  UnknownServer = 37,
  TooDeeplyNested = 38,
};

}  // namespace zul

/// The most important error of a parse: the first one recorded of the highest priority.
class CZulQueryParseError : public CZulDiagObject {
 public:
  static constexpr int kMessageSize = 128;

  ~CZulQueryParseError() override;

  /// Records only an error of a higher priority than the one held; a message is cut to 127 bytes.
  void SetError(zul::ParseCode code, int32_t priority, int32_t position, const char* message);
  void Clear();

  int32_t GetCode() const { return m_Code; }
  int32_t GetPriority() const { return m_Priority; }
  int32_t GetPosition() const { return m_Position; }
  const char* GetMessage() const { return m_Message; }

  void Dump(CZulDump& dump) const override;

 private:
  int32_t m_Code = 0;
  int32_t m_Priority = 0;
  int32_t m_Position = 0;
  char m_Message[kMessageSize]{};
};

namespace zul {

/// Orders aliases as the statement lists its joins.
struct CaselessLess {
  bool operator()(std::string_view a, std::string_view b) const;
};

/// Deeper nesting of ANY, ALL, parentheses and signs is a parse error.
inline constexpr int kMaxNesting = 200;

}  // namespace zul

/// A query text, the server that it addresses, and what a parse made of them. Names are resolved against the tree's
/// server, then the local server. Building the tree parses nothing.
class CZulQueryParseTree : public CZulDiagObject {
 public:
  CZulQueryParseTree();
  CZulQueryParseTree(const CZulServer& server, const CZulIString& text);
  CZulQueryParseTree(const CZulQueryParseTree&) = delete;
  CZulQueryParseTree& operator=(const CZulQueryParseTree&) = delete;
  ~CZulQueryParseTree() override;

  /// Parses the text anew, after forgetting all that the last parse made. False, with the error recorded, when the
  /// text is not a query. A lookup's exception passes through.
  bool Parse(CZulQueryParseError& error);
  /// The statement after "select" and the object columns: the selected values, the joins, the condition, the
  /// grouping and the order.
  std::string GenerateSQL() const;

  CZulTypeReferenceList GetSelectTypes() const;
  /// In identifier order.
  CZulOIDListT<CZulType> GetAttributeList() const;
  /// Their internal names, joined by ", ".
  CZulString GetAttributeNameList() const;

  const CZulServer& GetServer() const { return m_Server; }
  const CZulQueryParseNode* GetRoot() const { return m_Root.get(); }
  int32_t GetObjectTypeScope() const { return m_ObjectTypeScope; }
  const std::vector<std::string>& GetSelectTexts() const { return m_SelectTexts; }
  const std::vector<std::string>& GetOrderByTexts() const { return m_OrderByTexts; }

  void Dump(CZulDump& dump) const override;

  // What the name productions build for a type, and register in the tree.

  /// The name under which the type's values are joined: its own alias when that is a safe word and no other type of
  /// this query has it, ignoring case; else "t<LID>_<DID>". The same type always gets the same alias.
  std::string AliasOf(const CZulType& type);
  /// The left outer join of the type's values, or the inner one; registering an alias twice changes nothing.
  void AddOptionalJoin(const CZulType& type);
  void AddRequiredJoin(const CZulType& type);
  /// Selects the identifier's columns after the object's, unless it is of the object's own row or an equal text,
  /// ignoring case, is selected already.
  void AddSelect(const CZulQueryIdentifierData& identifier);
  /// One column or more of the order, each with its direction.
  void AddOrderByText(std::string text) { m_OrderByTexts.push_back(std::move(text)); }
  /// Takes the node and makes it know this tree, whose object type it is asked for.
  void SetRoot(std::unique_ptr<CZulQueryParseNode> root) {
    m_Root = std::move(root);
    if (m_Root) m_Root->SetParseTree(this);
  }
  void SetObjectTypeScope(int32_t scope) { m_ObjectTypeScope = scope; }

  // The productions of the grammar. Each fills the node that it is given and returns true, or puts the lexer back,
  // may record an error and returns false.

  bool ParseExpressionList(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseExpression(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseFromClause(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseServerList(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseDecoratedServerName(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseSelectClause(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseSelectList(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseSelectElement(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseOrderByClause(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseOrderByList(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseOrderByElement(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseCondition(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseAnyExpression(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseAllExpression(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseConditionList(CZulQueryParseNode& node, CZulQueryParseError& error, uint32_t ownerKind);
  bool ParseAnyAttributes(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseAllAttributes(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseAnyKeywords(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseAllKeywords(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseAnyNameList(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseNotAllNameList(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseAllNameList(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseRelational(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseIn(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseBetween(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseLike(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseIsNull(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseSimpleExpressionList(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseSimpleExpression(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseTerm(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseFactor(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseUnary(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParsePrimary(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseStart(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseFinish(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseDataID(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseLocationID(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseParenthesized(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseLiteral(CZulQueryParseNode& node, CZulQueryParseError& error);

  bool ParseKeywordName(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseOptionalKeywordName(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseRequiredKeywordName(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseStartName(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseFinishName(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseLocationIDName(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseDataIDName(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseAnyName(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseNotAllName(CZulQueryParseNode& node, CZulQueryParseError& error);
  bool ParseAllName(CZulQueryParseNode& node, CZulQueryParseError& error);

 private:
  using JoinMap = std::map<std::string, std::string, zul::CaselessLess>;

  CZulQueryLexer m_Lexer;
  CZulServer m_Server;
  std::unique_ptr<CZulQueryParseNode> m_Root;
  std::set<CZulType> m_AttributeTypes;
  JoinMap m_OptionalJoins;
  JoinMap m_RequiredJoins;
  std::vector<std::string> m_OrderByTexts;
  std::vector<std::string> m_SelectTexts;
  CZulTypeReferenceList m_SelectTypes;
  /// True anywhere under an ANY(...), also inside an ALL(...) there: joins there are optional.
  bool m_InAnyList = false;
  int32_t m_ObjectTypeScope = 0;
  /// How deep the productions stand in ANY, ALL, parentheses and signs.
  int m_Nesting = 0;
  /// Aliases given in this parse, by type and by name.
  std::map<CZulType, std::string> m_AliasOfType;
  std::set<std::string, zul::CaselessLess> m_AliasesTaken;
};
