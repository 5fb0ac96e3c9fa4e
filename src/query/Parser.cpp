#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <zul/foundation/CZulString.h>
#include <zul/servers/CZulServer.h>
#include <zul/values/Scope.h>

#include "query/CZulQueryLexer.h"
#include "query/CZulQueryParseTree.h"

// The grammar, read by recursive descent with backtracking. A production that fails puts the lexer back where it
// began; the errors that it records matter only when the whole parse fails, and then the first one of the highest
// priority is reported. Chains of any length are read in loops; only nesting recurses, and it is bounded.

using namespace zul;

namespace {

using Node = CZulQueryParseNode;
using Production = bool (CZulQueryParseTree::*)(CZulQueryParseNode&, CZulQueryParseError&);
using Matcher = bool (CZulQueryLexer::*)(CZulQueryToken&);

constexpr int32_t kNestingPriority = 1000;

/// Where a production began, to which it returns when it fails.
class Attempt {
 public:
  Attempt(CZulQueryLexer& lexer, CZulQueryParseError& error)
      : m_Lexer(lexer), m_Error(error), m_Entry(lexer.GetPosition()) {}

  int32_t Entry() const { return m_Entry; }

  /// Fails without a word.
  bool Fail() {
    m_Lexer.SetPosition(m_Entry);
    return false;
  }
  /// Records what is missing where the lexer stands, and fails.
  bool Missing(ParseCode code, int32_t priority, const char* message) {
    m_Error.SetError(code, priority, m_Lexer.GetPosition(), message);
    return Fail();
  }
  /// Records what is missing where the production began, and fails.
  bool MissingHere(ParseCode code, int32_t priority, const char* message) {
    m_Error.SetError(code, priority, m_Entry, message);
    return Fail();
  }

 private:
  CZulQueryLexer& m_Lexer;
  CZulQueryParseError& m_Error;
  int32_t m_Entry;
};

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

/// The errors of a list whose first item, or an item after a comma, is missing.
struct ListErrors {
  ParseCode code;
  int32_t firstPriority;
  const char* first;
  int32_t nextPriority;
  const char* next;
};

/// Items separated by ",", read in a loop. The first missing item is recorded where the list began, a later one
/// where it is missing.
template <class Item>
bool ReadSeparated(CZulQueryLexer& lexer, CZulQueryParseError& error, const ListErrors& errors, Item item) {
  Attempt attempt(lexer, error);
  if (!item()) return attempt.MissingHere(errors.code, errors.firstPriority, errors.first);
  CZulQueryToken comma;
  while (lexer.MatchComma(comma)) {
    if (!item()) return attempt.Missing(errors.code, errors.nextPriority, errors.next);
  }
  return true;
}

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

/// Reads items into new nodes of the kind given and chains them under the list.
bool ReadNodeList(CZulQueryParseTree& tree, CZulQueryLexer& lexer, CZulQueryParseError& error, CZulQueryNodeList& list,
                  Production production, uint32_t kind, const ListErrors& errors) {
  Chain chain(list.m_Head);
  return ReadSeparated(lexer, error, errors, [&] {
    auto node = std::make_unique<Node>(kind);
    if (!(tree.*production)(*node, error)) return false;
    chain.Append(std::move(node));
    return true;
  });
}

/// An optional "not".
bool ReadNot(CZulQueryLexer& lexer) {
  CZulQueryToken word;
  return lexer.MatchNot(word);
}

bool Read(CZulQueryLexer& lexer, Matcher matcher) {
  CZulQueryToken token;
  return (lexer.*matcher)(token);
}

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

/// ANY ATTRIBUTES, ALL KEYWORDS and their kin: one quantifier, one word, and a list of names.
struct NamesForm {
  Matcher quantifier;
  Matcher word;
  uint32_t kind;
  uint32_t negatedKind;
  Production list;
  Production negatedList;
  ParseCode listCode;
  const char* open;
  const char* missingList;
  const char* close;
};

constexpr NamesForm kAnyAttributes{&CZulQueryLexer::MatchAny,
                                   &CZulQueryLexer::MatchAttributes,
                                   Node::Any_Attributes_Expr,
                                   Node::Not_Any_Attributes_Expr,
                                   &CZulQueryParseTree::ParseAnyNameList,
                                   &CZulQueryParseTree::ParseAnyNameList,
                                   ParseCode::MissingAttributeList,
                                   "Expecting \"(\" after ATTRIBUTES",
                                   "Expecting attribute list",
                                   "Expecting \")\" after attribute list"};
constexpr NamesForm kAllAttributes{&CZulQueryLexer::MatchAll,
                                   &CZulQueryLexer::MatchAttributes,
                                   Node::All_Attributes_Expr,
                                   Node::Not_All_Attributes_Expr,
                                   &CZulQueryParseTree::ParseAllNameList,
                                   &CZulQueryParseTree::ParseNotAllNameList,
                                   ParseCode::MissingAttributeList,
                                   "Expecting \"(\" after ATTRIBUTES",
                                   "Expecting attribute list",
                                   "Expecting \")\" after attribute list"};
constexpr NamesForm kAnyKeywords{
    &CZulQueryLexer::MatchAny,           &CZulQueryLexer::MatchKeywords,        Node::Any_Keywords_Expr,
    Node::Not_Any_Keywords_Expr,         &CZulQueryParseTree::ParseAnyNameList, &CZulQueryParseTree::ParseAnyNameList,
    ParseCode::MissingKeywordList,       "Expecting \"(\" after KEYWORDS",      "Expecting keyword list",
    "Expecting \")\" after keyword list"};
constexpr NamesForm kAllKeywords{&CZulQueryLexer::MatchAll,
                                 &CZulQueryLexer::MatchKeywords,
                                 Node::All_Keywords_Expr,
                                 Node::Not_All_Keywords_Expr,
                                 &CZulQueryParseTree::ParseAllNameList,
                                 &CZulQueryParseTree::ParseNotAllNameList,
                                 ParseCode::MissingKeywordList,
                                 "Expecting \"(\" after KEYWORDS",
                                 "Expecting keyword list",
                                 "Expecting \")\" after keyword list"};

bool ReadNames(CZulQueryParseTree& tree, CZulQueryLexer& lexer, Node& node, CZulQueryParseError& error,
               const NamesForm& form) {
  Attempt attempt(lexer, error);
  const bool negated = ReadNot(lexer);
  if (!Read(lexer, form.quantifier) || !Read(lexer, form.word)) return attempt.Fail();
  node.SetKind(negated ? form.negatedKind : form.kind);
  if (!Read(lexer, &CZulQueryLexer::MatchOpenParen))
    return attempt.Missing(ParseCode::MissingOpenParenthesis, 100, form.open);
  if (!(tree.*(negated ? form.negatedList : form.list))(node, error)) {
    return attempt.Missing(form.listCode, 35, form.missingList);
  }
  if (!Read(lexer, &CZulQueryLexer::MatchCloseParen))
    return attempt.Missing(ParseCode::MissingCloseParenthesis, 100, form.close);
  return true;
}

/// The names of an ATTRIBUTES or KEYWORDS list, each a presence test, under the list's data.
bool ReadNameList(CZulQueryParseTree& tree, CZulQueryLexer& lexer, Node& node, CZulQueryParseError& error,
                  std::unique_ptr<CZulQueryNodeList> list, Production name, int32_t firstPriority) {
  if (!ReadNodeList(tree, lexer, error, *list, name, Node::Attribute_Name,
                    {ParseCode::MissingIdentifier, firstPriority, "Expecting identifier", 45,
                     "Expecting identifier after comma"})) {
    node.ClearData();
    return false;
  }
  node.SetData(list.release());
  return true;
}

bool IsOneOf(uint32_t kind, std::initializer_list<uint32_t> kinds) {
  for (const uint32_t each : kinds) {
    if (kind == each) return true;
  }
  return false;
}

/// START, FINISH, LOCATIONID and DATAID: a word, and a name between parentheses.
bool ReadNamedColumn(CZulQueryParseTree& tree, CZulQueryLexer& lexer, Node& node, CZulQueryParseError& error,
                     Matcher word, Production name, const char* open, const char* close) {
  Attempt attempt(lexer, error);
  if (!Read(lexer, word)) return attempt.Fail();
  if (!Read(lexer, &CZulQueryLexer::MatchOpenParen))
    return attempt.Missing(ParseCode::MissingOpenParenthesis, 100, open);
  if (!(tree.*name)(node, error)) return attempt.Fail();
  if (!Read(lexer, &CZulQueryLexer::MatchCloseParen))
    return attempt.Missing(ParseCode::MissingCloseParenthesis, 100, close);
  return true;
}

}  // namespace

bool CZulQueryParseTree::Parse(CZulQueryParseError& error) {
  m_Root.reset();
  m_Lexer.SetPosition(0);
  m_InAnyList = false;
  m_Nesting = 0;
  m_ObjectTypeScope = 0;
  m_AttributeTypes.clear();
  m_OptionalJoins.clear();
  m_RequiredJoins.clear();
  m_OrderByTexts.clear();
  m_SelectTexts.clear();
  m_SelectTypes.remove_all();
  m_AliasOfType.clear();
  m_AliasesTaken.clear();

  auto root = std::make_unique<Node>(Node::Query_Expression);
  Attempt attempt(m_Lexer, error);
  const ObjectClass* found = nullptr;
  for (const ObjectClass& each : kObjectClasses) {
    if (Read(m_Lexer, each.matcher)) {
      found = &each;
      break;
    }
  }
  if (found == nullptr) {
    // Attachments are a class of their own in the language, but nothing of theirs is stored for a query to find.
    CZulQueryToken word;
    if (m_Lexer.MatchAttachments(word)) {
      error.SetError(ParseCode::UnknownClass, 100, static_cast<int32_t>(word.GetStart() + word.GetLeadingWhiteSpace()),
                     "Unrecognized object class begins query");
      return attempt.Fail();
    }
    return attempt.Missing(ParseCode::UnknownClass, 100, "Unrecognized object class begins query");
  }
  root->SetKind(found->rootKind);
  m_ObjectTypeScope = static_cast<int32_t>(found->scope);

  // What follows the class word, or the closing brace, is not read.
  if (Read(m_Lexer, &CZulQueryLexer::MatchOpenBrace)) {
    if (!ParseExpressionList(*root, error))
      return attempt.Missing(ParseCode::MissingExpression, 1, "Query expression is missing");
    if (!Read(m_Lexer, &CZulQueryLexer::MatchCloseBrace)) {
      return attempt.Missing(ParseCode::MissingClosingBrace, 100, "Missing final closing brace in query");
    }
  }
  root->SetParseTree(this);
  m_Root = std::move(root);
  return true;
}

bool CZulQueryParseTree::ParseExpressionList(CZulQueryParseNode& node, CZulQueryParseError& error) {
  auto list = std::make_unique<CZulQueryAndList>();
  if (!ReadNodeList(
          *this, m_Lexer, error, *list, &CZulQueryParseTree::ParseExpression, Node::Expression,
          {ParseCode::MissingExpression, 2, "Query expression is missing", 2, "Expression expected after comma"})) {
    node.ClearData();
    return false;
  }
  node.SetData(list.release());
  return true;
}

bool CZulQueryParseTree::ParseExpression(CZulQueryParseNode& node, CZulQueryParseError& error) {
  if (ParseOrderByClause(node, error) || ParseSelectClause(node, error) || ParseCondition(node, error)) return true;
  error.SetError(ParseCode::MissingExpression, 3, m_Lexer.GetPosition(), "Unrecognized query expression");
  return false;
}

bool CZulQueryParseTree::ParseSelectClause(CZulQueryParseNode& node, CZulQueryParseError& error) {
  Attempt attempt(m_Lexer, error);
  if (!Read(m_Lexer, &CZulQueryLexer::MatchSelect)) return attempt.Fail();
  if (!Read(m_Lexer, &CZulQueryLexer::MatchOpenParen)) {
    return attempt.Missing(ParseCode::MissingOpenParenthesis, 100, "Missing open parenthesis after SELECT");
  }
  if (!ParseSelectList(node, error))
    return attempt.Missing(ParseCode::MissingSelectList, 10, "Expecting list of SELECT elements");
  if (!Read(m_Lexer, &CZulQueryLexer::MatchCloseParen)) {
    return attempt.Missing(ParseCode::MissingCloseParenthesis, 100, "Expecting closing parenthesis after SELECT list");
  }
  node.SetKind(Node::Select_Node);
  node.ClearData();
  return true;
}

bool CZulQueryParseTree::ParseSelectList(CZulQueryParseNode&, CZulQueryParseError& error) {
  return ReadSeparated(m_Lexer, error,
                       {ParseCode::MissingSelectElement, 25, "Expecting first SELECT element", 45,
                        "Expecting SELECT element after comma"},
                       [&] {
                         const auto element = std::make_unique<Node>(Node::Select_Element);
                         return ParseSelectElement(*element, error);
                       });
}

bool CZulQueryParseTree::ParseSelectElement(CZulQueryParseNode& node, CZulQueryParseError& error) {
  if (!ParseOptionalKeywordName(node, error)) {
    error.SetError(ParseCode::MissingIdentifier, 35, m_Lexer.GetPosition(), "Identifier expected in SELECT list");
    return false;
  }
  // A value of the object's own row is selected with the row; the join that the name registered stays.
  AddSelect(static_cast<const CZulQueryIdentifierData&>(*node.GetData()));
  return true;
}

bool CZulQueryParseTree::ParseOrderByClause(CZulQueryParseNode& node, CZulQueryParseError& error) {
  Attempt attempt(m_Lexer, error);
  if (!Read(m_Lexer, &CZulQueryLexer::MatchOrder)) return attempt.Fail();
  if (!Read(m_Lexer, &CZulQueryLexer::MatchBy))
    return attempt.Missing(ParseCode::MissingBy, 100, "Expecting BY after ORDER");
  if (!Read(m_Lexer, &CZulQueryLexer::MatchOpenParen)) {
    return attempt.Missing(ParseCode::MissingOpenParenthesis, 100, "Expecting \"(\" after ORDER BY");
  }
  if (!ParseOrderByList(node, error))
    return attempt.Missing(ParseCode::MissingOrderByList, 35, "Expecting ORDER BY list");
  if (!Read(m_Lexer, &CZulQueryLexer::MatchCloseParen)) {
    return attempt.Missing(ParseCode::MissingCloseParenthesis, 100, "Expecting \")\" after ORDER BY list");
  }
  node.SetKind(Node::Order_By_Node);
  node.ClearData();
  return true;
}

bool CZulQueryParseTree::ParseOrderByList(CZulQueryParseNode&, CZulQueryParseError& error) {
  return ReadSeparated(m_Lexer, error,
                       {ParseCode::MissingOrderByElement, 35, "Expecting ORDER BY element", 45,
                        "Expecting ORDER BY element after comma"},
                       [&] {
                         const auto element = std::make_unique<Node>(Node::Order_By_Element);
                         return ParseOrderByElement(*element, error);
                       });
}

bool CZulQueryParseTree::ParseOrderByElement(CZulQueryParseNode& node, CZulQueryParseError& error) {
  Attempt attempt(m_Lexer, error);
  if (!ParseStart(node, error) && !ParseFinish(node, error) && !ParseDataID(node, error) &&
      !ParseLocationID(node, error) && !ParseRequiredKeywordName(node, error)) {
    return attempt.Fail();
  }
  const std::string text = OrderTextOf(node);
  const bool descending = Read(m_Lexer, &CZulQueryLexer::MatchDescending);
  if (!descending) Read(m_Lexer, &CZulQueryLexer::MatchAscending);
  // A column is ordered once, in one direction.
  for (const std::string& held : m_OrderByTexts) {
    if (SameText(WithoutDirections(held), text)) {
      return attempt.Missing(ParseCode::DuplicateOrderByElement, 100, "Duplicate ORDER BY elements are not allowed");
    }
  }
  m_OrderByTexts.push_back(descending ? Descending(text) : text);
  return true;
}

bool CZulQueryParseTree::ParseCondition(CZulQueryParseNode& node, CZulQueryParseError& error) {
  return ParseAnyExpression(node, error) || ParseAllExpression(node, error) || ParseFromClause(node, error) ||
         ParseAnyAttributes(node, error) || ParseAllAttributes(node, error) || ParseAnyKeywords(node, error) ||
         ParseAllKeywords(node, error) || ParseRelational(node, error) || ParseIn(node, error) ||
         ParseBetween(node, error) || ParseLike(node, error) || ParseIsNull(node, error) ||
         ParseSimpleExpression(node, error);
}

bool CZulQueryParseTree::ParseFromClause(CZulQueryParseNode& node, CZulQueryParseError& error) {
  Attempt attempt(m_Lexer, error);
  if (!Read(m_Lexer, &CZulQueryLexer::MatchFrom)) return attempt.Fail();
  if (!Read(m_Lexer, &CZulQueryLexer::MatchOpenParen)) {
    return attempt.Missing(ParseCode::MissingOpenParenthesis, 100, "Missing open parenthesis after FROM");
  }
  node.SetKind(Node::From_Node);
  node.SetData(new CZulQueryServerSetData);
  if (!ParseServerList(node, error))
    return attempt.Missing(ParseCode::MissingServerList, 10, "Expecting list of decorated server names");
  if (!Read(m_Lexer, &CZulQueryLexer::MatchCloseParen)) {
    return attempt.Missing(ParseCode::MissingCloseParenthesis, 100, "Expecting closing parenthesis after FROM list");
  }
  return true;
}

bool CZulQueryParseTree::ParseServerList(CZulQueryParseNode& node, CZulQueryParseError& error) {
  return ReadSeparated(m_Lexer, error,
                       {ParseCode::MissingServerName, 25, "Expecting first decorated server name", 45,
                        "Expecting decorated server name after comma"},
                       [&] { return ParseDecoratedServerName(node, error); });
}

bool CZulQueryParseTree::ParseDecoratedServerName(CZulQueryParseNode& node, CZulQueryParseError& error) {
  Attempt attempt(m_Lexer, error);
  CZulQueryToken name;
  if (!m_Lexer.ScanDecoratedServerName(name)) {
    return attempt.Missing(ParseCode::MissingIdentifier, 35, "Decorated server name expected in FROM list");
  }
  const CZulServer server = CZulServer::FindServer(name.GetLID(), name.GetDID(), /*throwIfMissing=*/false);
  if (server == CZulServer::NoServer)
    return attempt.MissingHere(ParseCode::UnknownServer, 100, "Unrecognized decorated server name.");
  static_cast<CZulQueryServerSetData&>(*node.GetData()).m_Servers.insert(server);
  return true;
}

bool CZulQueryParseTree::ParseAnyExpression(CZulQueryParseNode& node, CZulQueryParseError& error) {
  Attempt attempt(m_Lexer, error);
  if (!Read(m_Lexer, &CZulQueryLexer::MatchAny)) return attempt.Fail();
  if (!Read(m_Lexer, &CZulQueryLexer::MatchOpenParen))
    return attempt.Missing(ParseCode::MissingOpenParenthesis, 100, "Expecting \"(\" after ANY");
  const Scoped<int> depth(m_Nesting, m_Nesting + 1);
  if (m_Nesting > kMaxNesting)
    return attempt.Missing(ParseCode::TooDeeplyNested, kNestingPriority, "Query is nested too deeply");
  // Anywhere under ANY an object may lack a value, so every join there is optional.
  const Scoped<bool> inAny(m_InAnyList, true);
  if (!ParseConditionList(node, error, Node::ANY_Expr)) {
    return attempt.Missing(ParseCode::MissingExpressionList, 10, "Expecting simple expression list");
  }
  if (!Read(m_Lexer, &CZulQueryLexer::MatchCloseParen)) {
    return attempt.Missing(ParseCode::MissingCloseParenthesis, 100, "Expecting \")\" after expression list");
  }
  node.SetKind(Node::ANY_Expr);
  return true;
}

bool CZulQueryParseTree::ParseAllExpression(CZulQueryParseNode& node, CZulQueryParseError& error) {
  Attempt attempt(m_Lexer, error);
  if (!Read(m_Lexer, &CZulQueryLexer::MatchAll)) return attempt.Fail();
  if (!Read(m_Lexer, &CZulQueryLexer::MatchOpenParen))
    return attempt.Missing(ParseCode::MissingOpenParenthesis, 100, "Expecting \"(\" after ALL");
  const Scoped<int> depth(m_Nesting, m_Nesting + 1);
  if (m_Nesting > kMaxNesting)
    return attempt.Missing(ParseCode::TooDeeplyNested, kNestingPriority, "Query is nested too deeply");
  // ALL keeps the joins of an enclosing ANY optional.
  const Scoped<bool> inAny(m_InAnyList, m_InAnyList);
  if (!ParseConditionList(node, error, Node::ALL_Expr)) {
    return attempt.Missing(ParseCode::MissingExpressionList, 10, "Expecting simple expression list");
  }
  if (!Read(m_Lexer, &CZulQueryLexer::MatchCloseParen)) {
    return attempt.Missing(ParseCode::MissingCloseParenthesis, 100, "Expecting \")\" after expression list");
  }
  node.SetKind(Node::ALL_Expr);
  return true;
}

bool CZulQueryParseTree::ParseConditionList(CZulQueryParseNode& node, CZulQueryParseError& error, uint32_t ownerKind) {
  std::unique_ptr<CZulQueryNodeList> list;
  if (ownerKind == Node::ANY_Expr) {
    list = std::make_unique<CZulQueryOrList>();
  } else {
    list = std::make_unique<CZulQueryAndList>();
  }
  if (!ReadNodeList(*this, m_Lexer, error, *list, &CZulQueryParseTree::ParseCondition, Node::Expr1,
                    {ParseCode::MissingCondition, 25, "Expecting simple expression", 25,
                     "Expecting simple expression after comma"})) {
    node.ClearData();
    return false;
  }
  node.SetData(list.release());
  return true;
}

bool CZulQueryParseTree::ParseAnyAttributes(CZulQueryParseNode& node, CZulQueryParseError& error) {
  return ReadNames(*this, m_Lexer, node, error, kAnyAttributes);
}

bool CZulQueryParseTree::ParseAllAttributes(CZulQueryParseNode& node, CZulQueryParseError& error) {
  return ReadNames(*this, m_Lexer, node, error, kAllAttributes);
}

bool CZulQueryParseTree::ParseAnyKeywords(CZulQueryParseNode& node, CZulQueryParseError& error) {
  return ReadNames(*this, m_Lexer, node, error, kAnyKeywords);
}

bool CZulQueryParseTree::ParseAllKeywords(CZulQueryParseNode& node, CZulQueryParseError& error) {
  return ReadNames(*this, m_Lexer, node, error, kAllKeywords);
}

bool CZulQueryParseTree::ParseAnyNameList(CZulQueryParseNode& node, CZulQueryParseError& error) {
  if (!IsOneOf(node.GetKind(), {Node::Any_Attributes_Expr, Node::Not_Any_Attributes_Expr, Node::Any_Keywords_Expr,
                                Node::Not_Any_Keywords_Expr})) {
    error.SetError(ParseCode::UnexpectedNode, 45, m_Lexer.GetPosition(),
                   "Unexpected node type in ParseAnyNameList (internal error)");
    return false;
  }
  return ReadNameList(*this, m_Lexer, node, error, std::make_unique<CZulQueryOrList>(),
                      &CZulQueryParseTree::ParseAnyName, 35);
}

bool CZulQueryParseTree::ParseNotAllNameList(CZulQueryParseNode& node, CZulQueryParseError& error) {
  if (!IsOneOf(node.GetKind(), {Node::Not_All_Attributes_Expr, Node::Not_All_Keywords_Expr})) {
    error.SetError(ParseCode::UnexpectedNode, 45, m_Lexer.GetPosition(),
                   "Unexpected node type in ParseNotAllNameList (internal error)");
    return false;
  }
  return ReadNameList(*this, m_Lexer, node, error, std::make_unique<CZulQueryAndList>(),
                      &CZulQueryParseTree::ParseNotAllName, 30);
}

bool CZulQueryParseTree::ParseAllNameList(CZulQueryParseNode& node, CZulQueryParseError& error) {
  if (!IsOneOf(node.GetKind(), {Node::All_Attributes_Expr, Node::All_Keywords_Expr})) {
    error.SetError(ParseCode::UnexpectedNode, 45, m_Lexer.GetPosition(),
                   "Unexpected node type in ParseAllNameList (internal error)");
    return false;
  }
  // Each name is a presence test of its own, so that a value joined optionally elsewhere, or one of the object's
  // own row, still has to be there.
  return ReadNameList(*this, m_Lexer, node, error, std::make_unique<CZulQueryAndList>(),
                      &CZulQueryParseTree::ParseAllName, 30);
}

bool CZulQueryParseTree::ParseRelational(CZulQueryParseNode& node, CZulQueryParseError& error) {
  Attempt attempt(m_Lexer, error);
  auto data = std::make_unique<CZulQueryRelationalData>();
  data->m_Negated = ReadNot(m_Lexer);
  data->m_Left = std::make_unique<Node>(Node::Simple_Expr);
  if (!ParseSimpleExpression(*data->m_Left, error)) return attempt.Fail();
  if (!m_Lexer.MatchRelationalOperator(data->m_Operator)) return attempt.Fail();
  data->m_Right = std::make_unique<Node>(Node::Simple_Expr);
  if (!ParseSimpleExpression(*data->m_Right, error)) {
    return attempt.Missing(ParseCode::MissingSimpleExpression, 35,
                           "Expecting simple expression after relational operator");
  }
  node.SetKind(Node::Relational_Expr);
  node.SetData(data.release());
  return true;
}

bool CZulQueryParseTree::ParseIn(CZulQueryParseNode& node, CZulQueryParseError& error) {
  Attempt attempt(m_Lexer, error);
  auto data = std::make_unique<CZulQueryInData>();
  data->m_Expression = std::make_unique<Node>(Node::Simple_Expr);
  if (!ParseSimpleExpression(*data->m_Expression, error)) return attempt.Fail();
  data->m_Negated = ReadNot(m_Lexer);
  if (!Read(m_Lexer, &CZulQueryLexer::MatchIn)) return attempt.Fail();
  if (!Read(m_Lexer, &CZulQueryLexer::MatchOpenParen))
    return attempt.Missing(ParseCode::MissingOpenParenthesis, 50, "Expecting \"(\" after IN");
  data->m_List = std::make_unique<Node>(Node::Simple_Expr_List);
  if (!ParseSimpleExpressionList(*data->m_List, error)) return attempt.Fail();
  if (!Read(m_Lexer, &CZulQueryLexer::MatchCloseParen)) {
    return attempt.Missing(ParseCode::MissingCloseParenthesis, 50, "Expecting \")\" after simple expression list");
  }
  node.SetKind(Node::List_Expr);
  node.SetData(data.release());
  return true;
}

bool CZulQueryParseTree::ParseSimpleExpressionList(CZulQueryParseNode& node, CZulQueryParseError& error) {
  auto list = std::make_unique<CZulQueryNodeList>();
  if (!ReadNodeList(*this, m_Lexer, error, *list, &CZulQueryParseTree::ParseSimpleExpression, Node::Simple_Expr,
                    {ParseCode::MissingSimpleExpression, 25, "Expecting simple expression", 25,
                     "Expecting simple expression after comma"})) {
    node.ClearData();
    return false;
  }
  node.SetKind(Node::Simple_Expr_List);
  node.SetData(list.release());
  return true;
}

bool CZulQueryParseTree::ParseBetween(CZulQueryParseNode& node, CZulQueryParseError& error) {
  Attempt attempt(m_Lexer, error);
  auto data = std::make_unique<CZulQueryRangeData>();
  data->m_Expression = std::make_unique<Node>(Node::Simple_Expr);
  if (!ParseSimpleExpression(*data->m_Expression, error)) return attempt.Fail();
  data->m_Negated = ReadNot(m_Lexer);
  if (!Read(m_Lexer, &CZulQueryLexer::MatchBetween)) return attempt.Fail();
  data->m_Lower = std::make_unique<Node>(Node::Simple_Expr);
  if (!ParseSimpleExpression(*data->m_Lower, error)) {
    return attempt.Missing(ParseCode::MissingSimpleExpression, 35, "Expecting simple expression after BETWEEN");
  }
  if (!Read(m_Lexer, &CZulQueryLexer::MatchAnd)) {
    return attempt.Missing(ParseCode::MissingAnd, 50, "Expecting AND after simple expression");
  }
  data->m_Upper = std::make_unique<Node>(Node::Simple_Expr);
  if (!ParseSimpleExpression(*data->m_Upper, error)) {
    return attempt.Missing(ParseCode::MissingSimpleExpression, 35, "Expecting simple expression after AND");
  }
  node.SetKind(Node::Range_Expr);
  node.SetData(data.release());
  return true;
}

bool CZulQueryParseTree::ParseLike(CZulQueryParseNode& node, CZulQueryParseError& error) {
  Attempt attempt(m_Lexer, error);
  auto data = std::make_unique<CZulQueryPatternData>();
  data->m_Expression = std::make_unique<Node>(Node::Simple_Expr);
  if (!ParseSimpleExpression(*data->m_Expression, error)) return attempt.Fail();
  data->m_Negated = ReadNot(m_Lexer);
  if (!Read(m_Lexer, &CZulQueryLexer::MatchLike)) return attempt.Fail();
  if (!m_Lexer.ScanPattern(data->m_Pattern))
    return attempt.Missing(ParseCode::MissingPattern, 50, "Expecting pattern string after LIKE");
  node.SetKind(Node::Pattern_Expr);
  node.SetData(data.release());
  return true;
}

bool CZulQueryParseTree::ParseIsNull(CZulQueryParseNode& node, CZulQueryParseError& error) {
  Attempt attempt(m_Lexer, error);
  auto data = std::make_unique<CZulQueryNullData>();
  data->m_Expression = std::make_unique<Node>(Node::Simple_Expr);
  if (!ParseSimpleExpression(*data->m_Expression, error)) return attempt.Fail();
  if (!Read(m_Lexer, &CZulQueryLexer::MatchIs)) return attempt.Fail();
  data->m_NotNull = ReadNot(m_Lexer);
  if (!Read(m_Lexer, &CZulQueryLexer::MatchNull))
    return attempt.Missing(ParseCode::MissingNull, 50, "Expecting NULL or NOT NULL after IS");
  node.SetKind(Node::Null_Expr);
  node.SetData(data.release());
  return true;
}

bool CZulQueryParseTree::ParseSimpleExpression(CZulQueryParseNode& node, CZulQueryParseError& error) {
  // «a - b - c» leans right: the sum of a and of the simple expression «b - c», built link by link.
  Attempt attempt(m_Lexer, error);
  auto head = std::make_unique<CZulQuerySimpleExprData>();
  CZulQuerySimpleExprData* last = head.get();
  last->m_Term = std::make_unique<Node>(Node::Term);
  if (!ParseTerm(*last->m_Term, error)) return attempt.Fail();
  CZulQueryToken sign;
  while (m_Lexer.MatchPlus(sign) || m_Lexer.MatchMinus(sign)) {
    auto term = std::make_unique<Node>(Node::Term);
    if (!ParseTerm(*term, error))
      return attempt.Missing(ParseCode::MissingTerm, 40, "Expecting Term after \"+\" or \"-\"");
    auto rest = std::make_unique<CZulQuerySimpleExprData>();
    rest->m_Term = std::move(term);
    CZulQuerySimpleExprData* next = rest.get();
    last->m_Operator = sign;
    last->m_Right = std::make_unique<Node>(Node::Simple_Expr);
    last->m_Right->SetData(rest.release());
    last = next;
  }
  node.SetKind(Node::Simple_Expr);
  node.SetData(head.release());
  return true;
}

bool CZulQueryParseTree::ParseTerm(CZulQueryParseNode& node, CZulQueryParseError& error) {
  // «a / b * c» leans right as sums do.
  Attempt attempt(m_Lexer, error);
  auto head = std::make_unique<CZulQueryTermData>();
  CZulQueryTermData* last = head.get();
  last->m_Factor = std::make_unique<Node>(Node::Factor);
  if (!ParseFactor(*last->m_Factor, error)) return attempt.Fail();
  CZulQueryToken sign;
  while (m_Lexer.MatchStar(sign) || m_Lexer.MatchSlash(sign)) {
    auto factor = std::make_unique<Node>(Node::Factor);
    if (!ParseFactor(*factor, error))
      return attempt.Missing(ParseCode::MissingFactor, 40, "Expecting Factor after \"*\" or \"/\"");
    auto rest = std::make_unique<CZulQueryTermData>();
    rest->m_Factor = std::move(factor);
    CZulQueryTermData* next = rest.get();
    last->m_Operator = sign;
    last->m_Right = std::make_unique<Node>(Node::Term);
    last->m_Right->SetData(rest.release());
    last = next;
  }
  node.SetKind(Node::Term);
  node.SetData(head.release());
  return true;
}

bool CZulQueryParseTree::ParseFactor(CZulQueryParseNode& node, CZulQueryParseError& error) {
  return ParseUnary(node, error) || ParsePrimary(node, error);
}

bool CZulQueryParseTree::ParseUnary(CZulQueryParseNode& node, CZulQueryParseError& error) {
  Attempt attempt(m_Lexer, error);
  auto data = std::make_unique<CZulQueryUnaryData>();
  if (!m_Lexer.MatchPlus(data->m_Operator) && !m_Lexer.MatchMinus(data->m_Operator)) return attempt.Fail();
  const Scoped<int> depth(m_Nesting, m_Nesting + 1);
  if (m_Nesting > kMaxNesting)
    return attempt.Missing(ParseCode::TooDeeplyNested, kNestingPriority, "Query is nested too deeply");
  data->m_Primary = std::make_unique<Node>(Node::Primary);
  if (!ParsePrimary(*data->m_Primary, error)) {
    return attempt.Missing(ParseCode::MissingPrimary, 35,
                           "Expecting primary expression after unary \"+\" or unary \"-\"");
  }
  node.SetKind(Node::Unary);
  node.SetData(data.release());
  return true;
}

bool CZulQueryParseTree::ParsePrimary(CZulQueryParseNode& node, CZulQueryParseError& error) {
  return ParseParenthesized(node, error) || ParseStart(node, error) || ParseFinish(node, error) ||
         ParseLocationID(node, error) || ParseDataID(node, error) || ParseKeywordName(node, error) ||
         ParseLiteral(node, error);
}

bool CZulQueryParseTree::ParseStart(CZulQueryParseNode& node, CZulQueryParseError& error) {
  return ReadNamedColumn(*this, m_Lexer, node, error, &CZulQueryLexer::MatchStart, &CZulQueryParseTree::ParseStartName,
                         "Expecting \"(\" after START", "Expecting \")\" after DateTimeRange Keyword");
}

bool CZulQueryParseTree::ParseFinish(CZulQueryParseNode& node, CZulQueryParseError& error) {
  return ReadNamedColumn(*this, m_Lexer, node, error, &CZulQueryLexer::MatchFinish,
                         &CZulQueryParseTree::ParseFinishName, "Expecting \"(\" after FINISH",
                         "Expecting \")\" after DateTimeRange Keyword");
}

bool CZulQueryParseTree::ParseDataID(CZulQueryParseNode& node, CZulQueryParseError& error) {
  return ReadNamedColumn(*this, m_Lexer, node, error, &CZulQueryLexer::MatchDataID,
                         &CZulQueryParseTree::ParseDataIDName, "Expecting \"(\" after DATAID",
                         "Expecting \")\" after OID Keyword");
}

bool CZulQueryParseTree::ParseLocationID(CZulQueryParseNode& node, CZulQueryParseError& error) {
  return ReadNamedColumn(*this, m_Lexer, node, error, &CZulQueryLexer::MatchLocationID,
                         &CZulQueryParseTree::ParseLocationIDName, "Expecting \"(\" after LOCATIONID",
                         "Expecting \")\" after OID Keyword");
}

bool CZulQueryParseTree::ParseParenthesized(CZulQueryParseNode& node, CZulQueryParseError& error) {
  Attempt attempt(m_Lexer, error);
  auto data = std::make_unique<CZulQueryParenData>();
  data->m_Negated = ReadNot(m_Lexer);
  if (!Read(m_Lexer, &CZulQueryLexer::MatchOpenParen)) return attempt.Fail();
  const Scoped<int> depth(m_Nesting, m_Nesting + 1);
  if (m_Nesting > kMaxNesting)
    return attempt.Missing(ParseCode::TooDeeplyNested, kNestingPriority, "Query is nested too deeply");
  data->m_Inner = std::make_unique<Node>(Node::Simple_Expr);
  if (!ParseSimpleExpression(*data->m_Inner, error)) return attempt.Fail();
  if (!Read(m_Lexer, &CZulQueryLexer::MatchCloseParen)) {
    return attempt.Missing(ParseCode::MissingCloseParenthesis, 35, "Expecting \")\" after simple expression");
  }
  node.SetKind(Node::Paren_Simple_Expr);
  node.SetData(data.release());
  return true;
}

bool CZulQueryParseTree::ParseLiteral(CZulQueryParseNode& node, CZulQueryParseError&) {
  struct Literal {
    bool (CZulQueryLexer::*scan)(CZulQueryToken&);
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
