/*
 * Builds query parse trees, by hand or from query text, and compares the SQL they write with
 * expected strings, byte for byte, so blanks and line breaks count too. Small builders make single
 * nodes with their data and link them into sums, sibling chains and lists, on which GenerateSQL is
 * then called. The first group of tests works on such trees alone. The second runs on a fixture
 * that registers four servers, writes types straight into ZULTypes and restarts the server, then
 * works inside InClient. There a QueryPlan hands out the aliases and collects selects, joins and
 * order texts, which the tree turns into one statement.
 */
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/CZulType.h>

#include "commands/server/SettingCommands.h"
#include "foundation/Text.h"
#include "query/CZulQueryParseTree.h"
#include "query/QueryNames.h"
#include "query/QueryPlan.h"
#include "query/QuerySQL.h"
#include "support/ServerTest.h"
#include "support/SmallStack.h"
#include "types/CZulTypeTable.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using Node = CZulQueryParseNode;
using enum CZulQueryParseNode::Kind;

// A second copy of the column list, held against kQueryObjectColumns in a test of its own. The
// same text is expected after "group by", because a grouped statement may select a plain column
// only if it is grouped as well. The uneven blanks before the line breaks belong to the expected
// text.
constexpr std::string_view kColumns =
    "\n        OID_Type, OID_LID, OID_DID, Owner_DID, ACL, LastModifierLID,   \n"
    "        LastModifierDID, ZULObjects.xTimestamp, ConflictTime, _Last_Name, _First_Name, \n"
    "        _Middle_Name, _Time_Range_Start, _Time_Range_Finish, _Company,    \n"
    "        _Email, _Work_Phone, _Home_Phone, _Home_City,                     \n"
    "        _Home_Country, _Home_State, _Home_Zip, _Work_City,                 \n"
    "        _Work_Country, _Work_State, _Work_Zip, _Due_Date, _Title,          \n"
    "        _Completion, _Priority, _Event_Type";

// Kind and text are set independently, so a test can pair a kind with a text that does not fit it.
CZulQueryToken Token(uint32_t kind, std::u16string text) {
  CZulQueryToken token;
  token.SetKind(kind);
  token.SetText(std::move(text));
  return token;
}

// The callers pass data fresh from new and nothing here deletes it, so each data object belongs to
// one node and must not be given to a second. Without data the node has only its kind, which is
// how the "missing data" case is made.
CZulQueryNodePtr Make(uint32_t kind, CZulQueryNodeData* data = nullptr) {
  auto node = std::make_unique<Node>(kind);
  node->SetData(data);
  return node;
}

// The text is taken as a finished SQL column, with no type or alias set, so both "_Priority" and
// "_Room1.StringValue" will do.
CZulQueryNodePtr Column(std::string column) {
  auto* data = new CZulQueryIdentifierData;
  data->m_Column = std::move(column);
  return Make(Keyword_Name, data);
}

CZulQueryNodePtr Number(std::u16string text) {
  auto* data = new CZulQueryValueData;
  data->m_Token = Token(CZulQueryToken::NumericLiteral, std::move(text));
  return Make(Numeric_Literal, data);
}

// The node stays a String_Literal whatever the token's kind, so differences between the results
// come from the token alone.
CZulQueryNodePtr Literal(uint32_t tokenKind, std::u16string text) {
  auto* data = new CZulQueryValueData;
  data->m_Token = Token(tokenKind, std::move(text));
  return Make(String_Literal, data);
}

// The right side may be null; then only the left side is written, in parentheses and without the
// operator.
CZulQueryNodePtr Compare(CZulQueryNodePtr left, std::u16string op, CZulQueryNodePtr right, bool negated = false) {
  auto* data = new CZulQueryRelationalData;
  data->m_Left = std::move(left);
  data->m_Operator = Token(CZulQueryToken::RelationalOperator, std::move(op));
  data->m_Right = std::move(right);
  data->m_Negated = negated;
  return Make(Relational_Expr, data);
}

// Serves as a condition on a value and also as a test for a keyword: after a left outer join
// Column_DID is null where no value row matched, so "is not null" means that the object has a
// value of that type.
CZulQueryNodePtr Present(std::string column) {
  auto* data = new CZulQueryNullData;
  data->m_Expression = Column(std::move(column));
  data->m_NotNull = true;
  return Make(Null_Expr, data);
}

/// The nodes as a chain of siblings, in order.
CZulQueryNodePtr Chain(std::vector<CZulQueryNodePtr> nodes) {
  // Built from the back: for a, b, c the node c becomes the head first, then b with c as its
  // sibling, then a with b. An empty vector gives a null head.
  CZulQueryNodePtr head;
  // The chain so far is released into the node before the node itself becomes the head, so each
  // node holds the rest of the chain and the head holds the whole.
  for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
    (*node)->SetSibling(head.release());
    head = std::move(*node);
  }
  return head;
}

// The list type must be one that suits the kind, but it does not settle the joining word:
// Not_All_Attributes_Expr is built with CZulQueryOrList below and still writes "and".
template <class List = CZulQueryAndList>
CZulQueryNodePtr Listed(uint32_t kind, std::vector<CZulQueryNodePtr> nodes) {
  auto* list = new List;
  list->m_Head = Chain(std::move(nodes));
  return Make(kind, list);
}

/// "a + b": a term of one factor, and the rest of the sum.
CZulQueryNodePtr Sum(CZulQueryNodePtr factor, std::u16string op = {}, CZulQueryNodePtr rest = nullptr) {
  // Sums nest to the right: the rest is a whole Simple_Expr of its own and is written without
  // parentheses. Without a rest, operator and right side stay unset and only the factor is
  // written.
  auto* term = new CZulQueryTermData;
  term->m_Factor = std::move(factor);
  auto* sum = new CZulQuerySimpleExprData;
  sum->m_Term = Make(Term, term);
  if (rest) {
    sum->m_Operator = Token(op == u"+" ? CZulQueryToken::Plus : CZulQueryToken::Minus, std::move(op));
    sum->m_Right = std::move(rest);
  }
  return Make(Simple_Expr, sum);
}

// An initializer list only lets its elements be copied, which a unique_ptr forbids, so the nodes
// are moved in one by one. The comma fold keeps the order of the arguments.
std::vector<CZulQueryNodePtr> Nodes(auto... nodes) {
  std::vector<CZulQueryNodePtr> list;
  (list.push_back(std::move(nodes)), ...);
  return list;
}

TEST(QuerySQL, NodesWriteTheirConstructs) {
  const auto in = [](bool negated) {
    auto* data = new CZulQueryInData;
    data->m_Expression = Column("_Priority");
    auto* list = new CZulQueryNodeList;
    // The select node between the numbers writes an empty text. The list has to drop it together
    // with its comma, giving "(1, 2)" and not "(1, , 2)".
    list->m_Head = Chain(Nodes(Number(u"1"), Make(Select_Node), Number(u"2")));
    data->m_List = Make(Simple_Expr_List, list);
    data->m_Negated = negated;
    return Make(List_Expr, data);
  };
  const auto between = [](bool negated) {
    auto* data = new CZulQueryRangeData;
    data->m_Expression = Column("_Completion");
    data->m_Lower = Number(u"10");
    data->m_Upper = Number(u"90");
    data->m_Negated = negated;
    return Make(Range_Expr, data);
  };
  const auto like = [](bool negated) {
    auto* data = new CZulQueryPatternData;
    data->m_Expression = Column("_Title");
    // The pattern token carries its own quotes, with the inner one already doubled, and is
    // expected in the SQL unchanged.
    data->m_Pattern = Token(CZulQueryToken::Pattern, u"'%it''s%'");
    data->m_Negated = negated;
    return Make(Pattern_Expr, data);
  };
  const auto null = [](bool notNull) {
    auto* data = new CZulQueryNullData;
    data->m_Expression = Column("_Title");
    data->m_NotNull = notNull;
    return Make(Null_Expr, data);
  };
  const auto minus = [] {
    auto* data = new CZulQueryUnaryData;
    data->m_Operator = Token(CZulQueryToken::Minus, u"-");
    data->m_Primary = Number(u"5");
    return Make(Unary, data);
  };
  // Negation is spelled differently here than in a comparison: " not(" without a blank before the
  // parenthesis, against " not (" there.
  const auto parenthesised = [](bool negated) {
    auto* data = new CZulQueryParenData;
    data->m_Inner = Sum(Column("_Priority"), u"+", Sum(Number(u"1")));
    data->m_Negated = negated;
    return Make(Paren_Simple_Expr, data);
  };
  // The product is one term whose m_Right is a further term, while the 2 is the rest of the
  // surrounding difference. The tree thus holds the precedence and no parentheses are written.
  const auto product = [] {
    auto* rest = new CZulQueryTermData;
    rest->m_Factor = Number(u"3");
    auto* term = new CZulQueryTermData;
    term->m_Factor = Column("_Priority");
    term->m_Operator = Token(CZulQueryToken::Star, u"*");
    term->m_Right = Make(Term, rest);
    auto* sum = new CZulQuerySimpleExprData;
    sum->m_Term = Make(Term, term);
    sum->m_Operator = Token(CZulQueryToken::Minus, u"-");
    sum->m_Right = Sum(Number(u"2"));
    return Make(Simple_Expr, sum);
  };
  // Each case holds a function, so its tree is built only when the loop reaches it. Clauses,
  // missing data and empty pass-through nodes write nothing, which lets a list skip them;
  // Invalid_Node and unknown kinds write a visible marker instead.
  const struct {
    const char* name;
    std::function<CZulQueryNodePtr()> node;
    std::string_view sql;
  } kCases[] = {
      {"comparison", [] { return Compare(Column("_Priority"), u">=", Number(u"2")); }, "(_Priority >= 2)"},
      {"negated comparison", [] { return Compare(Column("_Priority"), u"!=", Number(u"2"), true); },
       " not (_Priority != 2)"},
      {"comparison without its right", [] { return Compare(Column("_Priority"), u"=", nullptr); }, "(_Priority)"},
      {"in, empty texts skipped", [&] { return in(false); }, "(_Priority in (1, 2))"},
      {"not in", [&] { return in(true); }, "(_Priority not in (1, 2))"},
      {"between", [&] { return between(false); }, "(_Completion between 10 and 90)"},
      {"not between", [&] { return between(true); }, "(_Completion not between 10 and 90)"},
      {"like", [&] { return like(false); }, "(_Title like '%it''s%')"},
      {"not like", [&] { return like(true); }, "(_Title not like '%it''s%')"},
      {"is null", [&] { return null(false); }, "(_Title is null)"},
      {"is not null", [&] { return null(true); }, "(_Title is not null)"},
      {"sign", minus, "-5"},
      {"parenthesis", [&] { return parenthesised(false); }, "(_Priority + 1)"},
      {"negated parenthesis", [&] { return parenthesised(true); }, " not(_Priority + 1)"},
      {"product in a difference", product, "_Priority * 3 - 2"},
      {"the quote of 'it''s'", [] { return Literal(CZulQueryToken::StringLiteral, u"'it''s'"); }, "'it''s'"},
      {"pass-through kinds", [] { return Make(Primary, new CZulQueryValueData); }, ""},
      {"missing data", [] { return Make(Relational_Expr); }, ""},
      {"scratch node", [] { return Make(Invalid_Node); }, "(Invalid Node)"},
      {"select clause", [] { return Make(Select_Node); }, ""},
      {"order-by clause", [] { return Make(Order_By_Node); }, ""},
      {"element of a select", [] { return Make(Select_Element, new CZulQueryNullData); }, "(Unrecognized Parse Node)"},
      {"unused kind", [] { return Make(40); }, "(Unrecognized Parse Node)"},
  };
  // The argument is the indent of continued lines. Zero is enough, as none of these cases breaks a
  // line.
  for (const auto& [name, node, sql] : kCases) EXPECT_EQ(node()->GenerateSQL(0), sql) << name;
}

TEST(QuerySQL, NoTokenEndsALiteralOrAddsAnOperator) {
  using enum CZulQueryToken::Kind;
  // A text that is already well formed for its kind passes unchanged; otherwise the whole text is
  // quoted and each quote in it doubled. For example 'x'' has no closing quote of its own, since
  // the last two count as one escaped quote, so its outer quote is content too and the result is
  // '''x'''''. A number such as "1 or 1" becomes a string, and so does an Identifier token.
  const struct {
    uint32_t kind;
    std::u16string text;
    std::string_view sql;
  } kCases[] = {
      {StringLiteral, u"''", "''"},
      {StringLiteral, u"'a '' b'''", "'a '' b'''"},
      {StringLiteral, u"'x' or '1'='1'", "'''x'' or ''1''=''1'''"},
      {StringLiteral, u"'x''", "'''x'''''"},
      {StringLiteral, u"x", "'x'"},
      {StringLiteral, u"'", "''''"},
      {StringLiteral, u"'Bü''ro'", "'Bü''ro'"},
      {NumericLiteral, u"12.5", "12.5"},
      {NumericLiteral, u"12.", "12."},
      {NumericLiteral, u"1 or 1", "'1 or 1'"},
      {TimestampLiteral, u"{ts'2026-01-04 23:00:00.000'}", "{ts'2026-01-04 23:00:00.000'}"},
      {DateLiteral, u"{ts'2026-01-04 23:00:00.000'}", "{ts'2026-01-04 23:00:00.000'}"},
      {TimeLiteral, u"{t'08:30:00'}", "{t'08:30:00'}"},
      {TimestampLiteral, u"{ts'2026'}) or (1 = 1'}", "'{ts''2026''}) or (1 = 1''}'"},
      {OIDLiteral, u"{oid '1@2@3'}", "{oid '1@2@3'}"},
      {Identifier, u"_Priority", "'_Priority'"},
  };
  for (const auto& [kind, text, sql] : kCases) {
    EXPECT_EQ(Literal(kind, text)->GenerateSQL(0), sql) << ToUtf8(text);
  }
  // The operator is written only if its text is a known relation. Here a marker takes its place,
  // and the text itself does not reach the statement.
  EXPECT_EQ(Compare(Column("_Priority"), u"= 1 or 1 =", Number(u"1"))->GenerateSQL(0),
            "(_Priority (Invalid Operator) 1)");
  // The kind says Minus, but the text is not a sign, so nothing is written for the operator and
  // only the operand 5 remains.
  auto* sign = new CZulQueryUnaryData;
  sign->m_Operator = Token(Minus, u"1 or ");
  sign->m_Primary = Number(u"5");
  EXPECT_EQ(Make(Unary, sign)->GenerateSQL(0), "5");
}

/// The where clause of a query on events with these conditions, or none.
std::string Where(std::vector<CZulQueryNodePtr> conditions) {
  // Writes the where clause alone, without select or joins, so conditions may use aliases such as
  // _Room1 that no plan knows. With no conditions the root gets no list at all, like a query that
  // is just its class word.
  CZulQueryParseTree tree;
  tree.SetObjectTypeScope(static_cast<int32_t>(Scope::Event));
  tree.SetRoot(conditions.empty() ? Make(Event_Query) : Listed(Event_Query, std::move(conditions)));
  return tree.GetRoot()->GenerateSQL(0);
}

TEST(QuerySQL, ConditionsAreCombinedIndentedAndNegated) {
  const auto top = [](auto... conditions) { return Where(Nodes(std::move(conditions)...)); };
  EXPECT_EQ(Where({}), "\nwhere ZULObjects.OID_Type = 16") << "the class word alone";
  // Clause nodes write nothing, so the class condition must stand without a dangling "and".
  EXPECT_EQ(top(Make(Select_Node), Make(Order_By_Node)), "\nwhere ZULObjects.OID_Type = 16") << "nothing but clauses";
  // A single condition follows the class condition directly, without parentheses around the list.
  EXPECT_EQ(top(Compare(Column("_Priority"), u"=", Number(u"1"))),
            "\nwhere ZULObjects.OID_Type = 16 and\n      (_Priority = 1)");
  // Two conditions get a parenthesis around them. The first then starts at column 7, after six
  // blanks and the "(", and the continued line is indented by 7 to stand under it.
  EXPECT_EQ(top(Compare(Column("_Priority"), u"=", Number(u"1")), Make(Select_Node),
                Compare(Column("_Completion"), u"<", Number(u"50"))),
            "\nwhere ZULObjects.OID_Type = 16 and\n      ((_Priority = 1) and \n       (_Completion < 50))");

  // Each column becomes an "is not null" condition; the kind given decides between "and" and "or"
  // and whether "not" goes in front.
  const auto names = [](uint32_t kind, auto... columns) {
    return Listed<CZulQueryOrList>(kind, Nodes(Present(columns)...));
  };
  // One name needs no parentheses besides its own, and the indent of 8 does not show as there is
  // no second line.
  EXPECT_EQ(names(Not_Any_Keywords_Expr, "_Room1.Column_DID")->GenerateSQL(8), "not (_Room1.Column_DID is not null)");
  // "not (a or b)" holds only for objects that have none of the names.
  EXPECT_EQ(top(names(Not_Any_Keywords_Expr, "_Room1.Column_DID", "_Hall1.Column_DID")),
            "\nwhere ZULObjects.OID_Type = 16 and\n      not ((_Room1.Column_DID is not null) or \n"
            "        (_Hall1.Column_DID is not null))");
  // "not (a and b)" already holds when one of the names is missing, so the joining word must
  // differ from the case above.
  EXPECT_EQ(top(names(Not_All_Attributes_Expr, "_Room1.Column_DID", "_Company")),
            "\nwhere ZULObjects.OID_Type = 16 and\n      not ((_Room1.Column_DID is not null) and \n"
            "        (_Company is not null))");
  for (const uint32_t all : {All_Attributes_Expr, All_Keywords_Expr}) {
    EXPECT_EQ(names(all, "_Room1.Column_DID", "_Company")->GenerateSQL(3),
              "((_Room1.Column_DID is not null) and \n   (_Company is not null))");
  }
  for (const uint32_t any : {ANY_Expr, Any_Attributes_Expr, Any_Keywords_Expr}) {
    EXPECT_EQ(names(any, "_Room1.Column_DID", "_Company")->GenerateSQL(3),
              "((_Room1.Column_DID is not null) or \n   (_Company is not null))");
  }

  // ANY(_Priority = 1, ALL(_Completion < 50, _Title is not null)) beside a second condition.
  auto inner = Listed(ALL_Expr, Nodes(Compare(Column("_Completion"), u"<", Number(u"50")), Present("_Title")));
  auto any =
      Listed<CZulQueryOrList>(ANY_Expr, Nodes(Compare(Column("_Priority"), u"=", Number(u"1")), std::move(inner)));
  // Each level of nesting adds one blank to the continued lines: 7 for the query's own list, 8
  // inside ANY, 9 inside ALL. Conditions of one list therefore stand under each other.
  EXPECT_EQ(top(std::move(any), Present("_Room1.StringValue")),
            "\nwhere ZULObjects.OID_Type = 16 and\n      (((_Priority = 1) or \n"
            "        ((_Completion < 50) and \n         (_Title is not null))) and \n"
            "       (_Room1.StringValue is not null))");
}

TEST(QuerySQL, CombiningSkipsEmptyNodesAndWritesNothingForNone) {
  const CZulQueryNodePtr empty = Chain(Nodes(Make(Select_Node), Make(Order_By_Node)));
  // With nothing to combine, the negation must vanish as well; a lone "not" or "not ()" would not
  // be valid SQL.
  EXPECT_EQ(CombineSiblingSQL(empty.get(), " or ", 4, /*negated=*/true), "");
  EXPECT_EQ(CombineSiblingSQL(nullptr, " or ", 4, /*negated=*/false), "");
  // Only one of the two nodes writes a text, so it is treated like a single condition: no
  // separator and no further parentheses.
  const CZulQueryNodePtr one = Chain(Nodes(Make(Select_Node), Present("_Title")));
  EXPECT_EQ(CombineSiblingSQL(one.get(), " or ", 4, /*negated=*/true), "not (_Title is not null)");
}

TEST(QuerySQL, LongChainsAreWrittenWithoutDeepCalls) {
  // Must stay even. Each new factor goes to the front of the sum but to the end of the expected
  // text, so the two agree only because the signs read the same both ways: n runs from 1 to 29999,
  // and the sequence begins and ends with "+".
  constexpr int kLength = 30000;
  CZulQueryNodePtr sum = Sum(Number(u"1"));
  std::string expected = "1";
  for (int n = 1; n < kLength; ++n) {
    sum = Sum(Number(u"1"), n % 2 ? u"+" : u"-", std::move(sum));
    expected += n % 2 ? " + 1" : " - 1";
  }
  std::vector<CZulQueryNodePtr> conditions;
  std::string where = "(";
  for (int n = 0; n < kLength; ++n) {
    conditions.push_back(Present("_Title"));
    where += n ? " or \n (_Title is not null)" : "(_Title is not null)";
  }
  const CZulQueryNodePtr any = Listed<CZulQueryOrList>(ANY_Expr, std::move(conditions));
  // Strings and trees live outside the small stack. Only the writing runs on it, where one nested
  // call for each of the 30000 links could overflow; the comparison and the freeing of the trees
  // happen on the usual stack.
  std::string sumSQL, anySQL;
  OnASmallStack([&] {
    sumSQL = sum->GenerateSQL(0);
    anySQL = any->GenerateSQL(1);
  });
  // Compared as a bool with a short excerpt, since EXPECT_EQ would print both texts on failure:
  // about 120,000 characters for the sum and 780,000 for the conditions.
  EXPECT_TRUE(sumSQL == expected) << sumSQL.substr(0, 80);
  EXPECT_TRUE(anySQL == where + ")") << anySQL.substr(0, 80);
}

TEST(QuerySQL, TheObjectColumnsAndTheValueColumnsAreTheRowsOwn) {
  EXPECT_EQ(kQueryObjectColumns, kColumns);
  using enum Scope;
  // The names start with a dot so that they can be put right behind an alias: "_Room1" and
  // ".StringValue" give "_Room1.StringValue". An empty result means that the scope has no value
  // column to compare. For an OID or a range it is one column only, though selecting such a type
  // takes several.
  const struct {
    Scope kind;
    std::string_view column;
  } kCases[] = {
      {StringType, ".StringValue"},
      {URLType, ".StringValue"},
      {PhoneType, ".StringValue"},
      {EMailType, ".StringValue"},
      {OIDType, ".IDValue_DID"},
      {DateTimeType, ".DateValue"},
      {DateType, ".DateValue"},
      {TimeType, ".DateValue"},
      {IntegerType, ".NumberValue"},
      {BooleanType, ".NumberValue"},
      {DateTimeRangeType, ".DateStartValue"},
      {FloatType, ".FloatValue"},
      {CurrencyType, ".MoneyValue"},
      {AttributeType, ""},
      {MemoryBlobType, ""},
      {FileBlobType, ""},
      {TimeBlockType, ""},
      {Event, ""},
  };
  for (const auto& [kind, column] : kCases) EXPECT_EQ(ValueColumnOf(kind), column) << static_cast<int>(kind);
}

// With a real server: types come from its table.

constexpr LID kLocal = 1;

/// The servers 2, 5, 7 and 12, off line, and types of the local server and of 2 and 12 beside the predefined ones.
class QueryTypes : public ServerTest {
 protected:
  void SetUp() override {
    InClient([] {
      // A named object, so that it lasts until the end of the lambda and covers the whole loop.
      const AsAdministrator administrator;
      for (const auto& [name, lid] : {std::pair{"Two", 2}, {"Five", 5}, {"Seven", 7}, {"Twelve", 12}}) {
        // The port is derived from the LID, 40002 for server 2 up to 40012 for server 12, so that
        // no two servers share an address.
        const CZulTCPIPServer server(name, "far.example", static_cast<uint16_t>(40000 + lid));
        CZulServerSetOffLineCmd(server, true).SendLocal();
        // The LIDs are set by hand because the rows of kTypes and the expected SQL name them as
        // fixed numbers.
        server.SetServerLID(static_cast<LID>(lid));
      }
    });
    // One insert for the whole table: after the names come six zeros, for Native through
    // ConflictFree. Being neither native nor predefined, these types need a join, and that join
    // also names their Column_LID.
    std::string rows;
    for (const auto& [scope, lid, did, internalName] : kTypes) {
      rows += (rows.empty() ? "" : ", ") + std::string("(") + std::to_string(static_cast<int>(scope)) + ", " +
              std::to_string(lid) + ", " + std::to_string(did) + ", 37, '" + internalName + "', '" + internalName +
              "', 0, 0, 0, 0, 0, 0, '2026-01-01 00:00:00.000')";
    }
    Query(
        "insert into ZULTypes (OID_Type, OID_LID, OID_DID, Owner_DID, Name, InternalName, Native, Private, "
        "Internal, Predefined, Local, ConflictFree, xTimestamp) values " +
        rows);
    // The rows went in by plain SQL, past the server's own type table, so the server has to start
    // again to read them.
    RestartServer();
  }

  struct Row {
    Scope scope;
    LID lid;
    DID did;
    const char* internalName;  // written into SQL as it stands
  };
  // The names are picked to collide or to be unfit as plain words. "_Room1" of server 12 and
  // "_Room11" of server 2 both give "_Room112" once the LID is appended; "_Desk" of 12 and
  // "_DESK1" of 2 differ only in case. Others hold a quote, a blank or a non-ASCII letter, or
  // reach the length limit. "_Company" of server 12 has the name of a native type without being
  // one.
  static constexpr Row kTypes[] = {
      {Scope::StringType, 12, 901, "_Room1"},
      {Scope::StringType, 2, 902, "_Room11"},
      {Scope::StringType, kLocal, 903, "_Room''s"},
      {Scope::StringType, kLocal, 904, "_Big Room"},
      {Scope::StringType, kLocal, 905, "_Büro"},
      {Scope::StringType, kLocal, 906, "_Sixty_three_bytes_long_name_of_a_type_and_a_few_more_to_fill_x"},
      {Scope::StringType, kLocal, 907, "_Sixty_two_bytes_long_name_of_a_type_and_a_few_more_to_fill_xy"},
      {Scope::IntegerType, 12, 908, "_Desk"},
      {Scope::IntegerType, 2, 909, "_DESK1"},
      {Scope::DateTimeRangeType, kLocal, 910, "_Stay"},
      {Scope::OIDType, kLocal, 911, "_Host"},
      {Scope::AttributeType, kLocal, 912, "_Urgent"},
      {Scope::StringType, kLocal, 913, "_Room"},
      {Scope::StringType, 12, 914, "_Company"},
      {Scope::StringType, 12, 6, "_Firm"},
  };
};

CZulType TypeOf(LID lid, DID did) { return CZulTypeTable::FindByOID(lid, did); }
CZulType Builtin(const char* internalName) { return CZulType::FindType(internalName, CZulServer::LocalServer); }

/// The identifier that a name production makes of the type, with its join.
CZulQueryIdentifierData Identifier(QueryPlan& plan, const CZulType& type) {
  // A native type is a column of ZULObjects and needs no alias. For another type the plan gives
  // the alias, and the value column is appended; an attribute has none, so its column is the bare
  // alias. The plan remembers the alias, so the identifier is valid only with the plan it was made
  // from.
  CZulQueryIdentifierData identifier;
  identifier.m_Type = type;
  if (const std::string_view native = NativeColumnOf(type); !native.empty()) {
    identifier.m_Column = native;
    identifier.m_NativeColumn = native;
  } else {
    identifier.m_Alias = plan.AliasOf(QueryType::Of(type));
    identifier.m_Column = identifier.m_Alias + std::string(ValueColumnOf(type.GetScope()));
  }
  return identifier;
}

TEST_F(QueryTypes, AliasesArePlainWordsThatNoOtherTypeOfTheQueryHas) {
  InClient([] {
    // One plan for all the cases, as an alias depends on those already given. The order of the
    // table therefore matters: the first type to ask for "_Room112" gets it and the next one must
    // give way.
    QueryPlan plan;
    // The usual alias is the internal name with the LID, or the name alone for a predefined type.
    // If that is taken, regardless of case, or is no plain word or longer than 63 bytes, it
    // becomes "t", LID, "_" and DID, as in t2_902. The name of 62 bytes still fits with its "1",
    // the one of 63 does not. The last two cases ask again and must get the same alias.
    const struct {
      CZulType type;
      const char* alias;
    } kCases[] = {
        {TypeOf(12, 901), "_Room112"},
        {TypeOf(2, 902), "t2_902"},
        {TypeOf(kLocal, 903), "t1_903"},
        {TypeOf(kLocal, 904), "t1_904"},
        {TypeOf(kLocal, 905), "t1_905"},
        {TypeOf(kLocal, 906), "t1_906"},
        {TypeOf(kLocal, 907), "_Sixty_two_bytes_long_name_of_a_type_and_a_few_more_to_fill_xy1"},
        {TypeOf(12, 908), "_Desk12"},
        {TypeOf(2, 909), "t2_909"},
        {TypeOf(kLocal, 913), "_Room1"},
        {Builtin("_Description"), "_Description"},
        {TypeOf(12, 901), "_Room112"},
        {TypeOf(2, 902), "t2_902"},
    };
    for (const auto& [type, alias] : kCases) {
      ASSERT_FALSE(type.IsNull()) << alias;
      EXPECT_EQ(plan.AliasOf(QueryType::Of(type)), alias);
    }
  });
}

TEST_F(QueryTypes, ANativeColumnIsFoundByTheDIDOfANativeType) {
  InClient([] {
    QueryPlan plan;
    // Native columns are selected as they are, since the statement groups by them; joined values
    // are wrapped in max() to give one value for each group. An OID takes three columns and a
    // range two, even the native _Time_Range. An empty select text means that the type has nothing
    // to select.
    const struct {
      CZulType type;
      std::string_view column;
      std::string_view select;
    } kCases[] = {
        {Builtin("_Time_Range"), "_Time_Range", "_Time_Range_Start, _Time_Range_Finish"},
        {Builtin("_Company"), "_Company", "_Company"},
        {Builtin("_Priority"), "_Priority", "_Priority"},
        {Builtin("_Description"), "", "max(_Description.StringValue)"},
        {Builtin("_Reminder"), "", "max(_Reminder.DateValue)"},
        {Builtin("_Attending"), "",
         "max(_Attending.IDValue_Type), max(_Attending.IDValue_LID), max(_Attending.IDValue_DID)"},
        {TypeOf(12, 914), "", "max(_Company12.StringValue)"},
        {TypeOf(12, 6), "", "max(_Firm12.StringValue)"},
        {TypeOf(kLocal, 910), "", "max(_Stay1.DateStartValue), max(_Stay1.DateFinishValue)"},
        {TypeOf(kLocal, 911), "", "max(_Host1.IDValue_Type), max(_Host1.IDValue_LID), max(_Host1.IDValue_DID)"},
        {TypeOf(12, 908), "", "max(_Desk12.NumberValue)"},
        {TypeOf(kLocal, 912), "", ""},
        {Builtin("_Graphic"), "", ""},
    };
    for (const auto& [type, column, select] : kCases) {
      // Stops at a type that was not found, before it is used to make an alias.
      ASSERT_FALSE(type.IsNull()) << select;
      EXPECT_EQ(NativeColumnOf(type), column) << select;
      EXPECT_EQ(Identifier(plan, type).GetSelectText(), select);
    }
  });
}

TEST_F(QueryTypes, TheStatementSelectsJoinsOnceFiltersGroupsAndOrders) {
  InClient([] {
    CZulQueryParseTree tree;
    // A reference to the tree's own plan; the selects and joins added to it here are what
    // tree.GenerateSQL() writes below.
    QueryPlan& plan = tree.Plan();
    const CZulQueryIdentifierData room = Identifier(plan, TypeOf(kLocal, 913));
    const CZulQueryIdentifierData stay = Identifier(plan, TypeOf(kLocal, 910));
    const CZulQueryIdentifierData description = Identifier(plan, Builtin("_Description"));
    // SELECT(Room, Stay, room, Company)
    for (const CZulQueryIdentifierData* selected : {&room, &stay, &room}) {
      // Room comes twice in the loop, but its text and its join must appear once in the statement.
      plan.AddSelect(*selected);
      plan.AddOptionalJoin(QueryType::Of(selected->m_Type));
    }
    // A native column is already among the object columns, so this adds neither a select text nor
    // a join.
    plan.AddSelect(Identifier(plan, Builtin("_Company")));
    plan.AddOptionalJoin(QueryType::Of(Builtin("_Company")));
    // Room = 'it''s', ORDER BY(Description DESC, START(Stay) DESC)
    plan.AddRequiredJoin(QueryType::Of(room.m_Type));
    // Room and Stay already have an optional join and keep it as a left outer join. Only
    // Description is new, so it alone appears as a plain join.
    plan.AddRequiredJoin(QueryType::Of(description.m_Type));
    plan.AddRequiredJoin(QueryType::Of(stay.m_Type));
    // The order texts use max() as well, because the value columns are not grouped. For a range,
    // "desc" stands behind both of its columns.
    plan.AddOrderByText("max(_Description.StringValue) desc");
    plan.AddOrderByText("max(_Stay1.DateStartValue) desc, max(_Stay1.DateFinishValue) desc");
    tree.SetObjectTypeScope(static_cast<int32_t>(Scope::Event));
    tree.SetRoot(Listed(
        Event_Query, Nodes(Compare(Column(room.m_Column), u"=", Literal(CZulQueryToken::StringLiteral, u"'it''s'")))));

    EXPECT_EQ(plan.GetSelectTexts(),
              (std::vector<std::string>{"max(_Room1.StringValue)",
                                        "max(_Stay1.DateStartValue), max(_Stay1.DateFinishValue)"}));
    EXPECT_EQ(tree.GetSelectTypes().size(), 2);
    // The text begins with a comma because the caller puts "select" and the object columns in
    // front of it. The join of the predefined _Description checks Column_DID alone, the others
    // Column_LID too.
    EXPECT_EQ(tree.GenerateSQL(),
              ", \n        max(_Room1.StringValue), \n        max(_Stay1.DateStartValue), max(_Stay1.DateFinishValue) "
              " \nfrom ZULObjects "
              "\nleft outer join ZULValues _Room1\non (_Room1.Record_LID = ZULObjects.OID_LID and \n    "
              "_Room1.Record_DID = ZULObjects.OID_DID and \n    _Room1.Column_LID = 1 and \n    "
              "_Room1.Column_DID = 913)  "
              "\nleft outer join ZULValues _Stay1\non (_Stay1.Record_LID = ZULObjects.OID_LID and \n    "
              "_Stay1.Record_DID = ZULObjects.OID_DID and \n    _Stay1.Column_LID = 1 and \n    "
              "_Stay1.Column_DID = 910)  "
              "\njoin ZULValues _Description\non (_Description.Record_LID = ZULObjects.OID_LID and \n    "
              "_Description.Record_DID = ZULObjects.OID_DID and \n    _Description.Column_DID = 9)  "
              "\nwhere ZULObjects.OID_Type = 16 and\n      (_Room1.StringValue = 'it''s')"
              "\ngroup by" +
                  std::string(kColumns) +
                  "\norder by\n        max(_Description.StringValue) desc,\n"
                  "        max(_Stay1.DateStartValue) desc, max(_Stay1.DateFinishValue) desc");
  });
}

TEST_F(QueryTypes, ABareQueryIsTheObjectsOfItsClass) {
  InClient([] {
    CZulQueryParseTree tree;
    tree.SetObjectTypeScope(static_cast<int32_t>(Scope::Contact));
    tree.SetRoot(Make(Contact_Query));
    // With no selected values there is no leading comma, and with no types there are no joins.
    EXPECT_EQ(tree.GenerateSQL(),
              " \nfrom ZULObjects \nwhere ZULObjects.OID_Type = 15\ngroup by" + std::string(kColumns));
  });
}

/// A join of the values of a type that is not predefined, as the statement writes it.
std::string Joined(const char* join, const char* alias, const char* lid, const char* did) {
  // Not usable for predefined types, whose joins have no Column_LID line. The two blanks at the
  // end are part of the expected text.
  const std::string a = alias;
  return std::string("\n") + join + " ZULValues " + a + "\non (" + a + ".Record_LID = ZULObjects.OID_LID and \n    " +
         a + ".Record_DID = ZULObjects.OID_DID and \n    " + a + ".Column_LID = " + lid + " and \n    " + a +
         ".Column_DID = " + did + ")  ";
}

TEST_F(QueryTypes, ParsedQueriesBecomeTheirStatementsWhichTheEngineRuns) {
  const std::vector<std::string> statements = InClient([] {
    std::vector<std::string> whole;
    // The grouping is the same for each case, so only the text before and after it is listed.
    // Names are found regardless of case, hence _room and _ROOM select one column. T<385@C> gives
    // DID and LID in hexadecimal: 385 is 901 and C is 12. In that last case the joins follow the
    // order of the aliases, _Room112, t1_904, t2_902, while the conditions keep the order of the
    // query.
    const struct {
      const char* text;
      std::string beforeGrouping;
      std::string order;
    } kCases[] = {
        {"events", " \nfrom ZULObjects \nwhere ZULObjects.OID_Type = 16", ""},
        {"events [_room = 'it''s', _priority > 2]",
         " \nfrom ZULObjects " + Joined("join", "_Room1", "1", "913") +
             "\nwhere ZULObjects.OID_Type = 16 and\n      ((_Room1.StringValue = 'it''s') and \n"
             "       (_Priority > 2))",
         ""},
        {"contacts [not any keywords (_room, _urgent)]",
         " \nfrom ZULObjects " + Joined("left outer join", "_Room1", "1", "913") +
             Joined("left outer join", "_Urgent1", "1", "912") +
             "\nwhere ZULObjects.OID_Type = 15 and\n      not ((_Room1.Column_DID is not null) or \n"
             "        (_Urgent1.Column_DID is not null))",
         ""},
        {"events [select (_room, _ROOM, _title), order by (_room desc), all keywords (_urgent)]",
         ", \n        max(_Room1.StringValue)  \nfrom ZULObjects " + Joined("left outer join", "_Room1", "1", "913") +
             Joined("join", "_Urgent1", "1", "912") +
             "\nwhere ZULObjects.OID_Type = 16 and\n      (_Urgent1.Column_DID is not null)",
         "\norder by\n        max(_Room1.StringValue) desc"},
        {"events [T<385@C> = 'a', T<386@2> = 'b', T<388@1> like 'x%']",
         " \nfrom ZULObjects " + Joined("join", "_Room112", "12", "901") + Joined("join", "t1_904", "1", "904") +
             Joined("join", "t2_902", "2", "902") +
             "\nwhere ZULObjects.OID_Type = 16 and\n      ((_Room112.StringValue = 'a') and \n"
             "       (t2_902.StringValue = 'b') and \n       (t1_904.StringValue like 'x%'))",
         ""},
    };
    for (const auto& [text, beforeGrouping, order] : kCases) {
      CZulQueryParseTree tree(CZulServer::LocalServer, CZulString(text));
      CZulQueryParseError error;
      // A text that fails to parse is reported and skipped, so the remaining ones are still
      // checked.
      if (!tree.Parse(error)) {
        ADD_FAILURE() << text << ": " << error.GetMessage();
        continue;
      }
      const std::string sql = tree.GenerateSQL();
      EXPECT_EQ(sql, beforeGrouping + "\ngroup by" + std::string(kColumns) + order) << text;
      // Completed to a full statement, so that it can be run after the client's work is done.
      whole.push_back("select" + std::string(kQueryObjectColumns) + sql);
    }
    return whole;
  });
  // Also catches a skipped text, which would leave fewer statements than cases.
  ASSERT_EQ(statements.size(), 5);
  // The test stores no events or contacts, so no rows are expected; what counts is that the engine
  // takes the joins, the grouping and the order as written.
  for (const std::string& statement : statements) EXPECT_EQ(Query(statement), Rows{}) << statement;
}

TEST_F(QueryTypes, TimesAreWrittenAsTheEscapesOfTheirInstantsInGMT) {
  InClient([] {
    // Tokyo is nine hours ahead of GMT all year, so a missing conversion shows in the result.
    // tzset makes the C library take up the new value.
    setenv("TZ", "Asia/Tokyo", /*overwrite=*/1);
    tzset();
    CZulQueryParseTree tree(CZulServer::LocalServer,
                            CZulString("events [_reminder between {d '2026-01-05'} and {ts '2026-01-05 08:00:00'}]"));
    CZulQueryParseError error;
    ASSERT_TRUE(tree.Parse(error)) << error.GetMessage();
    // A date alone counts as local midnight: January 5, 00:00 in Tokyo is January 4, 15:00 GMT,
    // and 08:00 becomes 23:00 on the day before.
    EXPECT_EQ(tree.GenerateSQL(),
              " \nfrom ZULObjects \njoin ZULValues _Reminder\non (_Reminder.Record_LID = ZULObjects.OID_LID and \n    "
              "_Reminder.Record_DID = ZULObjects.OID_DID and \n    _Reminder.Column_DID = 25)  "
              "\nwhere ZULObjects.OID_Type = 16 and\n      (_Reminder.DateValue between {ts'2026-01-04 15:00:00.000'} "
              "and {ts'2026-01-04 23:00:00.000'})\ngroup by" +
                  std::string(kColumns));
  });
}

TEST_F(QueryTypes, FromNamesItsServersByLID) {
  InClient([] {
    const auto from = [](std::set<CZulServer> servers) {
      CZulQueryServerSetData data;
      data.m_Servers = std::move(servers);
      return data.GenerateSQL(7);
    };
    const CZulServer five = CZulServer::FindServer(5);
    const CZulServer seven = CZulServer::FindServer(7);
    // Without this check a server that was not found would turn up as NoServer, and the cases
    // below would fail for a misleading reason.
    ASSERT_FALSE(five == CZulServer::NoServer || seven == CZulServer::NoServer);
    EXPECT_EQ(from({five}), "ZULObjects.OID_LID = 5");
    // The LIDs come out in ascending order, whatever the order in which the servers were given.
    EXPECT_EQ(from({seven, five}), "ZULObjects.OID_LID in (5, 7)");
    // NoServer is left out of the list, yet its presence in the set still leads to the "in" form
    // rather than "= 7".
    EXPECT_EQ(from({CZulServer::NoServer, seven}), "ZULObjects.OID_LID in (7)");
    // If no server remains, the whole condition is empty, as "in ()" would not be valid SQL.
    EXPECT_EQ(from({CZulServer::NoServer}), "");
    EXPECT_EQ(from({}), "");
  });
}

}  // namespace
}  // namespace zul::test
