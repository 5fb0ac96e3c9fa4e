// The grammar, read by recursive descent with backtracking. A production that fails puts the lexer back where it
// began; the errors that it records matter only when the whole parse fails, and then the first one of the highest
// priority is reported. Chains of any length are read in loops; only nesting recurses, and it is bounded.
//
// Names stand for types, which the parser asks of the QueryNames that it is given, by a decorated name or by a
// plain name. A value of the object's own row is its column; any other is joined from ZULValues under the type's
// alias, inner where the object must have the value, left outer where it may lack it.

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <zul/foundation/CZulString.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulType.h>
#include <zul/values/Scope.h>

#include "query/CZulQueryLexer.h"
#include "query/CZulQueryParseTree.h"
#include "query/QueryNames.h"
#include "query/QueryPlan.h"
#include "query/QuerySQL.h"

using namespace zul;

namespace {

using Node = CZulQueryParseNode;
using Matcher = bool (CZulQueryLexer::*)(CZulQueryToken&);

/// Gives a variable a value for as long as a production runs, and then the one that it had.
template <class T>
class Scoped {
 public:
  Scoped(T& variable, T value) : m_Variable(variable), m_Saved(variable) { m_Variable = value; }
  Scoped(const Scoped&) = delete;
  Scoped& operator=(const Scoped&) = delete;
  ~Scoped() { m_Variable = m_Saved; }

 private:
  T& m_Variable;
  T m_Saved;
};

/// Appends nodes to a sibling chain without walking it.
class Chain {
 public:
  explicit Chain(CZulQueryNodePtr& head) : m_Head(head) {}

  void Append(CZulQueryNodePtr node) {
    Node* added = node.get();
    if (m_Last == nullptr) {
      m_Head = std::move(node);
    } else {
      m_Last->SetSibling(node.release());
    }
    m_Last = added;
  }

 private:
  CZulQueryNodePtr& m_Head;
  Node* m_Last = nullptr;
};

/// The errors of a list whose first item, or an item after a comma, is missing.
struct ListErrors {
  ParseCode code;
  Priority firstPriority;
  const char* first;
  Priority nextPriority;
  const char* next;
};

/// An error that a production records where the lexer stands.
struct Complaint {
  ParseCode code;
  Priority priority;
  const char* message;
};

/// What stands between the parentheses that a word requires, and what is recorded when a part is missing.
struct Enclosure {
  const char* open;
  const char* close;
  /// What a failed inside records; nothing more when it records its own errors.
  std::optional<Complaint> inside = std::nullopt;
  /// Of the missing parentheses.
  Priority priority = Priority::Keyword;
  /// The inside is one level deeper.
  bool nests = false;
};

/// Where each failure of a resolution is recorded, and how strongly.
struct Failure {
  Priority priority;
  bool atEntry;
  const char* message;
};

struct NameErrors {
  Failure decorated;
  Failure identifier;
  /// Recorded where the name begins, with the priority of an unknown plain name.
  const char* none;
};

constexpr NameErrors ClauseErrors(const char* none) {
  return {{Priority::Keyword, true, "Unrecognized decorated type name"},
          {Priority::OperandOrName, true, "Unrecognized type name"},
          none};
}

constexpr NameErrors kListNameErrors{{Priority::Form, false, "Unrecognized decorated type name"},
                                     {Priority::Form, false, "Unrecognized type name"},
                                     "Unrecognized type name"};
constexpr NameErrors kNotAllNameErrors{{Priority::Form, true, "Unrecognized decorated type name"},
                                       {Priority::Form, true, "Unrecognized type name"},
                                       "Unrecognized type name"};
constexpr NameErrors kOptionalNameErrors = ClauseErrors("Unrecognized type name");
constexpr NameErrors kRequiredNameErrors{{Priority::Keyword, true, "Unrecognized decorated type name."},
                                         {Priority::OperandOrName, true, "Unrecognized type name."},
                                         "Unrecognized type name"};

/// START, FINISH, LOCATIONID and DATAID: a word, and between parentheses the name of a type of one scope, of
/// whose values the clause stands for one column.
struct ColumnClause {
  Matcher word;
  Enclosure parentheses;
  Scope scope;
  ParseCode wrongKindCode;
  const char* wrongKind;
  const char* none;
  const char* ownSuffix;
  const char* joinedColumn;
  uint32_t kind;
};

constexpr ColumnClause kStart{&CZulQueryLexer::MatchStart,
                              {"Expecting \"(\" after START", "Expecting \")\" after DateTimeRange Keyword"},
                              Scope::DateTimeRangeType,
                              ParseCode::NotARangeType,
                              "Expecting DateTimeRange Keyword within START clause",
                              "Unrecognized type name in START clause",
                              "_Start",
                              ".DateStartValue",
                              Node::Start_Expr};
constexpr ColumnClause kFinish{&CZulQueryLexer::MatchFinish,
                               {"Expecting \"(\" after FINISH", "Expecting \")\" after DateTimeRange Keyword"},
                               Scope::DateTimeRangeType,
                               ParseCode::NotARangeType,
                               "Expecting DateTimeRange Keyword within FINISH clause",
                               "Unrecognized type name in FINISH clause",
                               "_Finish",
                               ".DateFinishValue",
                               Node::Finish_Expr};
constexpr ColumnClause kLocationID{&CZulQueryLexer::MatchLocationID,
                                   {"Expecting \"(\" after LOCATIONID", "Expecting \")\" after OID Keyword"},
                                   Scope::OIDType,
                                   ParseCode::NotAnIdentifierType,
                                   "Expecting OID Keyword within LOCATIONID clause",
                                   "Unrecognized type name in LOCATIONID clause",
                                   "_LID",
                                   ".IDValue_LID",
                                   Node::LocationID_Expr};
constexpr ColumnClause kDataID{&CZulQueryLexer::MatchDataID,
                               {"Expecting \"(\" after DATAID", "Expecting \")\" after OID Keyword"},
                               Scope::OIDType,
                               ParseCode::NotAnIdentifierType,
                               "Expecting OID Keyword within DataID(...)",
                               "Unrecognized type name in DATAID clause",
                               "_DID",
                               ".IDValue_DID",
                               Node::DataID_Expr};

struct ObjectClass {
  Matcher matcher;
  uint32_t rootKind;
  Scope scope;
};

constexpr ObjectClass kObjectClasses[] = {
    {&CZulQueryLexer::MatchEvents, Node::Event_Query, Scope::Event},
    {&CZulQueryLexer::MatchContacts, Node::Contact_Query, Scope::Contact},
    {&CZulQueryLexer::MatchDistributionLists, Node::Distribution_List_Query, Scope::DistributionList},
    {&CZulQueryLexer::MatchResources, Node::Resource_Query, Scope::Resource},
    {&CZulQueryLexer::MatchInvitations, Node::Invitation_Query, Scope::Invitation},
    {&CZulQueryLexer::MatchProjects, Node::Project_Query, Scope::Project},
};

/// ATTRIBUTES or KEYWORDS after ANY or ALL, and the parentheses of its list of names.
struct NamesWord {
  Matcher word;
  Enclosure list;
};

constexpr NamesWord kAttributes{
    &CZulQueryLexer::MatchAttributes,
    {"Expecting \"(\" after ATTRIBUTES", "Expecting \")\" after attribute list",
     Complaint{ParseCode::MissingAttributeList, Priority::Operand, "Expecting attribute list"}}};
constexpr NamesWord kKeywords{&CZulQueryLexer::MatchKeywords,
                              {"Expecting \"(\" after KEYWORDS", "Expecting \")\" after keyword list",
                               Complaint{ParseCode::MissingKeywordList, Priority::Operand, "Expecting keyword list"}}};

/// The same text, ignoring case, as the statement compares its columns.
bool SameText(std::string_view a, std::string_view b) {
  const CaselessLess less;
  return !less(a, b) && !less(b, a);
}

/// The columns of an order-by text, each without the direction that follows it.
std::string WithoutDirections(std::string_view text) {
  constexpr std::string_view kSeparator = ", ";
  constexpr std::string_view kDescending = " desc";
  std::string result;
  while (true) {
    const size_t end = text.find(kSeparator);
    std::string_view column = text.substr(0, end);
    if (column.ends_with(kDescending)) column.remove_suffix(kDescending.size());
    result.append(column);
    if (end == std::string_view::npos) break;
    result.append(kSeparator);
    text.remove_prefix(end + kSeparator.size());
  }
  return result;
}

/// Every column of the text, followed by " desc".
std::string Descending(std::string_view text) {
  constexpr std::string_view kSeparator = ", ";
  std::string result;
  while (true) {
    const size_t end = text.find(kSeparator);
    result.append(text.substr(0, end)).append(" desc");
    if (end == std::string_view::npos) break;
    result.append(kSeparator);
    text.remove_prefix(end + kSeparator.size());
  }
  return result;
}

/// What an order-by element sorts by: every column of its keyword, or only the one that START, FINISH, LOCATIONID
/// or DATAID names; a joined value is taken with max(), as the statement groups by object.
std::string OrderTextOf(const Node& element) {
  const auto& name = static_cast<const CZulQueryIdentifierData&>(*element.GetData());
  if (element.GetKind() == Node::Keyword_Name) return name.GetSelectText();
  if (name.m_Alias.empty()) return name.m_Column;
  return "max(" + name.m_Column + ")";
}

bool IsOneOf(uint32_t kind, std::initializer_list<uint32_t> kinds) {
  for (const uint32_t each : kinds) {
    if (kind == each) return true;
  }
  return false;
}

/// The column of the object's own row that holds the type's values; empty for a joined type.
std::string OwnColumnOf(const QueryType& type, std::string_view suffix) {
  if (type.nativeColumn.empty()) return {};
  return std::string(type.nativeColumn).append(suffix);
}

/// What a name of a value stands for in a comparison or a presence test: an OID by its DID, a range by its start.
std::string_view ValueSuffixOf(Scope scope) {
  if (scope == Scope::OIDType) return "_DID";
  if (scope == Scope::DateTimeRangeType) return "_Start";
  return {};
}

std::unique_ptr<CZulQueryIdentifierData> NameData(const CZulQueryToken& token, const QueryType& type) {
  auto data = std::make_unique<CZulQueryIdentifierData>();
  data->m_Name = token;
  data->m_Type.Rebind(type.type);
  data->m_NativeColumn = type.nativeColumn;
  return data;
}

/// Reads one text into the tree that holds it: its root, its class and the plan of its statement. Each production
/// fills the node that it is given and returns true, or puts the lexer back, may record an error and returns false.
class Parser {
 public:
  Parser(CZulQueryParseTree& tree, const QueryNames& names, CZulQueryParseError& error)
      : m_Tree(tree), m_Plan(tree.Plan()), m_Lexer(tree.GetText()), m_Names(names), m_Error(error) {}

  /// Gives the tree its root when the text is a query.
  bool ParseQuery();

 private:
  using Production = bool (Parser::*)(Node&);

  /// Where a production began, to which it returns when it fails, and the levels of nesting that it entered.
  class Attempt {
   public:
    explicit Attempt(Parser& parser) : m_Parser(parser), m_Entry(parser.m_Lexer.GetPosition()) {}
    Attempt(const Attempt&) = delete;
    Attempt& operator=(const Attempt&) = delete;
    ~Attempt() { m_Parser.m_Nesting -= m_Levels; }

    /// Fails without a word.
    bool Fail() {
      m_Parser.m_Lexer.SetPosition(m_Entry);
      return false;
    }
    /// Records what is missing where the lexer stands, and fails.
    bool Missing(ParseCode code, Priority priority, const char* message) {
      m_Parser.Record(code, priority, m_Parser.m_Lexer.GetPosition(), message);
      return Fail();
    }
    /// Records what is missing where the production began, and fails.
    bool MissingHere(ParseCode code, Priority priority, const char* message) {
      m_Parser.Record(code, priority, m_Entry, message);
      return Fail();
    }
    /// One level deeper until the production ends; beyond kMaxNesting the query is refused where the lexer stands.
    bool Nest() {
      ++m_Levels;
      if (++m_Parser.m_Nesting <= kMaxNesting) return true;
      return Missing(ParseCode::TooDeeplyNested, Priority::Nesting, "Query is nested too deeply");
    }

   private:
    Parser& m_Parser;
    int32_t m_Entry;
    int m_Levels = 0;
  };

  /// A chain that leans right: sums of terms, products of factors.
  template <class Data>
  struct ChainForm {
    uint32_t kind;
    CZulQueryNodePtr Data::*first;
    uint32_t operandKind;
    Production operand;
    Matcher sign;
    Matcher otherSign;
    ParseCode missingCode;
    const char* missing;
  };

  /// ANY or ALL before ATTRIBUTES or KEYWORDS, and the productions of the names that follow, without and with a
  /// "not" before the quantifier.
  struct Quantifier {
    Matcher word;
    Production list;
    Production negatedList;
  };
  static const Quantifier kAnyNames;
  static const Quantifier kAllNames;

  void Record(ParseCode code, Priority priority, int32_t position, const char* message) {
    m_Error.SetError(code, static_cast<int32_t>(priority), position, message);
  }
  bool Read(Matcher matcher) {
    CZulQueryToken token;
    return (m_Lexer.*matcher)(token);
  }
  /// An optional "not".
  bool ReadNot() { return Read(&CZulQueryLexer::MatchNot); }
  /// Gives the node its kind and data, and succeeds.
  static bool Fill(Node& node, uint32_t kind, std::unique_ptr<CZulQueryNodeData> data) {
    node.SetKind(kind);
    node.SetData(data.release());
    return true;
  }
  /// A simple expression, in a new node.
  bool ReadOperand(CZulQueryNodePtr& operand) {
    operand = std::make_unique<Node>(Node::Simple_Expr);
    return ParseSimpleExpression(*operand);
  }
  /// What IN, BETWEEN and LIKE begin with: the simple expression that they test, an optional "not", and their word.
  template <class Data>
  bool ReadTested(Data& data, Matcher word) {
    if (!ReadOperand(data.m_Expression)) return false;
    data.m_Negated = ReadNot();
    return Read(word);
  }

  // The ways in which the productions read.

  /// Items separated by ",", read in a loop. The first missing item is recorded where the list began, a later one
  /// where it is missing.
  template <class Item>
  bool ReadSeparated(const ListErrors& errors, Item item);
  /// Items each read into a node of their own that is dropped after it; what they registered in the plan stays.
  bool ReadScratchList(Production production, uint32_t kind, const ListErrors& errors);
  /// Reads items into new nodes of the kind given and chains them under the list.
  bool ReadNodeList(CZulQueryNodeList& list, Production production, uint32_t kind, const ListErrors& errors);
  /// The same, with the list as the node's data; on failure the node has none.
  bool ReadListInto(Node& node, std::unique_ptr<CZulQueryNodeList> list, Production production, uint32_t kind,
                    const ListErrors& errors);
  /// "(", what `inside` reads, and ")".
  template <class Inside>
  bool ReadEnclosed(Attempt& attempt, const Enclosure& form, Inside inside);
  /// The parenthesised list of SELECT or ORDER BY, whose elements register in the plan: the clause's node keeps
  /// no data.
  bool ReadClause(Attempt& attempt, Node& node, uint32_t kind, const Enclosure& form, Production list);
  /// A sum or a product, however long, link by link in a loop.
  template <class Data>
  bool ReadChain(Node& node, const ChainForm<Data>& form);
  /// The names of an ATTRIBUTES or KEYWORDS list, each a presence test, under the list's data. The list belongs to
  /// a node of one of the kinds of `owners`.
  bool ReadNameList(Node& node, std::initializer_list<uint32_t> owners, const char* unexpected,
                    std::unique_ptr<CZulQueryNodeList> list, Production name, Priority first);
  /// ANY ATTRIBUTES, ALL KEYWORDS and their kin: an optional "not", a quantifier, a word and a list of names.
  bool ReadNames(Node& node, const Quantifier& quantifier, const NamesWord& word, uint32_t kind, uint32_t negatedKind);
  /// START, FINISH, LOCATIONID or DATAID, and its name.
  bool ReadNamedColumn(Node& node, const ColumnClause& clause);

  // The names.

  /// The type that a decorated name or a plain name stands for; none, with the lexer put back and an error
  /// recorded, when there is none.
  std::optional<QueryType> Resolve(const NameErrors& errors, CZulQueryToken& token);
  /// Joins the type's values, left outer or inner, and makes the name stand for one column of them.
  void Join(bool optional, std::string_view valueColumn, const QueryType& type, CZulQueryIdentifierData& name);
  /// A name of a value, in arithmetic, SELECT or ORDER BY. A kind without a value to compare is refused, except that
  /// the optional form takes a value of the object's own row of any kind.
  bool ReadValueName(bool optional, Node& node);
  /// A kind without a value to compare: why it cannot be one.
  void RecordNoValue(Scope scope, int32_t entry);
  /// The name in START, FINISH, LOCATIONID or DATAID: one column of a range or an identifier.
  bool ReadClauseName(const ColumnClause& clause, Node& node);
  /// A name of an ATTRIBUTES or KEYWORDS list: the test that the object has a value of the type. A type of the
  /// object's own row is tested by its column, any other by the row of its join.
  bool ReadPresenceTest(bool optional, const NameErrors& errors, Node& node);

  // The productions of the grammar.

  bool ParseExpressionList(Node& node);
  bool ParseExpression(Node& node);
  bool ParseSelectClause(Node& node);
  bool ParseSelectList(Node& node);
  bool ParseSelectElement(Node& node);
  bool ParseOrderByClause(Node& node);
  bool ParseOrderByList(Node& node);
  bool ParseOrderByElement(Node& node);
  bool ParseCondition(Node& node);
  bool ParseFromClause(Node& node);
  bool ParseServerList(Node& node);
  bool ParseDecoratedServerName(Node& node);
  bool ParseAnyExpression(Node& node);
  bool ParseAllExpression(Node& node);
  bool ParseConditionList(Node& node, uint32_t ownerKind);
  bool ParseAnyAttributes(Node& node);
  bool ParseAllAttributes(Node& node);
  bool ParseAnyKeywords(Node& node);
  bool ParseAllKeywords(Node& node);
  bool ParseAnyNameList(Node& node);
  bool ParseNotAllNameList(Node& node);
  bool ParseAllNameList(Node& node);
  bool ParseRelational(Node& node);
  bool ParseIn(Node& node);
  bool ParseSimpleExpressionList(Node& node);
  bool ParseBetween(Node& node);
  bool ParseLike(Node& node);
  bool ParseIsNull(Node& node);
  bool ParseSimpleExpression(Node& node);
  bool ParseTerm(Node& node);
  bool ParseFactor(Node& node);
  bool ParseUnary(Node& node);
  bool ParsePrimary(Node& node);
  bool ParseStart(Node& node);
  bool ParseFinish(Node& node);
  bool ParseDataID(Node& node);
  bool ParseLocationID(Node& node);
  bool ParseParenthesized(Node& node);
  bool ParseLiteral(Node& node);

  bool ParseKeywordName(Node& node);
  bool ParseOptionalKeywordName(Node& node);
  bool ParseRequiredKeywordName(Node& node);
  bool ParseAnyName(Node& node);
  bool ParseNotAllName(Node& node);
  bool ParseAllName(Node& node);

  CZulQueryParseTree& m_Tree;
  QueryPlan& m_Plan;
  CZulQueryLexer m_Lexer;
  const QueryNames& m_Names;
  CZulQueryParseError& m_Error;
  /// True anywhere under an ANY(...), also inside an ALL(...) there: joins there are optional.
  bool m_InAnyList = false;
  /// How deep the productions stand in ANY, ALL, parentheses and signs.
  int m_Nesting = 0;
};

template <class Item>
bool Parser::ReadSeparated(const ListErrors& errors, Item item) {
  Attempt attempt(*this);
  if (!item()) return attempt.MissingHere(errors.code, errors.firstPriority, errors.first);
  CZulQueryToken comma;
  while (m_Lexer.MatchComma(comma)) {
    if (!item()) return attempt.Missing(errors.code, errors.nextPriority, errors.next);
  }
  return true;
}

bool Parser::ReadNodeList(CZulQueryNodeList& list, Production production, uint32_t kind, const ListErrors& errors) {
  Chain chain(list.m_Head);
  return ReadSeparated(errors, [&] {
    auto node = std::make_unique<Node>(kind);
    if (!(this->*production)(*node)) return false;
    chain.Append(std::move(node));
    return true;
  });
}

bool Parser::ReadScratchList(Production production, uint32_t kind, const ListErrors& errors) {
  return ReadSeparated(errors, [&] {
    const auto element = std::make_unique<Node>(kind);
    return (this->*production)(*element);
  });
}

bool Parser::ReadListInto(Node& node, std::unique_ptr<CZulQueryNodeList> list, Production production, uint32_t kind,
                          const ListErrors& errors) {
  if (!ReadNodeList(*list, production, kind, errors)) {
    node.ClearData();
    return false;
  }
  node.SetData(list.release());
  return true;
}

template <class Inside>
bool Parser::ReadEnclosed(Attempt& attempt, const Enclosure& form, Inside inside) {
  if (!Read(&CZulQueryLexer::MatchOpenParen))
    return attempt.Missing(ParseCode::MissingOpenParenthesis, form.priority, form.open);
  if (form.nests && !attempt.Nest()) return false;
  if (!inside()) {
    if (!form.inside) return attempt.Fail();
    return attempt.Missing(form.inside->code, form.inside->priority, form.inside->message);
  }
  if (!Read(&CZulQueryLexer::MatchCloseParen))
    return attempt.Missing(ParseCode::MissingCloseParenthesis, form.priority, form.close);
  return true;
}

bool Parser::ReadClause(Attempt& attempt, Node& node, uint32_t kind, const Enclosure& form, Production list) {
  if (!ReadEnclosed(attempt, form, [&] { return (this->*list)(node); })) return false;
  node.SetKind(kind);
  node.ClearData();
  return true;
}

template <class Data>
bool Parser::ReadChain(Node& node, const ChainForm<Data>& form) {
  // «a - b - c» leans right: the sum of a and of the simple expression «b - c», built link by link.
  Attempt attempt(*this);
  auto head = std::make_unique<Data>();
  Data* last = head.get();
  last->*form.first = std::make_unique<Node>(form.operandKind);
  if (!(this->*form.operand)(*(last->*form.first))) return attempt.Fail();
  CZulQueryToken sign;
  while ((m_Lexer.*form.sign)(sign) || (m_Lexer.*form.otherSign)(sign)) {
    auto operand = std::make_unique<Node>(form.operandKind);
    if (!(this->*form.operand)(*operand))
      return attempt.Missing(form.missingCode, Priority::OperandOrName, form.missing);
    auto rest = std::make_unique<Data>();
    Data* next = rest.get();
    next->*form.first = std::move(operand);
    last->m_Operator = sign;
    last->m_Right = std::make_unique<Node>(form.kind);
    last->m_Right->SetData(rest.release());
    last = next;
  }
  return Fill(node, form.kind, std::move(head));
}

bool Parser::ReadNames(Node& node, const Quantifier& quantifier, const NamesWord& word, uint32_t kind,
                       uint32_t negatedKind) {
  Attempt attempt(*this);
  const bool negated = ReadNot();
  if (!Read(quantifier.word) || !Read(word.word)) return attempt.Fail();
  node.SetKind(negated ? negatedKind : kind);
  const Production list = negated ? quantifier.negatedList : quantifier.list;
  return ReadEnclosed(attempt, word.list, [&] { return (this->*list)(node); });
}

bool Parser::ReadNamedColumn(Node& node, const ColumnClause& clause) {
  Attempt attempt(*this);
  if (!Read(clause.word)) return attempt.Fail();
  return ReadEnclosed(attempt, clause.parentheses, [&] { return ReadClauseName(clause, node); });
}

bool Parser::ParseQuery() {
  auto root = std::make_unique<Node>(Node::Query_Expression);
  Attempt attempt(*this);
  const ObjectClass* found = nullptr;
  for (const ObjectClass& each : kObjectClasses) {
    if (Read(each.matcher)) {
      found = &each;
      break;
    }
  }
  if (found == nullptr) {
    // Attachments are a class of their own in the language, but nothing of theirs is stored for a query to find.
    CZulQueryToken word;
    if (m_Lexer.MatchAttachments(word)) {
      Record(ParseCode::UnknownClass, Priority::Keyword,
             static_cast<int32_t>(word.GetStart() + word.GetLeadingWhiteSpace()),
             "Unrecognized object class begins query");
      return attempt.Fail();
    }
    return attempt.Missing(ParseCode::UnknownClass, Priority::Keyword, "Unrecognized object class begins query");
  }
  root->SetKind(found->rootKind);
  m_Tree.SetObjectTypeScope(static_cast<int32_t>(found->scope));

  // What follows the class word, or the closing brace, is not read.
  if (Read(&CZulQueryLexer::MatchOpenBrace)) {
    if (!ParseExpressionList(*root))
      return attempt.Missing(ParseCode::MissingExpression, Priority::QueryExpression, "Query expression is missing");
    if (!Read(&CZulQueryLexer::MatchCloseBrace)) {
      return attempt.Missing(ParseCode::MissingClosingBrace, Priority::Keyword, "Missing final closing brace in query");
    }
  }
  m_Tree.SetRoot(std::move(root));
  return true;
}

bool Parser::ParseExpressionList(Node& node) {
  return ReadListInto(node, std::make_unique<CZulQueryAndList>(), &Parser::ParseExpression, Node::Expression,
                      {ParseCode::MissingExpression, Priority::ListedExpression, "Query expression is missing",
                       Priority::ListedExpression, "Expression expected after comma"});
}

bool Parser::ParseExpression(Node& node) {
  if (ParseOrderByClause(node) || ParseSelectClause(node) || ParseCondition(node)) return true;
  Record(ParseCode::MissingExpression, Priority::UnknownExpression, m_Lexer.GetPosition(),
         "Unrecognized query expression");
  return false;
}

bool Parser::ParseSelectClause(Node& node) {
  static constexpr Enclosure kSelect{
      "Missing open parenthesis after SELECT", "Expecting closing parenthesis after SELECT list",
      Complaint{ParseCode::MissingSelectList, Priority::ListAfterParenthesis, "Expecting list of SELECT elements"}};
  Attempt attempt(*this);
  if (!Read(&CZulQueryLexer::MatchSelect)) return attempt.Fail();
  return ReadClause(attempt, node, Node::Select_Node, kSelect, &Parser::ParseSelectList);
}

bool Parser::ParseSelectList(Node&) {
  return ReadScratchList(&Parser::ParseSelectElement, Node::Select_Element,
                         {ParseCode::MissingSelectElement, Priority::FirstItem, "Expecting first SELECT element",
                          Priority::AfterComma, "Expecting SELECT element after comma"});
}

bool Parser::ParseSelectElement(Node& node) {
  if (!ParseOptionalKeywordName(node)) {
    Record(ParseCode::MissingIdentifier, Priority::Operand, m_Lexer.GetPosition(),
           "Identifier expected in SELECT list");
    return false;
  }
  // A value of the object's own row is selected with the row; the join that the name registered stays.
  m_Plan.AddSelect(static_cast<const CZulQueryIdentifierData&>(*node.GetData()));
  return true;
}

bool Parser::ParseOrderByClause(Node& node) {
  static constexpr Enclosure kOrderBy{
      "Expecting \"(\" after ORDER BY", "Expecting \")\" after ORDER BY list",
      Complaint{ParseCode::MissingOrderByList, Priority::Operand, "Expecting ORDER BY list"}};
  Attempt attempt(*this);
  if (!Read(&CZulQueryLexer::MatchOrder)) return attempt.Fail();
  if (!Read(&CZulQueryLexer::MatchBy))
    return attempt.Missing(ParseCode::MissingBy, Priority::Keyword, "Expecting BY after ORDER");
  return ReadClause(attempt, node, Node::Order_By_Node, kOrderBy, &Parser::ParseOrderByList);
}

bool Parser::ParseOrderByList(Node&) {
  return ReadScratchList(&Parser::ParseOrderByElement, Node::Order_By_Element,
                         {ParseCode::MissingOrderByElement, Priority::Operand, "Expecting ORDER BY element",
                          Priority::AfterComma, "Expecting ORDER BY element after comma"});
}

bool Parser::ParseOrderByElement(Node& node) {
  Attempt attempt(*this);
  if (!ParseStart(node) && !ParseFinish(node) && !ParseDataID(node) && !ParseLocationID(node) &&
      !ParseRequiredKeywordName(node)) {
    return attempt.Fail();
  }
  const std::string text = OrderTextOf(node);
  const bool descending = Read(&CZulQueryLexer::MatchDescending);
  if (!descending) Read(&CZulQueryLexer::MatchAscending);
  // A column is ordered once, in one direction.
  for (const std::string& held : m_Plan.GetOrderByTexts()) {
    if (SameText(WithoutDirections(held), text)) {
      return attempt.Missing(ParseCode::DuplicateOrderByElement, Priority::Keyword,
                             "Duplicate ORDER BY elements are not allowed");
    }
  }
  m_Plan.AddOrderByText(descending ? Descending(text) : text);
  return true;
}

bool Parser::ParseCondition(Node& node) {
  return ParseAnyExpression(node) || ParseAllExpression(node) || ParseFromClause(node) || ParseAnyAttributes(node) ||
         ParseAllAttributes(node) || ParseAnyKeywords(node) || ParseAllKeywords(node) || ParseRelational(node) ||
         ParseIn(node) || ParseBetween(node) || ParseLike(node) || ParseIsNull(node) || ParseSimpleExpression(node);
}

bool Parser::ParseFromClause(Node& node) {
  static constexpr Enclosure kFrom{"Missing open parenthesis after FROM",
                                   "Expecting closing parenthesis after FROM list",
                                   Complaint{ParseCode::MissingServerList, Priority::ListAfterParenthesis,
                                             "Expecting list of decorated server names"}};
  Attempt attempt(*this);
  if (!Read(&CZulQueryLexer::MatchFrom)) return attempt.Fail();
  return ReadEnclosed(attempt, kFrom, [&] {
    node.SetKind(Node::From_Node);
    node.SetData(new CZulQueryServerSetData);
    return ParseServerList(node);
  });
}

bool Parser::ParseServerList(Node& node) {
  return ReadSeparated({ParseCode::MissingServerName, Priority::FirstItem, "Expecting first decorated server name",
                        Priority::AfterComma, "Expecting decorated server name after comma"},
                       [&] { return ParseDecoratedServerName(node); });
}

bool Parser::ParseDecoratedServerName(Node& node) {
  Attempt attempt(*this);
  CZulQueryToken name;
  if (!m_Lexer.ScanDecoratedServerName(name)) {
    return attempt.Missing(ParseCode::MissingIdentifier, Priority::Operand,
                           "Decorated server name expected in FROM list");
  }
  const CZulServer server = m_Names.ServerOf(name.GetLID(), name.GetDID());
  if (server == CZulServer::NoServer)
    return attempt.MissingHere(ParseCode::UnknownServer, Priority::Keyword, "Unrecognized decorated server name.");
  static_cast<CZulQueryServerSetData&>(*node.GetData()).m_Servers.insert(server);
  return true;
}

constexpr Complaint kMissingConditions{ParseCode::MissingExpressionList, Priority::ListAfterParenthesis,
                                       "Expecting simple expression list"};

bool Parser::ParseAnyExpression(Node& node) {
  static constexpr Enclosure kAny{.open = "Expecting \"(\" after ANY",
                                  .close = "Expecting \")\" after expression list",
                                  .inside = kMissingConditions,
                                  .nests = true};
  Attempt attempt(*this);
  if (!Read(&CZulQueryLexer::MatchAny)) return attempt.Fail();
  const bool read = ReadEnclosed(attempt, kAny, [&] {
    // Anywhere under ANY an object may lack a value, so every join there is optional.
    const Scoped<bool> inAny(m_InAnyList, true);
    return ParseConditionList(node, Node::ANY_Expr);
  });
  if (read) node.SetKind(Node::ANY_Expr);
  return read;
}

bool Parser::ParseAllExpression(Node& node) {
  static constexpr Enclosure kAll{.open = "Expecting \"(\" after ALL",
                                  .close = "Expecting \")\" after expression list",
                                  .inside = kMissingConditions,
                                  .nests = true};
  Attempt attempt(*this);
  if (!Read(&CZulQueryLexer::MatchAll)) return attempt.Fail();
  // ALL keeps the joins of an enclosing ANY optional.
  const bool read = ReadEnclosed(attempt, kAll, [&] { return ParseConditionList(node, Node::ALL_Expr); });
  if (read) node.SetKind(Node::ALL_Expr);
  return read;
}

bool Parser::ParseConditionList(Node& node, uint32_t ownerKind) {
  std::unique_ptr<CZulQueryNodeList> list;
  if (ownerKind == Node::ANY_Expr) {
    list = std::make_unique<CZulQueryOrList>();
  } else {
    list = std::make_unique<CZulQueryAndList>();
  }
  return ReadListInto(node, std::move(list), &Parser::ParseCondition, Node::Expr1,
                      {ParseCode::MissingCondition, Priority::FirstItem, "Expecting simple expression",
                       Priority::FirstItem, "Expecting simple expression after comma"});
}

const Parser::Quantifier Parser::kAnyNames{&CZulQueryLexer::MatchAny, &Parser::ParseAnyNameList,
                                           &Parser::ParseAnyNameList};
const Parser::Quantifier Parser::kAllNames{&CZulQueryLexer::MatchAll, &Parser::ParseAllNameList,
                                           &Parser::ParseNotAllNameList};

bool Parser::ParseAnyAttributes(Node& node) {
  return ReadNames(node, kAnyNames, kAttributes, Node::Any_Attributes_Expr, Node::Not_Any_Attributes_Expr);
}

bool Parser::ParseAllAttributes(Node& node) {
  return ReadNames(node, kAllNames, kAttributes, Node::All_Attributes_Expr, Node::Not_All_Attributes_Expr);
}

bool Parser::ParseAnyKeywords(Node& node) {
  return ReadNames(node, kAnyNames, kKeywords, Node::Any_Keywords_Expr, Node::Not_Any_Keywords_Expr);
}

bool Parser::ParseAllKeywords(Node& node) {
  return ReadNames(node, kAllNames, kKeywords, Node::All_Keywords_Expr, Node::Not_All_Keywords_Expr);
}

bool Parser::ReadNameList(Node& node, std::initializer_list<uint32_t> owners, const char* unexpected,
                          std::unique_ptr<CZulQueryNodeList> list, Production name, Priority first) {
  if (!IsOneOf(node.GetKind(), owners)) {
    Record(ParseCode::UnexpectedNode, Priority::AfterComma, m_Lexer.GetPosition(), unexpected);
    return false;
  }
  return ReadListInto(node, std::move(list), name, Node::Attribute_Name,
                      {ParseCode::MissingIdentifier, first, "Expecting identifier", Priority::AfterComma,
                       "Expecting identifier after comma"});
}

bool Parser::ParseAnyNameList(Node& node) {
  return ReadNameList(
      node,
      {Node::Any_Attributes_Expr, Node::Not_Any_Attributes_Expr, Node::Any_Keywords_Expr, Node::Not_Any_Keywords_Expr},
      "Unexpected node type in ParseAnyNameList (internal error)", std::make_unique<CZulQueryOrList>(),
      &Parser::ParseAnyName, Priority::Operand);
}

bool Parser::ParseNotAllNameList(Node& node) {
  return ReadNameList(node, {Node::Not_All_Attributes_Expr, Node::Not_All_Keywords_Expr},
                      "Unexpected node type in ParseNotAllNameList (internal error)",
                      std::make_unique<CZulQueryAndList>(), &Parser::ParseNotAllName, Priority::FirstAllName);
}

bool Parser::ParseAllNameList(Node& node) {
  // Each name is a presence test of its own, so that a value joined optionally elsewhere, or one of the object's
  // own row, still has to be there.
  return ReadNameList(node, {Node::All_Attributes_Expr, Node::All_Keywords_Expr},
                      "Unexpected node type in ParseAllNameList (internal error)", std::make_unique<CZulQueryAndList>(),
                      &Parser::ParseAllName, Priority::FirstAllName);
}

bool Parser::ParseRelational(Node& node) {
  Attempt attempt(*this);
  auto data = std::make_unique<CZulQueryRelationalData>();
  data->m_Negated = ReadNot();
  if (!ReadOperand(data->m_Left)) return attempt.Fail();
  if (!m_Lexer.MatchRelationalOperator(data->m_Operator)) return attempt.Fail();
  if (!ReadOperand(data->m_Right)) {
    return attempt.Missing(ParseCode::MissingSimpleExpression, Priority::Operand,
                           "Expecting simple expression after relational operator");
  }
  return Fill(node, Node::Relational_Expr, std::move(data));
}

bool Parser::ParseIn(Node& node) {
  static constexpr Enclosure kList{.open = "Expecting \"(\" after IN",
                                   .close = "Expecting \")\" after simple expression list",
                                   .priority = Priority::Form};
  Attempt attempt(*this);
  auto data = std::make_unique<CZulQueryInData>();
  if (!ReadTested(*data, &CZulQueryLexer::MatchIn)) return attempt.Fail();
  if (!ReadEnclosed(attempt, kList, [&] {
        data->m_List = std::make_unique<Node>(Node::Simple_Expr_List);
        return ParseSimpleExpressionList(*data->m_List);
      })) {
    return false;
  }
  return Fill(node, Node::List_Expr, std::move(data));
}

bool Parser::ParseSimpleExpressionList(Node& node) {
  if (!ReadListInto(node, std::make_unique<CZulQueryNodeList>(), &Parser::ParseSimpleExpression, Node::Simple_Expr,
                    {ParseCode::MissingSimpleExpression, Priority::FirstItem, "Expecting simple expression",
                     Priority::FirstItem, "Expecting simple expression after comma"})) {
    return false;
  }
  node.SetKind(Node::Simple_Expr_List);
  return true;
}

bool Parser::ParseBetween(Node& node) {
  Attempt attempt(*this);
  auto data = std::make_unique<CZulQueryRangeData>();
  if (!ReadTested(*data, &CZulQueryLexer::MatchBetween)) return attempt.Fail();
  if (!ReadOperand(data->m_Lower)) {
    return attempt.Missing(ParseCode::MissingSimpleExpression, Priority::Operand,
                           "Expecting simple expression after BETWEEN");
  }
  if (!Read(&CZulQueryLexer::MatchAnd)) {
    return attempt.Missing(ParseCode::MissingAnd, Priority::Form, "Expecting AND after simple expression");
  }
  if (!ReadOperand(data->m_Upper)) {
    return attempt.Missing(ParseCode::MissingSimpleExpression, Priority::Operand,
                           "Expecting simple expression after AND");
  }
  return Fill(node, Node::Range_Expr, std::move(data));
}

bool Parser::ParseLike(Node& node) {
  Attempt attempt(*this);
  auto data = std::make_unique<CZulQueryPatternData>();
  if (!ReadTested(*data, &CZulQueryLexer::MatchLike)) return attempt.Fail();
  if (!m_Lexer.ScanPattern(data->m_Pattern))
    return attempt.Missing(ParseCode::MissingPattern, Priority::Form, "Expecting pattern string after LIKE");
  return Fill(node, Node::Pattern_Expr, std::move(data));
}

bool Parser::ParseIsNull(Node& node) {
  Attempt attempt(*this);
  auto data = std::make_unique<CZulQueryNullData>();
  if (!ReadOperand(data->m_Expression)) return attempt.Fail();
  if (!Read(&CZulQueryLexer::MatchIs)) return attempt.Fail();
  data->m_NotNull = ReadNot();
  if (!Read(&CZulQueryLexer::MatchNull))
    return attempt.Missing(ParseCode::MissingNull, Priority::Form, "Expecting NULL or NOT NULL after IS");
  return Fill(node, Node::Null_Expr, std::move(data));
}

bool Parser::ParseSimpleExpression(Node& node) {
  static constexpr ChainForm<CZulQuerySimpleExprData> kSum{
      Node::Simple_Expr,      &CZulQuerySimpleExprData::m_Term,     Node::Term,
      &Parser::ParseTerm,     &CZulQueryLexer::MatchPlus,           &CZulQueryLexer::MatchMinus,
      ParseCode::MissingTerm, "Expecting Term after \"+\" or \"-\""};
  return ReadChain(node, kSum);
}

bool Parser::ParseTerm(Node& node) {
  static constexpr ChainForm<CZulQueryTermData> kProduct{Node::Term,
                                                         &CZulQueryTermData::m_Factor,
                                                         Node::Factor,
                                                         &Parser::ParseFactor,
                                                         &CZulQueryLexer::MatchStar,
                                                         &CZulQueryLexer::MatchSlash,
                                                         ParseCode::MissingFactor,
                                                         "Expecting Factor after \"*\" or \"/\""};
  return ReadChain(node, kProduct);
}

bool Parser::ParseFactor(Node& node) { return ParseUnary(node) || ParsePrimary(node); }

bool Parser::ParseUnary(Node& node) {
  Attempt attempt(*this);
  auto data = std::make_unique<CZulQueryUnaryData>();
  if (!m_Lexer.MatchPlus(data->m_Operator) && !m_Lexer.MatchMinus(data->m_Operator)) return attempt.Fail();
  if (!attempt.Nest()) return false;
  data->m_Primary = std::make_unique<Node>(Node::Primary);
  if (!ParsePrimary(*data->m_Primary)) {
    return attempt.Missing(ParseCode::MissingPrimary, Priority::Operand,
                           "Expecting primary expression after unary \"+\" or unary \"-\"");
  }
  return Fill(node, Node::Unary, std::move(data));
}

bool Parser::ParsePrimary(Node& node) {
  return ParseParenthesized(node) || ParseStart(node) || ParseFinish(node) || ParseLocationID(node) ||
         ParseDataID(node) || ParseKeywordName(node) || ParseLiteral(node);
}

bool Parser::ParseStart(Node& node) { return ReadNamedColumn(node, kStart); }

bool Parser::ParseFinish(Node& node) { return ReadNamedColumn(node, kFinish); }

bool Parser::ParseDataID(Node& node) { return ReadNamedColumn(node, kDataID); }

bool Parser::ParseLocationID(Node& node) { return ReadNamedColumn(node, kLocationID); }

bool Parser::ParseParenthesized(Node& node) {
  Attempt attempt(*this);
  auto data = std::make_unique<CZulQueryParenData>();
  data->m_Negated = ReadNot();
  if (!Read(&CZulQueryLexer::MatchOpenParen)) return attempt.Fail();
  if (!attempt.Nest()) return false;
  if (!ReadOperand(data->m_Inner)) return attempt.Fail();
  if (!Read(&CZulQueryLexer::MatchCloseParen)) {
    return attempt.Missing(ParseCode::MissingCloseParenthesis, Priority::Operand,
                           "Expecting \")\" after simple expression");
  }
  return Fill(node, Node::Paren_Simple_Expr, std::move(data));
}

bool Parser::ParseLiteral(Node& node) {
  struct Literal {
    Matcher scan;
    uint32_t kind;
  };
  static constexpr Literal kLiterals[] = {
      {&CZulQueryLexer::ScanString, Node::String_Literal},       {&CZulQueryLexer::ScanNumber, Node::Numeric_Literal},
      {&CZulQueryLexer::ScanDate, Node::Date_Literal},           {&CZulQueryLexer::ScanTime, Node::Time_Literal},
      {&CZulQueryLexer::ScanTimestamp, Node::Timestamp_Literal}, {&CZulQueryLexer::ScanOIDLiteral, Node::OID_Literal},
  };
  auto data = std::make_unique<CZulQueryValueData>();
  for (const Literal& literal : kLiterals) {
    if ((m_Lexer.*literal.scan)(data->m_Token)) {
      node.SetKind(literal.kind);
      node.SetData(data.release());
      return true;
    }
  }
  return false;
}

// The names.

std::optional<QueryType> Parser::Resolve(const NameErrors& errors, CZulQueryToken& token) {
  const int32_t entry = m_Lexer.GetPosition();
  const auto record = [&](const Failure& failure) {
    Record(ParseCode::UnknownTypeName, failure.priority, failure.atEntry ? entry : m_Lexer.GetPosition(),
           failure.message);
  };
  std::optional<QueryType> type;
  if (m_Lexer.ScanDecoratedTypeName(token)) {
    type = m_Names.TypeOf(token.GetLID(), token.GetDID());
    if (!type) record(errors.decorated);
  } else if (m_Names.KnowsNames() && m_Lexer.ScanIdentifier(token)) {
    type = m_Names.TypeNamed(CZulString(token.Text()));
    if (!type) record(errors.identifier);
  }
  if (!type) {
    Record(ParseCode::UnknownTypeName, Priority::OperandOrName, entry, errors.none);
    m_Lexer.SetPosition(entry);
  }
  return type;
}

void Parser::Join(bool optional, std::string_view valueColumn, const QueryType& type, CZulQueryIdentifierData& name) {
  if (optional) {
    m_Plan.AddOptionalJoin(type);
  } else {
    m_Plan.AddRequiredJoin(type);
  }
  name.m_Alias = m_Plan.AliasOf(type);
  name.m_Column = name.m_Alias + std::string(valueColumn);
}

void Parser::RecordNoValue(Scope scope, int32_t entry) {
  if (scope == Scope::AttributeType) {
    Record(ParseCode::AttributeValueQuery, Priority::Form, entry, "Cannot query for attribute values");
  } else if (scope == Scope::MemoryBlobType || scope == Scope::FileBlobType) {
    Record(ParseCode::BlobValueQuery, Priority::Form, entry, "Cannot query for blob values");
  } else {
    Record(ParseCode::UnknownDataType, Priority::Form, entry, "Unrecognized data type");
  }
}

bool Parser::ReadValueName(bool optional, Node& node) {
  const int32_t entry = m_Lexer.GetPosition();
  CZulQueryToken token;
  const std::optional<QueryType> type = Resolve(optional ? kOptionalNameErrors : kRequiredNameErrors, token);
  if (!type) {
    node.ClearData();
    return false;
  }
  const Scope scope = type->type.GetScope();
  auto data = NameData(token, *type);
  data->m_Column = OwnColumnOf(*type, ValueSuffixOf(scope));
  const std::string_view valueColumn = ValueColumnOf(scope);
  if (valueColumn.empty() && (data->m_Column.empty() || !optional)) {
    RecordNoValue(scope, entry);
    m_Lexer.SetPosition(entry);
    node.ClearData();
    return false;
  }
  if (data->m_Column.empty()) Join(optional, valueColumn, *type, *data);
  return Fill(node, Node::Keyword_Name, std::move(data));
}

bool Parser::ReadClauseName(const ColumnClause& clause, Node& node) {
  const int32_t entry = m_Lexer.GetPosition();
  CZulQueryToken token;
  const std::optional<QueryType> type = Resolve(ClauseErrors(clause.none), token);
  if (!type) {
    node.ClearData();
    return false;
  }
  if (type->type.GetScope() != clause.scope) {
    Record(clause.wrongKindCode, Priority::Keyword, entry, clause.wrongKind);
    m_Lexer.SetPosition(entry);
    node.ClearData();
    return false;
  }
  auto data = NameData(token, *type);
  data->m_Column = OwnColumnOf(*type, clause.ownSuffix);
  if (data->m_Column.empty()) Join(m_InAnyList, clause.joinedColumn, *type, *data);
  return Fill(node, clause.kind, std::move(data));
}

bool Parser::ReadPresenceTest(bool optional, const NameErrors& errors, Node& node) {
  CZulQueryToken token;
  const std::optional<QueryType> type = Resolve(errors, token);
  if (!type) {
    node.ClearData();
    return false;
  }
  const Scope scope = type->type.GetScope();
  auto name = NameData(token, *type);
  name->m_Column = OwnColumnOf(*type, ValueSuffixOf(scope));
  if (name->m_Column.empty()) Join(optional, ".Column_DID", *type, *name);
  if (scope == Scope::AttributeType) m_Plan.AddAttribute(*type);

  auto test = std::make_unique<CZulQueryNullData>();
  test->m_NotNull = true;
  test->m_Expression = std::make_unique<Node>(Node::Keyword_Name);
  test->m_Expression->SetData(name.release());
  return Fill(node, Node::Null_Expr, std::move(test));
}

bool Parser::ParseKeywordName(Node& node) {
  return m_InAnyList ? ParseOptionalKeywordName(node) : ParseRequiredKeywordName(node);
}

bool Parser::ParseOptionalKeywordName(Node& node) { return ReadValueName(/*optional=*/true, node); }

bool Parser::ParseRequiredKeywordName(Node& node) { return ReadValueName(/*optional=*/false, node); }

bool Parser::ParseAnyName(Node& node) { return ReadPresenceTest(/*optional=*/true, kListNameErrors, node); }

bool Parser::ParseNotAllName(Node& node) { return ReadPresenceTest(/*optional=*/true, kNotAllNameErrors, node); }

bool Parser::ParseAllName(Node& node) {
  // Outside ANY the inner join alone keeps only the objects that have the value; under ANY the test decides.
  return ReadPresenceTest(/*optional=*/m_InAnyList, kListNameErrors, node);
}

}  // namespace

bool CZulQueryParseTree::Parse(CZulQueryParseError& error, const QueryNames& names) {
  m_Root.reset();
  m_ObjectTypeScope = 0;
  m_Plan.Clear();
  return Parser(*this, names, error).ParseQuery();
}
