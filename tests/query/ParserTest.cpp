/*
 * Parses query texts with CZulQueryParseTree and compares short written forms of what comes out:
 * the grouping of the tree, the joins and columns, the plan and the errors. Shape writes a tree as
 * text, and JoinsIn reads the joins back from the generated SQL. For the tests of the grammar,
 * Names supplies a fixed set of types, so they need no server; the tests at the end look names up
 * through running servers. Long chains and the deepest nesting are run on small stacks, to show
 * that they fit there.
 */
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <zul/foundation/CZulIString.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/CZulType.h>

#include "foundation/Text.h"
#include "query/CZulQueryParseTree.h"
#include "query/QueryNames.h"
#include "support/PeerServers.h"
#include "support/ServerTest.h"
#include "support/SmallStack.h"
#include "support/StringDump.h"
#include "support/Test.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using Node = CZulQueryParseNode;

/// The server whose types the grammar's tests name.
constexpr LID kLID = 1;

/// The types that the queries name, by their internal names: _Topic, _Count, _Due, _Period, _Owner, _Flag, _Photo.
/// _Title and _Time_Range are of the object's own row. No server is known.
class Names final : public QueryNames {
 public:
  Names() {
    // A type that is given a native column also counts as predefined. Of the types below, just
    // _Title and _Time_Range are, and for these the tests expect no join.
    const auto add = [&](DID did, Scope scope, const char* name, std::string_view nativeColumn = {}) {
      m_Types.push_back({.type = CZulType(kLID, did, scope),
                         .internalName = CZulString(name),
                         .nativeColumn = nativeColumn,
                         .predefined = !nativeColumn.empty()});
    };
    add(0x101, Scope::StringType, "_Topic");
    add(0x102, Scope::IntegerType, "_Count");
    add(0x103, Scope::DateTimeType, "_Due");
    add(0x104, Scope::DateTimeRangeType, "_Period");
    add(0x105, Scope::OIDType, "_Owner");
    add(0x106, Scope::AttributeType, "_Flag");
    add(0x107, Scope::MemoryBlobType, "_Photo");
    add(30, Scope::StringType, "_Title", "_Title");
    add(28, Scope::DateTimeRangeType, "_Time_Range", "_Time_Range");
  }

  // Finds a type by both parts of its identifier, as a decorated name gives them. An unknown pair
  // such as FFFF@1 gives nothing, which the parser reports as an unrecognized decorated name.
  std::optional<QueryType> TypeOf(LID lid, DID did) const override {
    for (const QueryType& each : m_Types) {
      if (each.type.GetLocationID() == lid && each.type.GetDataID() == did) return each;
    }
    return std::nullopt;
  }
  bool KnowsNames() const override { return true; }
  // Ignores case, so "_COUNT" and "_count" give the same type; the tests of repeated SELECT and
  // ORDER BY elements depend on it.
  std::optional<QueryType> TypeNamed(const CZulString& name) const override {
    for (const QueryType& each : m_Types) {
      if (EqualIgnoringCase(each.internalName.ToUtf8(), name.ToUtf8())) return each;
    }
    return std::nullopt;
  }
  // With no server to be found, a decorated server name in a FROM list ends in an error.
  CZulServer ServerOf(LID, DID) const override { return CZulServer::NoServer; }

 private:
  std::vector<QueryType> m_Types;
};

std::string Utf8(const std::u16string& text) { return CZulString(text).ToUtf8(); }

// Declared ahead because Chain and Shape call each other.
std::string Shape(const Node* node);

std::string Labelled(const std::string& label, const std::string& text) {
  return label.empty() ? text : label + " " + text;
}

// Writes the siblings from the head on, with a comma before each but the first; an empty list
// gives the label and "()".
std::string Chain(const char* label, const CZulQueryNodeList& list) {
  std::string text = std::string(label) + "(";
  for (const Node* each = list.m_Head.get(); each != nullptr; each = each->GetSibling()) {
    if (each != list.m_Head.get()) text += ", ";
    text += Shape(each);
  }
  return text + ")";
}

/// A node and what hangs on it, written so that the grouping shows: a chain of "+" or "*" in parentheses per link,
/// a name as it was typed.
std::string Shape(const Node* node) {
  // A missing operand shows as "-", so that it stands out in a comparison and is not taken for an
  // empty label.
  if (node == nullptr) return "-";
  const CZulQueryNodeData* data = node->GetData();
  // These kinds cannot be told apart by their data: ANY( … ) and ANY ATTRIBUTES both carry an or
  // list, for example. The word for them therefore comes from the kind of the node.
  const std::map<uint32_t, const char*> labels{
      {Node::ANY_Expr, "any"},
      {Node::ALL_Expr, "all"},
      {Node::Any_Attributes_Expr, "any attributes"},
      {Node::All_Attributes_Expr, "all attributes"},
      {Node::Not_Any_Keywords_Expr, "not any keywords"},
      {Node::Not_All_Keywords_Expr, "not all keywords"},
      {Node::All_Keywords_Expr, "all keywords"},
      {Node::Start_Expr, "start"},
      {Node::Finish_Expr, "finish"},
      {Node::Select_Node, "select"},
      {Node::Order_By_Node, "order by"},
  };
  std::string label;
  if (const auto found = labels.find(node->GetKind()); found != labels.end()) label = found->second;
  // Without data just the label is left. The root of "events" therefore gives an empty text, and a
  // SELECT or ORDER BY node gives its words without the names it was given.
  if (data == nullptr) return label;
  // The and and or lists are node lists too, so they have to be tried before the general
  // CZulQueryNodeList below, which would otherwise match them and lose the label.
  if (const auto* list = dynamic_cast<const CZulQueryAndList*>(data)) return Labelled(label, Chain("and", *list));
  if (const auto* list = dynamic_cast<const CZulQueryOrList*>(data)) return Labelled(label, Chain("or", *list));
  if (const auto* list = dynamic_cast<const CZulQueryNodeList*>(data)) return Chain("", *list);
  if (const auto* name = dynamic_cast<const CZulQueryIdentifierData*>(data)) {
    // The label is that of START or FINISH around a name, as in "start(_period)".
    return label.empty() ? Utf8(name->m_Name.Text()) : label + "(" + Utf8(name->m_Name.Text()) + ")";
  }
  if (const auto* value = dynamic_cast<const CZulQueryValueData*>(data)) return Utf8(value->m_Token.Text());
  if (const auto* sum = dynamic_cast<const CZulQuerySimpleExprData*>(data)) {
    // A sum with a single operand is passed through without parentheses, and so is a product
    // below. "_count" is wrapped in both, and writing each level would hide the grouping that
    // matters.
    if (!sum->m_Right) return Shape(sum->m_Term.get());
    return "(" + Shape(sum->m_Term.get()) + " " + Utf8(sum->m_Operator.Text()) + " " + Shape(sum->m_Right.get()) + ")";
  }
  if (const auto* product = dynamic_cast<const CZulQueryTermData*>(data)) {
    if (!product->m_Right) return Shape(product->m_Factor.get());
    return "(" + Shape(product->m_Factor.get()) + " " + Utf8(product->m_Operator.Text()) + " " +
           Shape(product->m_Right.get()) + ")";
  }
  if (const auto* unary = dynamic_cast<const CZulQueryUnaryData*>(data)) {
    return Utf8(unary->m_Operator.Text()) + Shape(unary->m_Primary.get());
  }
  if (const auto* paren = dynamic_cast<const CZulQueryParenData*>(data)) {
    // Square brackets mark parentheses typed in the query; the round ones come from Shape itself
    // and show the links of a chain.
    return std::string(paren->m_Negated ? "not " : "") + "[" + Shape(paren->m_Inner.get()) + "]";
  }
  if (const auto* comparison = dynamic_cast<const CZulQueryRelationalData*>(data)) {
    return std::string(comparison->m_Negated ? "not " : "") + Shape(comparison->m_Left.get()) + " " +
           Utf8(comparison->m_Operator.Text()) + " " + Shape(comparison->m_Right.get());
  }
  if (const auto* in = dynamic_cast<const CZulQueryInData*>(data)) {
    return Shape(in->m_Expression.get()) + (in->m_Negated ? " not in " : " in ") + Shape(in->m_List.get());
  }
  if (const auto* range = dynamic_cast<const CZulQueryRangeData*>(data)) {
    return Shape(range->m_Expression.get()) + (range->m_Negated ? " not between " : " between ") +
           Shape(range->m_Lower.get()) + " and " + Shape(range->m_Upper.get());
  }
  if (const auto* pattern = dynamic_cast<const CZulQueryPatternData*>(data)) {
    return Shape(pattern->m_Expression.get()) + (pattern->m_Negated ? " not like " : " like ") +
           Utf8(pattern->m_Pattern.Text());
  }
  if (const auto* test = dynamic_cast<const CZulQueryNullData*>(data)) {
    return Shape(test->m_Expression.get()) + (test->m_NotNull ? " is not null" : " is null");
  }
  if (const auto* servers = dynamic_cast<const CZulQueryServerSetData*>(data)) {
    // Writes the size of the set, in which a server that is named twice counts once.
    return "from " + std::to_string(servers->m_Servers.size());
  }
  // Data that none of the cases above knows give a text that no expected shape contains.
  return "?";
}

/// What a parse of the text gives, or its error as "code position message".
struct Parsed {
  bool ok;
  std::string shape;
  std::string error;
};

Parsed ParseWith(CZulQueryParseTree& tree, const QueryNames& names) {
  CZulQueryParseError error;
  // Either the shape or the error is filled, never both, so a caller can compare the error alone
  // and get an empty one on success.
  if (!tree.Parse(error, names)) {
    return {false, "",
            std::to_string(error.GetCode()) + " " + std::to_string(error.GetPosition()) + " " + error.GetMessage()};
  }
  return {true, Shape(tree.GetRoot()), ""};
}

std::string ShapeWith(const char* text, const QueryNames& names) {
  // The tree itself has no server here, so names are resolved through the argument.
  CZulQueryParseTree tree(CZulServer::NoServer, CZulString(text));
  const Parsed parsed = ParseWith(tree, names);
  EXPECT_TRUE(parsed.ok) << text << ": " << parsed.error;
  return parsed.shape;
}

/// "inner" or "outer" by alias, as the statement joins them.
std::map<std::string, std::string> JoinsIn(const CZulQueryParseTree& tree) {
  std::map<std::string, std::string> joins;
  const std::string sql = tree.GenerateSQL();
  // The second marker begins with a line break. Without it, it would also match inside "left outer
  // join", where a blank stands before "join", and turn outer joins into inner ones.
  for (const auto& [marker, kind] :
       {std::pair{"\nleft outer join ZULValues ", "outer"}, {"\njoin ZULValues ", "inner"}}) {
    const std::string_view start(marker);
    for (size_t at = sql.find(start); at != std::string::npos; at = sql.find(start, at + 1)) {
      const size_t name = at + start.size();
      // The alias is the rest of the line behind the table name.
      joins[sql.substr(name, sql.find('\n', name) - name)] = kind;
    }
  }
  return joins;
}

/// The grammar with the names of Names, without a server.
class QueryParser : public testing::Test {
 protected:
  Parsed ParseText(CZulQueryParseTree& tree) const { return ParseWith(tree, m_Names); }
  std::string ShapeOf(const char* text) const { return ShapeWith(text, m_Names); }

  /// The joins of a query by the names of their types, "_Count" for the alias "_Count<LID>".
  std::map<std::string, std::string> JoinsOf(const char* text) const {
    CZulQueryParseTree tree(CZulServer::NoServer, CZulString(text));
    CZulQueryParseError error;
    EXPECT_TRUE(tree.Parse(error, m_Names)) << text << ": " << error.GetMessage();
    const std::string lid = std::to_string(kLID);
    std::map<std::string, std::string> joins;
    for (const auto& [alias, kind] : JoinsIn(tree)) {
      // Takes the LID off the end, so "_Count1" becomes "_Count" and the tables of the tests stay
      // free of it.
      joins[alias.ends_with(lid) ? alias.substr(0, alias.size() - lid.size()) : alias] = kind;
    }
    return joins;
  }

  const Names m_Names;
};

TEST_F(QueryParser, BuildsTreesThatGroupAsTheGrammarSays) {
  // Operators of the same level are linked to the right: a link holds its first operand and the
  // rest of the chain, so "_count / 2 * 3" shows as "(_count / (2 * 3))". The second row shows
  // that class names ignore case and that text behind the closing bracket is not looked at. Names
  // in a list of attributes or keywords become tests for not null, joined by "and" or "or"
  // according to the list.
  const struct {
    const char* text;
    const char* shape;
  } rows[] = {
      {"events", ""},
      {"Contacts [_count = 1] anything", "and(_count = 1)"},
      {"events [_count = 1, _topic = 'it''s']", "and(_count = 1, _topic = 'it''s')"},
      {"events [any(_count = 1, _topic = 'x')]", "and(any or(_count = 1, _topic = 'x'))"},
      {"events [any(all(_count > 1, _due is null), not _count != 2)]",
       "and(any or(all and(_count > 1, _due is null), not _count != 2))"},
      {"events [_count + _count - 1 = 1]", "and((_count + (_count - 1)) = 1)"},
      {"events [_count / 2 * 3 + -_count * (_count - 1) >= 0]",
       "and(((_count / (2 * 3)) + (-_count * [(_count - 1)])) >= 0)"},
      {"events [not (_count) = 1]", "and(not [_count] = 1)"},
      {"events [_count not in (1, 2), _count between 1 and 2, _topic not like 'a%']",
       "and(_count not in (1, 2), _count between 1 and 2, _topic not like 'a%')"},
      {"events [_count, start(_period) < 5]", "and(_count, start(_period) < 5)"},
      {"events [select (_count), order by (_topic), _count = 1]", "and(select, order by, _count = 1)"},
      {"events [any attributes (_flag, _count)]", "and(any attributes or(_flag is not null, _count is not null))"},
      {"events [all attributes (_flag), not all keywords (_count, _title)]",
       "and(all attributes and(_flag is not null), not all keywords and(_count is not null, _title is not null))"},
  };
  for (const auto& [text, shape] : rows) EXPECT_EQ(ShapeOf(text), shape) << text;

  CZulQueryParseTree events(CZulServer::NoServer, CZulString("events"));
  CZulQueryParseError error;
  ASSERT_TRUE(events.Parse(error, m_Names));
  EXPECT_EQ(events.GetRoot()->GetKind(), Node::Event_Query);
  EXPECT_EQ(events.GetObjectTypeScope(), 16);
  // The root leads back to the tree that owns it.
  EXPECT_EQ(events.GetRoot()->GetParseTree(), &events);
  // Blanks before the class name and between its two words do not matter.
  CZulQueryParseTree contacts(CZulServer::NoServer, CZulString(" distribution  lists [_count = 1]"));
  ASSERT_TRUE(contacts.Parse(error, m_Names));
  EXPECT_EQ(contacts.GetRoot()->GetKind(), Node::Distribution_List_Query);
  EXPECT_EQ(contacts.GetObjectTypeScope(), 37);
}

TEST_F(QueryParser, JoinsOptionallyAnywhereUnderAnyAndOtherwiseRequires) {
  using Joins = std::map<std::string, std::string>;
  // An inner join drops an object that has no value of the type, which is wrong where another
  // alternative may still hold. Anything under ANY is therefore joined outer, even inside a nested
  // ALL: in "any(all(_count = 1)), _topic = 'x'" just _Topic is inner. NOT ALL and SELECT join
  // outer too, whereas ORDER BY joins inner. The last row names columns of the object's own row
  // and needs no join at all.
  const struct {
    const char* text;
    Joins joins;
  } rows[] = {
      {"events [_count = 1, _topic = 'x']", {{"_Count", "inner"}, {"_Topic", "inner"}}},
      {"events [any(_count = 1, start(_period) < 1)]", {{"_Count", "outer"}, {"_Period", "outer"}}},
      {"events [any(all(_count = 1, _topic = 'x'), _due is null)]",
       {{"_Count", "outer"}, {"_Topic", "outer"}, {"_Due", "outer"}}},
      {"events [any(all(_count = 1)), _topic = 'x']", {{"_Count", "outer"}, {"_Topic", "inner"}}},
      {"events [select (_count), order by (_topic)]", {{"_Count", "outer"}, {"_Topic", "inner"}}},
      {"events [all keywords (_count, _flag)]", {{"_Count", "inner"}, {"_Flag", "inner"}}},
      {"events [any(all keywords (_count), _due = 1)]", {{"_Count", "outer"}, {"_Due", "outer"}}},
      {"events [not all keywords (_count), any keywords (_topic)]", {{"_Count", "outer"}, {"_Topic", "outer"}}},
      {"events [_title = 'x', start(_time_range) < 1, all keywords (_title)]", {}},
  };
  for (const auto& [text, joins] : rows) EXPECT_EQ(JoinsOf(text), joins) << text;
}

TEST_F(QueryParser, NamesBecomeTheirColumnsAndAttributesAreListed) {
  const std::string lid = std::to_string(kLID);
  CZulQueryParseTree tree(CZulServer::NoServer,
                          CZulString("events [_title = 'x', start(_time_range) < 1, finish(_period) > 1, "
                                     "dataid(_owner) = 1, _period = 1, all attributes (_flag)]"));
  CZulQueryParseError error;
  ASSERT_TRUE(tree.Parse(error, m_Names)) << error.GetMessage();
  std::vector<std::string> columns;
  // The casts in this loop rely on the query above: its conditions are comparisons, except for the
  // last, which is an attribute list.
  for (const Node* each = static_cast<const CZulQueryAndList*>(tree.GetRoot()->GetData())->m_Head.get();
       each != nullptr; each = each->GetSibling()) {
    const Node* operand = each;
    if (const auto* comparison = dynamic_cast<const CZulQueryRelationalData*>(each->GetData())) {
      // A name on the left of a comparison lies two levels down, as the factor of a term of a
      // simple expression.
      operand = static_cast<const CZulQuerySimpleExprData*>(comparison->m_Left->GetData())->m_Term.get();
      operand = static_cast<const CZulQueryTermData*>(operand->GetData())->m_Factor.get();
    } else {
      const auto* list = static_cast<const CZulQueryAndList*>(each->GetData());
      // ALL ATTRIBUTES carries an and list of null tests, and the name hangs on the first of them.
      operand = static_cast<const CZulQueryNullData*>(list->m_Head->GetData())->m_Expression.get();
    }
    columns.push_back(static_cast<const CZulQueryIdentifierData*>(operand->GetData())->m_Column);
  }
  // _Period without START or FINISH is compared by its start column, and DATAID picks the DID
  // column of the value. Columns of the object's own row carry no alias, the others begin with the
  // name and the LID.
  EXPECT_EQ(columns, (std::vector<std::string>{"_Title", "_Time_Range_Start", "_Period" + lid + ".DateFinishValue",
                                               "_Owner" + lid + ".IDValue_DID", "_Period" + lid + ".DateStartValue",
                                               "_Flag" + lid + ".Column_DID"}));
  // The list names types of attribute scope, so _Owner and _Period are not in it.
  EXPECT_EQ(tree.GetAttributeNameList().ToUtf8(), "_Flag");
}

TEST_F(QueryParser, SelectsOnceAndOrdersEachColumnOnceWithItsDirection) {
  const std::string lid = std::to_string(kLID);
  CZulQueryParseTree tree(
      CZulServer::NoServer,
      CZulString("events [select (_count, _COUNT, _title), order by (_count desc, start(_period)), "
                 "order by (finish(_period) desc, _topic asc, finish(_time_range) descending, _period desc)]"));
  CZulQueryParseError error;
  ASSERT_TRUE(tree.Parse(error, m_Names)) << error.GetMessage();
  // _count and _COUNT are one type, and _title, being of the object's own row, adds nothing to the
  // list, so one text is left.
  EXPECT_EQ(tree.GetPlan().GetSelectTexts(), (std::vector<std::string>{"max(_Count" + lid + ".NumberValue)"}));
  EXPECT_EQ(tree.GetSelectTypes().size(), 1);
  const std::vector<std::string> order = tree.GetPlan().GetOrderByTexts();
  // Parses the same tree once more: what the first parse planned must be gone, or the elements
  // would be doubled or refused as duplicates.
  ASSERT_TRUE(tree.Parse(error, m_Names));
  EXPECT_EQ(tree.GetPlan().GetSelectTexts().size(), 1u);
  EXPECT_EQ(tree.GetPlan().GetOrderByTexts(), order) << "a second parse starts afresh";
  const std::string period = "_Period" + lid;
  // The two ORDER BY lists follow each other as one. "_period desc" is one element with both
  // columns, each descending, and does not clash with the earlier START and FINISH of _Period. ASC
  // leaves no word in the text, and a column of the object's own row stands without max().
  EXPECT_EQ(
      tree.GetPlan().GetOrderByTexts(),
      (std::vector<std::string>{"max(_Count" + lid + ".NumberValue) desc", "max(" + period + ".DateStartValue)",
                                "max(" + period + ".DateFinishValue) desc", "max(_Topic" + lid + ".StringValue)",
                                "_Time_Range_Finish desc",
                                "max(" + period + ".DateStartValue) desc, max(" + period + ".DateFinishValue) desc"}));
}

TEST_F(QueryParser, ReportsTheFirstErrorOfTheHighestPriority) {
  // Positions count characters from 0. In "events [_count = 1" the brace is missed at 18, the end
  // of the text. A duplicate in ORDER BY is placed behind the second element: in the first such
  // row that element runs from 31 to 37. Case and direction make no difference there, so "_count,
  // _COUNT desc" is a duplicate as well.
  const struct {
    const char* text;
    const char* error;
  } rows[] = {
      {"tasks [_count = 1]", "2 0 Unrecognized object class begins query"},
      {"  attachments [_count = 1]", "2 2 Unrecognized object class begins query"},
      {"events []", "22 8 Unrecognized type name"},
      {"events [_nothing = 1]", "22 8 Unrecognized type name."},
      {"events [_count = 1", "1 18 Missing final closing brace in query"},
      {"events [_count like _topic]", "1 14 Missing final closing brace in query"},
      {"events [_count between 1 2]", "1 14 Missing final closing brace in query"},
      {"events [not _count in (1)]", "22 8 Unrecognized type name."},
      {"events [_photo = 1]", "24 8 Cannot query for blob values"},
      {"events [select (_photo)]", "24 16 Cannot query for blob values"},
      {"events [_flag = 1]", "23 8 Cannot query for attribute values"},
      {"events [start(_owner) < 1]", "34 14 Expecting DateTimeRange Keyword within START clause"},
      {"events [dataid(_period) = 1]", "33 15 Expecting OID Keyword within DataID(...)"},
      {"events [T<FFFF@1> = 1]", "22 8 Unrecognized decorated type name."},
      {"events [any(T<FFFF@1> = 1)]", "22 12 Unrecognized decorated type name"},
      {"events [not any attributes (_nothing)]", "22 36 Unrecognized type name"},
      {"events [not all keywords (_nothing)]", "22 26 Unrecognized type name"},
      {"events [order by (_count desc, _count)]", "15 37 Duplicate ORDER BY elements are not allowed"},
      {"events [order by (_count, _COUNT desc)]", "15 37 Duplicate ORDER BY elements are not allowed"},
      {"events [order by (_period desc, _period)]", "15 39 Duplicate ORDER BY elements are not allowed"},
      {"events [from (S<1@FFFF>)]", "37 14 Unrecognized decorated server name."},
      {"events [select _count]", "4 14 Missing open parenthesis after SELECT"},
      {"events [order _count]", "12 13 Expecting BY after ORDER"},
      // ANY ATTRIBUTES is also tried as ANY( … ), whose missing parenthesis outranks the unknown name.
      {"events [any attributes (_nothing)]", "4 11 Expecting \"(\" after ANY"},
  };
  for (const auto& [text, expected] : rows) {
    CZulQueryParseTree tree(CZulServer::NoServer, CZulString(text));
    const Parsed parsed = ParseText(tree);
    EXPECT_EQ(parsed.error, expected) << text;
    // A failed parse leaves no root, not even for the conditions read before the error.
    EXPECT_EQ(tree.GetRoot(), nullptr) << text;
  }

  // A literal that the lexer takes and the date reader refuses ends the parse with the reader's error.
  CZulQueryParseTree tree(CZulServer::NoServer, CZulString("events [_due = {ts '1998-11-24\t09:22:16'}]"));
  CZulQueryParseError error;
  // Here the error leaves Parse itself, instead of a return of false with the record filled in;
  // the tree must be without a root in this case too.
  EXPECT_EQ(ErrorOf([&] { tree.Parse(error, m_Names); }), Error::InvalidDateTime);
  EXPECT_EQ(tree.GetRoot(), nullptr);
}

TEST_F(QueryParser, ReadsLongChainsAndRefusesDeepNesting) {
  std::string sum = "events [";
  std::string list = "events [";
  // 30001 operands with alternating operators, and 3001 conditions below. Length is not nesting:
  // neither text may run into the bound on depth or use up the small stack.
  for (int i = 0; i < 30000; ++i) sum += i % 2 == 0 ? "1+" : "1*";
  for (int i = 0; i < 3000; ++i) list += "_count = 1, ";
  sum += "1 = 1]";
  list += "_count in (1, 2, 3)]";
  for (const std::string& text : {sum, list}) {
    OnASmallStack([&] {
      CZulQueryParseTree tree(CZulServer::NoServer, CZulString(text));
      CZulQueryParseError error;
      EXPECT_TRUE(tree.Parse(error, m_Names)) << error.GetMessage();
    });
  }

  const auto nested = [](int depth) {
    std::string text = "events [";
    for (int i = 0; i < depth; ++i) text += i % 2 == 0 ? "any(" : "all(";
    // The parenthesis and the sign add one level each to those of ANY and ALL.
    text += "(-_count) = 1";
    for (int i = 0; i < depth; ++i) text += ")";
    return text + "]";
  };
  EXPECT_EQ(ShapeOf("events [any(all((-_count) = 1))]"), "and(any or(all and([-_count] = 1)))");
  // 198 levels and the two of the inner expression make 200, the deepest that is accepted.
  CZulQueryParseTree deepest(CZulServer::NoServer, CZulString(nested(198)));
  EXPECT_TRUE(ParseText(deepest).ok);
  CZulQueryParseTree tooDeep(CZulServer::NoServer, CZulString(nested(199)));
  // With 199 levels the sign is the 201st. It ends at 806: 8 characters of "events [", 199 times 4
  // for "any(" or "all(", the parenthesis and the sign.
  EXPECT_EQ(ParseText(tooDeep).error, "38 806 Query is nested too deeply");
  std::string parens = "events [";
  for (int i = 0; i < 5000; ++i) parens += "(";
  CZulQueryParseTree manyParens(CZulServer::NoServer, CZulString(parens + "1]"));
  // Refused at the 201st parenthesis, 8 + 201 = 209, so the thousands that follow are not
  // descended into.
  EXPECT_EQ(ParseText(manyParens).error, "38 209 Query is nested too deeply");
}

/// The bound on nesting keeps the deepest query well within the stack of a thread of 1 MB.
TEST_F(QueryParser, TheDeepestQueryIsReadWrittenDumpedAndDroppedOnASmallStack) {
  // Each ANY(, ALL( and "(" is one level; a sign and its parenthesis are two.
  const auto nested = [](int depth, const std::string& open, const std::string& inner, const std::string& close) {
    // Wraps the inner text in the given number of opening and closing parts, which must match each
    // other for the query to parse.
    std::string text = "events [";
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text + "]";
  };
  // "-(" uses two levels each time, so half the number of repeats reaches the same bound.
  for (const std::string& text :
       {nested(kMaxNesting, "any(", "_count = 1", ")"), nested(kMaxNesting, "all(", "_count = 1", ")"),
        nested(kMaxNesting, "(", "_count", ")"), nested(kMaxNesting / 2, "-(", "_count", ")")}) {
    OnASmallStack(
        [&] {
          // Held by pointer so that the tree can be destroyed inside this lambda, on the same
          // small stack on which it is parsed, written and dumped.
          auto tree = std::make_unique<CZulQueryParseTree>(CZulServer::NoServer, CZulString(text));
          CZulQueryParseError error;
          // A failed ASSERT leaves the lambda and not the test, so the other texts are still
          // tried.
          ASSERT_TRUE(tree->Parse(error, m_Names)) << text.substr(0, 20) << ": " << error.GetMessage();
          // The name stands at the innermost level, so finding it shows that the writer went all
          // the way down; the search in the dump below does the same.
          EXPECT_NE(tree->GenerateSQL().find("_Count"), std::string::npos);
          StringDump dump;
          tree->Dump(dump);
          EXPECT_NE(dump.Text().find("(Keyword_Name)"), std::string::npos);
          tree.reset();
        },
        /*stackSize=*/1024 * 1024);
  }
}

// The names of the tables of this process, with real servers.

using QueryNamesOfServers = ServerTest;

TEST_F(QueryNamesOfServers, ResolveOnlyDecoratedNamesWithoutAServer) {
  InClient([] {
    const CZulType count = LocalType("Count", Scope::IntegerType);
    char decorated[64];
    // A decorated name has the DID first and then the LID, both in hexadecimal, which is the
    // reverse of the order in the constructor of CZulType.
    std::snprintf(decorated, sizeof decorated, "events [T<%X@%X> = 1]", count.GetDataID(), count.GetLocationID());
    // A plain name has no server on which to look it up, while a decorated one carries its LID and
    // DID with it.
    for (const auto& [text, ok] : {std::pair{"events [_count = 1]", false}, {decorated, true}}) {
      CZulQueryParseTree tree(CZulServer::NoServer, CZulString(text));
      CZulQueryParseError error;
      EXPECT_EQ(tree.Parse(error), ok) << text << ": " << error.GetMessage();
    }
    char from[64];
    const CZulServer& local = CZulServer::LocalServer;
    // Four numbers of up to eight digits, 26 other characters and the closing zero take 59 bytes
    // at most, so the 64 are enough.
    std::snprintf(from, sizeof from, "events [from (S<%X@%X>, S<%X@%X>)]", local.GetDataID(), local.GetLocationID(),
                  local.GetDataID(), local.GetLocationID());
    // The same server is named twice and the set keeps it once, hence "from 1".
    EXPECT_EQ(ShapeWith(from, ServerNames(local)), "and(from 1)");
  });
}

using RemoteNames = PeerServerTest;

TEST_F(RemoteNames, AreLookedForOnTheQueriedServerAndThenOnTheLocalOne) {
  // This type is made on B alone, and Count further down on A alone, so each name can be found in
  // just one place.
  m_B.InClient([] { LocalType("Remote Count", Scope::IntegerType); });
  // Connects A to B and checks that the server object made there has the LID of B. It is an ASSERT
  // because the rest of the test reaches B by that LID.
  ASSERT_EQ(m_A.InClient(
                [](uint16_t port) {
                  const CZulSystemUserScope systemUser;
                  return CZulTCPIPServer(CZulString("B"), kLoopback, port).GetServerLID();
                },
                m_B.Port()),
            m_B.Lid());
  m_A.InClient(
      [](LID b) {
        LocalType("Count", Scope::IntegerType);
        {
          // Confined to this block, so that the parses below run without the system user scope.
          const CZulSystemUserScope systemUser;
          // Comes before the parses, so that the types of B are loaded on A by the time
          // "_remote_count" is looked up.
          Server(b).LoadRemoteTables(/*force=*/true);
        }
        for (const auto& [text, ok] : {std::pair{"events [_remote_count = 1]", true},
                                       {"events [_count = 1]", true},
                                       {"events [_nothing = 1]", false}}) {
          // The tree is given B as its server. "_count" can therefore parse only by falling back
          // to the local server, and "_nothing" shows that a name unknown to both is still
          // refused.
          CZulQueryParseTree tree(Server(b), CZulString(text));
          CZulQueryParseError error;
          EXPECT_EQ(tree.Parse(error), ok) << text << ": " << error.GetMessage();
        }
      },
      m_B.Lid());
}

}  // namespace
}  // namespace zul::test
