/*
 * Checks the parts that a parsed query is made of: nodes that own their data and siblings, the
 * kinds of data, the error record and the tree that holds them. Most tests hang nodes together by
 * hand and compare the exact text of their dump, tabs and line breaks included, so a change to a
 * label or an indentation shows here. Tokens are taken from a lexer through TokenOf, and
 * destruction is observed through Counted. The tests that need types of a server run on
 * ServerTest; the others need no server.
 */
#include <functional>
#include <string>

#include <zul/foundation/CZulString.h>

#include "query/CZulQueryParseTree.h"
#include "support/ServerTest.h"
#include "support/SmallStack.h"
#include "support/Streams.h"
#include "support/StringDump.h"
#include "support/Test.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using Node = CZulQueryParseNode;

/// Counts how many of its kind have been destroyed.
class Counted final : public CZulQueryNodeData {
 public:
  explicit Counted(int& destroyed) : m_Destroyed(destroyed) {}
  ~Counted() override { ++m_Destroyed; }
  void Dump(CZulDump& dump) const override { dump << "Counted"; }

 private:
  // Refers to a counter of the test, which has to outlive each node that holds this data.
  int& m_Destroyed;
};

// Applies the given member function of the lexer to the start of the text. A scan that fails is
// reported, but the token is returned all the same and the test goes on. The lexer is gone by the
// time the caller uses the token.
CZulQueryToken TokenOf(const char16_t* text, bool (CZulQueryLexer::*scan)(CZulQueryToken&)) {
  CZulQueryLexer lexer{CZulString(text)};
  CZulQueryToken token;
  EXPECT_TRUE((lexer.*scan)(token));
  return token;
}

// Counts without overlap, since each search resumes behind the last match. The part must not be
// empty: an empty one would be found at the same place again and the loop would not end.
size_t Occurrences(const std::string& text, std::string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

TEST(QueryParseTree, KindsWithoutANameOfTheirOwnAreUnrecognized) {
  // Several named kinds, such as Select_Node and DataID_Expr, share the fallback text with bare
  // numbers such as 1000, so a dump does not identify those kinds.
  const struct {
    uint32_t kind;
    const char* name;
  } cases[] = {
      {Node::Invalid_Node, "(Invalid Node)"},
      {Node::Event_Query, "(Event_Query)"},
      {Node::Simple_Expr, "(Simple_Expr)"},
      {Node::OID_Literal, "(OID_Literal)"},
      {Node::Not_Any_Attributes_Expr, "(Unrecognized Parse Node)"},
      {Node::Select_Node, "(Unrecognized Parse Node)"},
      {Node::From_Node, "(Unrecognized Parse Node)"},
      {40, "(Unrecognized Parse Node)"},
      {Node::DataID_Expr, "(Unrecognized Parse Node)"},
      {1000, "(Unrecognized Parse Node)"},
  };
  for (const auto& [kind, name] : cases) EXPECT_STREQ(Node(kind).GetKindName(), name) << kind;
}

TEST(QueryParseTree, ANewSiblingOrDataDestroysWhatHungThereBefore) {
  // Declared outside the block below, because the nodes still write to it when the block ends.
  int destroyed = 0;
  {
    Node head(Node::Expression);
    Node* second = new Node(Node::Expression);
    Node* third = new Node(Node::Expression);
    // The chain is head, second, third, and each node gets one Counted. From here the nodes own
    // what hangs on them, so second and third are not deleted by the test.
    head.SetSibling(second);
    second->SetSibling(third);
    second->SetData(new Counted(destroyed));
    third->SetData(new Counted(destroyed));
    head.SetData(new Counted(destroyed));

    // Replaces the data of head alone: the first Counted goes, and the siblings keep theirs.
    head.SetData(new Counted(destroyed));
    EXPECT_EQ(destroyed, 1);
    // Dropping second takes third with it, and the data of both, so the count goes from 1 to 3.
    head.SetSibling(new Node(Node::Term));
    EXPECT_EQ(destroyed, 3);
    // Destroys the second Counted of head, the fourth in all, and leaves the new sibling in place.
    head.ClearData();
    EXPECT_EQ(destroyed, 4);
    EXPECT_EQ(head.GetData(), nullptr);
    EXPECT_EQ(head.GetSibling()->GetKind(), Node::Term);
  }
  // Head had no data left and the Term node never had any, so the end of the block adds nothing. A
  // higher count would mean that something was destroyed twice.
  EXPECT_EQ(destroyed, 4);
}

TEST(QueryParseTree, NodesAndSiblingsDumpNested) {
  EXPECT_EQ(Dumped(Node(Node::Invalid_Node)), "\n\t[(Invalid Node):\n\t[No Data]\n\t[No Siblings]\n\t]\n");

  Node first(Node::Event_Query);
  // A sibling stands beside its node in the tree but is dumped inside it, one tab deeper.
  first.SetSibling(new Node(Node::Term));
  EXPECT_EQ(Dumped(first),
            "\n\t[(Event_Query):\n\t[No Data]\n\t[Right Sibling:"
            "\n\t\t[(Term):\n\t\t[No Data]\n\t\t[No Siblings]\n\t\t]\n"
            "\t]\n\t]\n");
}

TEST(QueryParseTree, DataDumpTheirOperandsOrSayTheyAreEmpty) {
  CZulQueryValueData value;
  value.m_Token = TokenOf(u"12", &CZulQueryLexer::ScanNumber);
  EXPECT_EQ(Dumped(value), "\n\t[Value Data: \n\t\t{Numeric Literal:12}\n\t]\n");

  CZulQueryRelationalData relational;
  // The left operand is left unset on purpose; the dump says Empty in its place and goes on with
  // the operator and the right operand.
  relational.m_Operator = TokenOf(u">=", &CZulQueryLexer::MatchRelationalOperator);
  relational.m_Right = std::make_unique<Node>(Node::Numeric_Literal);
  EXPECT_EQ(Dumped(relational),
            "\n\t[Relational Expression Data:\n\t[Left: Empty]\n"
            "\t[Operator: \n\t\t{Relational Operator:>=}\n\t]\n"
            "\t[Right: \n\t\t[(Numeric_Literal):\n\t\t[No Data]\n\t\t[No Siblings]\n\t\t]\n\t]\n"
            "\t]\n");

  CZulQueryNullData null;
  null.m_NotNull = true;
  EXPECT_EQ(Dumped(null), "\n\t[NULL Expression Data:\n\t[Expression: Empty]\n\t[Not Null: True]\n\t]\n");

  CZulQueryPatternData pattern;
  // Without an expression the dump ends after "Expression: Empty" and leaves the pattern out,
  // although it is set. Once there is an expression, both are written.
  pattern.m_Pattern = TokenOf(u"'a%'", &CZulQueryLexer::ScanPattern);
  EXPECT_EQ(Dumped(pattern), "\n\t[Pattern Data:\n\t[Expression: Empty]\n\t]\n");
  pattern.m_Expression = std::make_unique<Node>(Node::Keyword_Name);
  EXPECT_EQ(Dumped(pattern),
            "\n\t[Pattern Data:\n"
            "\t[Expression: \n\t\t[(Keyword_Name):\n\t\t[No Data]\n\t\t[No Siblings]\n\t\t]\n\t]\n"
            "\t[Pattern: \n\t\t{Pattern:'a%'}\n\t]\n"
            "\t]\n");

  CZulQueryIdentifierData identifier;
  identifier.m_Name = TokenOf(u"Title", &CZulQueryLexer::ScanIdentifier);
  // The dump writes the column under the label Alias.
  identifier.m_Column = "t.Title";
  EXPECT_EQ(Dumped(identifier),
            "\n\t[Identifier Data:\n\t[Identifier: \n\t\t{Identifier:Title}\n\t]\n"
            "\t[Alias:      CZulString:  Data: t.Title]\n\t]\n");

  CZulQueryOrList list;
  EXPECT_EQ(Dumped(list), "\n\t[List is Empty]\n\n");
  CZulQueryParenData paren;
  EXPECT_EQ(Dumped(paren), "\n\t[Parenthesized Data: Empty]\n\n");
  CZulQueryServerSetData servers;
  // Server 3 is inserted before server 1 and dumped after it, so the set orders by LID. By DID, 7
  // would come before 9 and server 3 would be first.
  servers.m_Servers.insert(CZulServer(3, 7, Scope::ODBCServer));
  servers.m_Servers.insert(CZulServer(1, 9, Scope::ODBCServer));
  EXPECT_EQ(Dumped(servers), "\n\t[Server Set: \n\t\tServer LID:1\n\t\tServer LID:3\n\t]\n");
}

TEST(QueryParseTree, SumsAndProductsDumpTheirRightOperandsNested) {
  // The right operand of a sum is a Simple_Expr node whose data are again those of a simple
  // expression, which is how a chain of sums grows to the right. This one has a term and no
  // operator, so its dump has no operator line and ends with an empty right side.
  auto rest = std::make_unique<CZulQuerySimpleExprData>();
  rest->m_Term = std::make_unique<Node>(Node::Numeric_Literal);
  CZulQuerySimpleExprData sum;
  sum.m_Term = std::make_unique<Node>(Node::Numeric_Literal);
  sum.m_Operator = TokenOf(u"+", &CZulQueryLexer::MatchPlus);
  sum.m_Right = std::make_unique<Node>(Node::Simple_Expr);
  // SetData takes a bare pointer and the node owns it from then on, hence release() and not get().
  sum.m_Right->SetData(rest.release());
  EXPECT_EQ(Dumped(sum),
            "\n\t[Simple Expression Data: \n"
            "\t[Term: \n\t\t[(Numeric_Literal):\n\t\t[No Data]\n\t\t[No Siblings]\n\t\t]\n\t]\n"
            "\t[Term Operator: \n\t\t{Plus:+}\n\t]\n"
            "\t[Simple Expression: \n\t\t[(Simple_Expr):\n\t\t[Data:"
            "\n\t\t\t[Simple Expression Data: \n"
            "\t\t\t[Term: \n\t\t\t\t[(Numeric_Literal):\n\t\t\t\t[No Data]\n\t\t\t\t[No Siblings]\n\t\t\t\t]\n\t\t\t]\n"
            "\t\t\t[Simple Expression: Empty]\n"
            "\t\t\t]\n"
            "\t\t]\n\t\t[No Siblings]\n\t\t]\n"
            "\t]\n"
            "\t]\n");

  CZulQueryTermData product;
  // The factor stays unset here, and the operator is still dumped.
  product.m_Operator = TokenOf(u"*", &CZulQueryLexer::MatchStar);
  product.m_Right = std::make_unique<Node>(Node::Factor);
  EXPECT_EQ(Dumped(product),
            "\n\t[Term Data:\n\t[Factor: Empty]\n"
            "\t[Factor Operator: \n\t\t{Star:*}\n\t]\n"
            "\t[Term: \n\t\t[(Factor):\n\t\t[No Data]\n\t\t[No Siblings]\n\t\t]\n\t]\n"
            "\t]\n");
}

TEST(QueryParseTree, LongChainsAreDumpedAndDestroyedWithoutRecursion) {
  // With a call for each link, a dump or a destructor would stand 30000 calls deep on the small
  // stack.
  constexpr int kLength = 30000;
  OnASmallStack([] {
    auto head = std::make_unique<Node>(Node::Expression);
    Node* last = head.get();
    for (int i = 1; i < kLength; ++i) {
      last->SetSibling(new Node(Node::Expression));
      // Keeping the end at hand makes each step append directly, without walking the chain from
      // its head.
      last = last->GetSibling();
    }
    const std::string siblings = Dumped(*head);
    // 30000 nodes have 29999 links between them and one end.
    EXPECT_EQ(Occurrences(siblings, "[Right Sibling:"), size_t{kLength - 1});
    EXPECT_EQ(Occurrences(siblings, "[No Siblings]"), 1u);
    // Destroyed here, and not at the end of the function, so that the whole chain is taken down on
    // the small stack. The sum and the product are reset below for the same reason.
    head.reset();

    auto sum = std::make_unique<CZulQuerySimpleExprData>();
    auto product = std::make_unique<CZulQueryTermData>();
    CZulQuerySimpleExprData* sumEnd = sum.get();
    CZulQueryTermData* productEnd = product.get();
    for (int i = 1; i < kLength; ++i) {
      auto nextSum = std::make_unique<CZulQuerySimpleExprData>();
      auto nextProduct = std::make_unique<CZulQueryTermData>();
      // Taken before release(), which leaves the unique_ptr empty, so that the loop can go on from
      // the new end.
      CZulQuerySimpleExprData* nextSumEnd = nextSum.get();
      CZulQueryTermData* nextProductEnd = nextProduct.get();
      // In these chains a link is a node and its data together: the data own the node on their
      // right, and that node owns the next data.
      sumEnd->m_Right = std::make_unique<Node>(Node::Simple_Expr);
      sumEnd->m_Right->SetData(nextSum.release());
      productEnd->m_Right = std::make_unique<Node>(Node::Term);
      productEnd->m_Right->SetData(nextProduct.release());
      sumEnd = nextSumEnd;
      productEnd = nextProductEnd;
    }
    const std::string sums = Dumped(*sum);
    EXPECT_EQ(Occurrences(sums, "[Simple Expression Data: "), size_t{kLength});
    EXPECT_EQ(Occurrences(sums, "[Simple Expression: Empty]"), 1u);
    EXPECT_EQ(Occurrences(Dumped(*product), "[Term Data:"), size_t{kLength});
    sum.reset();
    product.reset();
  });
}

TEST(QueryParseTree, TheFirstErrorOfTheHighestPriorityWins) {
  // A later error replaces an earlier one only if its priority is strictly higher: 35 replaces 25,
  // but a second 100 does not replace the first. In the last row nothing is recorded, because 0 is
  // not above the 0 of an empty record.
  const struct {
    int32_t firstPriority, secondPriority;
    bool replaced;
  } cases[] = {{100, 10, false}, {100, 100, false}, {25, 35, true}, {0, 0, false}};
  for (const auto& [firstPriority, secondPriority, replaced] : cases) {
    CZulQueryParseError error;
    error.SetError(ParseCode::MissingClosingBrace, firstPriority, 4, "first");
    error.SetError(ParseCode::UnknownClass, secondPriority, 9, "second");
    // False for the row of zeros and for the row that is replaced. With both flags false, the
    // values expected below are those of an empty record.
    const bool first = firstPriority > 0 && !replaced;
    SCOPED_TRACE(std::to_string(firstPriority) + " then " + std::to_string(secondPriority));
    EXPECT_EQ(error.GetCode(), replaced ? 2 : first ? 1 : 0);
    EXPECT_EQ(error.GetPosition(), replaced ? 9 : first ? 4 : 0);
    EXPECT_STREQ(error.GetMessage(), replaced ? "second" : first ? "first" : "");
    EXPECT_EQ(error.GetPriority(), replaced ? secondPriority : first ? firstPriority : 0);
  }
}

TEST(QueryParseTree, AnErrorRecordCutsLongMessagesBetweenCharactersAndDumps) {
  CZulQueryParseError error;
  // The record keeps at most 127 bytes of a message, so 200 letters are cut to 127.
  error.SetError(ParseCode::MissingExpression, 30, 7, std::string(200, 'x').c_str());
  EXPECT_EQ(std::string(error.GetMessage()), std::string(127, 'x'));
  EXPECT_EQ(Dumped(error),
            "[Query Parse Error:     " + std::string(127, 'x') + "\n At character position: 7\n With priority: 30 ]\n");

  std::string accents;
  for (int i = 0; i < 100; ++i) accents += "é";
  // Each "é" takes two bytes in UTF-8, so byte 127 would be the first half of the 64th. The cut
  // falls before it and leaves 63 whole characters, 126 bytes. The priority of 40 is needed to
  // replace the error of priority 30.
  error.SetError(ParseCode::MissingOpenParenthesis, 40, 8, accents.c_str());
  EXPECT_EQ(std::string(error.GetMessage()), accents.substr(0, 126));

  error.Clear();
  EXPECT_EQ(error.GetPriority(), 0);
  EXPECT_STREQ(error.GetMessage(), "");
  // Priority 1 would lose against the 40 recorded before; it gets in because Clear has set the
  // priority back to 0.
  error.SetError(ParseCode::MissingCloseParenthesis, 1, 0, "Expected (");
  EXPECT_EQ(Dumped(error), "[Query Parse Error:     Expected (\n At character position: 0\n With priority: 1 ]\n");
}

TEST(QueryParseTree, AliasesCompareWithoutRegardToCase) {
  const CaselessLess less;
  // Neither is less than the other, so an ordered container using this comparison takes the two
  // spellings as one key.
  EXPECT_FALSE(less("_Room1", "_ROOM1"));
  EXPECT_FALSE(less("_ROOM1", "_Room1"));
  EXPECT_TRUE(less("_room1", "_ROOM11"));
  EXPECT_TRUE(less("a", "B"));
  // In ASCII the underscore lies between the upper and the lower case letters. It comes before "Z"
  // only if letters are compared in lower case, so this line fixes which case is used.
  EXPECT_TRUE(less("_", "Z"));
}

TEST(QueryParseTree, AnUnparsedTreeDumpsItsTextAndNoServer) {
  // Parse is not called on this tree, so it has its text but no root, and the lists read below are
  // empty.
  const CZulQueryParseTree tree(CZulServer::NoServer, CZulString(u"events"));
  EXPECT_EQ(Dumped(tree),
            "Query Parse Tree:\n  Server [ NoServer ]\n  Query  [ CZulString:  Data: events]\n  Empty Tree\n");
  EXPECT_EQ(tree.GetAttributeNameList(), CZulString());
  EXPECT_TRUE(tree.GetAttributeList().empty());
  EXPECT_TRUE(tree.GetSelectTypes().empty());
}

TEST(QueryParseTree, AParsedTreeDumpsItsRoot) {
  CZulQueryParseTree tree(CZulServer::NoServer, CZulString(u"events"));
  CZulQueryParseError error;
  // A query without brackets has no conditions, so its root carries a kind but no data.
  ASSERT_TRUE(tree.Parse(error));
  EXPECT_EQ(Dumped(tree),
            "Query Parse Tree:\n  Server [ NoServer ]\n  Query  [ CZulString:  Data: events]\n"
            "  Tree   [ \n\t[(Event_Query):\n\t[No Data]\n\t[No Siblings]\n\t]\n]\n");
}

using TypesOfAQuery = ServerTest;

TEST_F(TypesOfAQuery, AttributesAreListedOnceInIdentifierOrder) {
  InClient([] {
    const CZulType flag = LocalType("Flag", Scope::AttributeType);
    const CZulType mark = LocalType("Mark", Scope::AttributeType);
    // Mark is named first and twice, yet it is listed once and after Flag, so the list follows
    // neither the order nor the number of mentions in the text.
    CZulQueryParseTree tree(CZulServer::LocalServer, CZulString(u"events [any attributes (_Mark, _Flag, _Mark)]"));
    CZulQueryParseError error;
    ASSERT_TRUE(tree.Parse(error)) << error.GetMessage();
    EXPECT_EQ(tree.GetAttributeNameList().ToUtf8(), "_Flag, _Mark");
    const CZulOIDListT<CZulType> types = tree.GetAttributeList();
    ASSERT_EQ(types.size(), 2);
    EXPECT_TRUE(types[0] == flag && types[1] == mark);

    // Sends the list through a stream and reads it back; the count, the types and their order must
    // all survive.
    const CZulTypeReferenceList received = Received<CZulTypeReferenceList>(Streamed(CZulTypeReferenceList(types)));
    ASSERT_EQ(received.size(), 2);
    EXPECT_TRUE(received[0] == flag && received[1] == mark);
  });
}

TEST(QueryParseTree, TypeReferencesTravelAsCountAndIdentifiers) {
  CZulOIDListT<CZulType> types;
  types.push_back(CZulType(1, 0x1005, Scope::StringType));
  types.push_back(CZulType(2, 7, Scope::IntegerType));
  // Numbers take four bytes, the lowest first. The count 2 comes first, then LID, DID and scope of
  // each type: 1, 0x1005 (05 10 00 00) and 3, then 2, 7 and 6, which makes 28 bytes.
  EXPECT_EQ(Streamed(CZulTypeReferenceList(types)),
            "02 00 00 00 01 00 00 00 05 10 00 00 03 00 00 00 02 00 00 00 07 00 00 00 06 00 00 00");
  // An empty list still sends its count.
  EXPECT_EQ(Streamed(CZulTypeReferenceList()), "00 00 00 00");
}

}  // namespace
}  // namespace zul::test
