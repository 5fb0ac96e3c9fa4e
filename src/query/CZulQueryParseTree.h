#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include <zul/foundation/CZulDiagObject.h>
#include <zul/foundation/CZulIString.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulType.h>

#include "query/CZulQueryLexer.h"
#include "query/CZulTypeReferenceList.h"
#include "query/QueryPlan.h"

// A parsed query: a tree of nodes, each a kind, a right sibling and the data of its construct, inside the parse tree
// that also holds the plan of what the statement gathers beside its condition (joins, selected and ordered columns).
// Lists are chains of right siblings. SQL is UTF-8 throughout.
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
  /// The column of the object's own row that holds the type's values; empty for a joined type.
  std::string_view m_NativeColumn;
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

/// How much an error of a parse says: of all that the alternatives record, the first of the highest priority is
/// reported. The more of a construct a production has recognised, the higher its errors stand.
enum class Priority : int32_t {
  /// The query's expressions are missing as a whole.
  QueryExpression = 1,
  /// An expression of the top-level list is missing.
  ListedExpression = 2,
  /// No alternative reads the expression.
  UnknownExpression = 3,
  /// The list after the "(" of FROM, SELECT, ANY or ALL is missing.
  ListAfterParenthesis = 10,
  /// The first item of a list is missing, or any item of a list of conditions or of simple expressions.
  FirstItem = 25,
  /// The first name of an ALL or NOT ALL list is missing.
  FirstAllName = 30,
  /// An operand, an element, a list of names or elements, or the ")" after arithmetic is missing.
  Operand = 35,
  /// What follows "+", "-", "*" or "/" is missing, or a plain name is not known.
  OperandOrName = 40,
  /// An item after a comma is missing; also the parser's checks of its own nodes.
  AfterComma = 45,
  /// A part of IN, BETWEEN, LIKE or IS is missing, a name of a list is not known, or a name has no value to compare.
  Form = 50,
  /// What a word of the language requires is missing or wrong; also a class, a server or a decorated type that is not
  /// known, a name of the wrong kind and an ORDER BY element given twice.
  Keyword = 100,
  /// Nesting beyond kMaxNesting.
  Nesting = 1000,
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

/// Deeper nesting of ANY, ALL, parentheses and signs is a parse error.
inline constexpr int kMaxNesting = 200;

}  // namespace zul

/// A query text, the server that it addresses, and what a parse made of them: the tree of its condition, the class of
/// the objects that it finds and the plan of its statement. Building the tree parses nothing.
class CZulQueryParseTree : public CZulDiagObject {
 public:
  CZulQueryParseTree();
  CZulQueryParseTree(const CZulServer& server, const CZulIString& text);
  CZulQueryParseTree(const CZulQueryParseTree&) = delete;
  CZulQueryParseTree& operator=(const CZulQueryParseTree&) = delete;
  ~CZulQueryParseTree() override;

  /// Parses the text anew, after forgetting all that the last parse made, with the names that the tree's server and
  /// then the local server know. False, with the error recorded, when the text is not a query. A lookup's exception
  /// passes through.
  bool Parse(CZulQueryParseError& error);
  /// The same with the names that `names` knows.
  bool Parse(CZulQueryParseError& error, const zul::QueryNames& names);
  /// The statement after "select" and the object columns: the selected values, the joins, the condition, the
  /// grouping and the order.
  std::string GenerateSQL() const;

  CZulTypeReferenceList GetSelectTypes() const;
  /// In identifier order.
  CZulOIDListT<CZulType> GetAttributeList() const;
  /// Their internal names, joined by ", ".
  CZulString GetAttributeNameList() const;

  const CZulServer& GetServer() const { return m_Server; }
  const CZulIString& GetText() const { return m_Text; }
  const CZulQueryParseNode* GetRoot() const { return m_Root.get(); }
  int32_t GetObjectTypeScope() const { return m_ObjectTypeScope; }
  const zul::QueryPlan& GetPlan() const { return m_Plan; }
  zul::QueryPlan& Plan() { return m_Plan; }

  void Dump(CZulDump& dump) const override;

  /// Takes the node and makes it know this tree, whose object type it is asked for.
  void SetRoot(std::unique_ptr<CZulQueryParseNode> root) {
    m_Root = std::move(root);
    if (m_Root) m_Root->SetParseTree(this);
  }
  void SetObjectTypeScope(int32_t scope) { m_ObjectTypeScope = scope; }

 private:
  CZulIString m_Text;
  CZulServer m_Server;
  std::unique_ptr<CZulQueryParseNode> m_Root;
  int32_t m_ObjectTypeScope = 0;
  zul::QueryPlan m_Plan;
};
