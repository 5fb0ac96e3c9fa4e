/*
 * Runs the query lexer's scans over short texts and checks the token and the position after each.
 * A scan is a member function that fills a token and returns whether it matched, so tables can
 * name it by pointer and one loop can call them. Successive scans on one lexer continue from its
 * position: a match moves it past the token, a failure leaves it alone. Date and time literals
 * differ from the rest, since their token text is rewritten in Greenwich time and a bad value
 * raises an error.
 */
#include <string>
#include <string_view>

#include <zul/foundation/CZulString.h>
#include <zul/values/CZulDateTime.h>

#include "query/CZulQueryLexer.h"
#include "support/StringDump.h"
#include "support/Test.h"

namespace zul::test {
namespace {

using namespace std::literals;
using Token = CZulQueryToken;
using Scan = bool (CZulQueryLexer::*)(CZulQueryToken&);

// Also the kind of a token that no scan has filled, so a failed scan on a fresh token must still
// show it.
constexpr uint32_t kNoMatch = Token::InvalidToken;

// One row of a table. The text is a view with a length and can hold a NUL, but a view made from a
// plain literal ends at the first one, so those rows carry the sv suffix.
struct Case {
  std::u16string_view text;
  Scan scan;
  /// kNoMatch when the scan must fail.
  uint32_t kind;
  // Used only for a match: the token as it stands in the source, without the white space before
  // it.
  const char16_t* tokenText = u"";
  int32_t from = 0;
};

/// Runs each case and checks the token and where the position ends: past the token, or where it began.
void Check(const Case& c) {
  CZulQueryLexer lexer{CZulString(c.text)};
  lexer.SetPosition(c.from);
  Token token;
  const bool matched = (lexer.*c.scan)(token);
  const std::u16string text(c.text);
  SCOPED_TRACE(CZulString(text).ToUtf8());
  ASSERT_EQ(matched, c.kind != kNoMatch);
  EXPECT_EQ(token.GetKind(), c.kind);
  if (!matched) {
    EXPECT_EQ(lexer.GetPosition(), c.from);
    return;
  }
  EXPECT_EQ(token.GetText(), c.tokenText);
  // The start is the position before the white space, which is counted separately.
  EXPECT_EQ(token.GetStart(), static_cast<uint32_t>(c.from));
  // Finds the token in the source to work out the numbers. In " \t Events(" from 0 it lies at 3,
  // so the white space is 3 and the position ends at 3 + 6 = 9. The first occurrence from that
  // point has to be the token itself.
  const size_t at = text.find(c.tokenText, static_cast<size_t>(c.from));
  EXPECT_EQ(token.GetLeadingWhiteSpace(), at - static_cast<size_t>(c.from));
  EXPECT_EQ(lexer.GetPosition(), static_cast<int32_t>(at + std::u16string_view(c.tokenText).size()));
}

// A letter or digit after the keyword spoils the match, while an underscore or bracket ends it:
// "events_x" gives "events" and "events2" nothing. The two words of "distribution lists" need
// white space between them, be it a tab or three spaces, and the token keeps it.
TEST(QueryLexer, KeywordsIgnoreCaseAndEndAtTheFirstCharacterThatIsNoLetterOrDigit) {
  const Case cases[] = {
      {u"EVENTS", &CZulQueryLexer::MatchEvents, Token::Events, u"EVENTS"},
      {u" \t Events(", &CZulQueryLexer::MatchEvents, Token::Events, u"Events"},
      {u"eventsx", &CZulQueryLexer::MatchEvents, kNoMatch},
      {u"events2", &CZulQueryLexer::MatchEvents, kNoMatch},
      {u"events_x", &CZulQueryLexer::MatchEvents, Token::Events, u"events"},
      {u"event", &CZulQueryLexer::MatchEvents, kNoMatch},
      {u"x start_date", &CZulQueryLexer::MatchStart, Token::Start, u"start", 1},
      {u"Projects", &CZulQueryLexer::MatchProjects, Token::Project, u"Projects"},
      {u"LocationID(x)", &CZulQueryLexer::MatchLocationID, Token::LocationID, u"LocationID"},
      {u"distribution   lists", &CZulQueryLexer::MatchDistributionLists, Token::DistributionLists,
       u"distribution   lists"},
      {u" Distribution\tLists)", &CZulQueryLexer::MatchDistributionLists, Token::DistributionLists,
       u"Distribution\tLists"},
      {u"distributionlists", &CZulQueryLexer::MatchDistributionLists, kNoMatch},
      {u"distribution_lists", &CZulQueryLexer::MatchDistributionLists, kNoMatch},
      {u"distribution listsx", &CZulQueryLexer::MatchDistributionLists, kNoMatch},
      {u"descending", &CZulQueryLexer::MatchDescending, Token::DescendingToken, u"descending"},
      {u"DESC,", &CZulQueryLexer::MatchDescending, Token::DescendingToken, u"DESC"},
      {u"descend", &CZulQueryLexer::MatchDescending, kNoMatch},
      {u"asc)", &CZulQueryLexer::MatchAscending, Token::AscendingToken, u"asc"},
      {u"Ascending", &CZulQueryLexer::MatchAscending, Token::AscendingToken, u"Ascending"},
      {u"in(", &CZulQueryLexer::MatchIn, Token::In, u"in"},
      {u"", &CZulQueryLexer::MatchIn, kNoMatch},
      {u"   ", &CZulQueryLexer::MatchIs, kNoMatch},
  };
  for (const Case& c : cases) Check(c);
}

// An operator of two characters is preferred to its first one, so ">=" is one token. "<>" and "=>"
// are no operators here: they give "<" and "=" and leave the position at 1, before the ">". "!"
// needs a "=" after it.
TEST(QueryLexer, PunctuationAndOperatorsNeedNoWordBoundary) {
  const Case cases[] = {
      {u"a>=b", &CZulQueryLexer::MatchRelationalOperator, Token::RelationalOperator, u">=", 1},
      {u"a <=b", &CZulQueryLexer::MatchRelationalOperator, Token::RelationalOperator, u"<=", 1},
      {u"!=", &CZulQueryLexer::MatchRelationalOperator, Token::RelationalOperator, u"!="},
      {u"<>", &CZulQueryLexer::MatchRelationalOperator, Token::RelationalOperator, u"<"},
      {u"=>", &CZulQueryLexer::MatchRelationalOperator, Token::RelationalOperator, u"="},
      {u"!", &CZulQueryLexer::MatchRelationalOperator, kNoMatch},
      {u"(events", &CZulQueryLexer::MatchOpenParen, Token::OpenParen, u"("},
      {u" )", &CZulQueryLexer::MatchCloseParen, Token::CloseParen, u")"},
      {u"[x", &CZulQueryLexer::MatchOpenBrace, Token::OpenBrace, u"["},
      {u"]", &CZulQueryLexer::MatchCloseBrace, Token::CloseBrace, u"]"},
      {u"+1", &CZulQueryLexer::MatchPlus, Token::Plus, u"+"},
      {u"-1", &CZulQueryLexer::MatchMinus, Token::Minus, u"-"},
      {u"*", &CZulQueryLexer::MatchStar, Token::Star, u"*"},
      {u"/", &CZulQueryLexer::MatchSlash, Token::Slash, u"/"},
      {u",,", &CZulQueryLexer::MatchComma, Token::Comma, u","},
  };
  for (const Case& c : cases) Check(c);
}

// Quotes stay in the token. A doubled quote belongs to the string, so "'it''" has no closing quote
// left and fails. A NUL before the closing quote makes the scan fail; one after it does not.
TEST(QueryLexer, LiteralsAndNamesKeepTheirTextAsWritten) {
  // Numbers and names are not cut down to the part that fits: "12e3" is not 12, and "a..b" is not
  // "a". An underscore does end a number, so "12_" gives "12". ScanIdentifier also takes "events",
  // so the kind depends on which scan is called. In decorated names the hexadecimal letters must
  // be capitals, and 100000000 fails because it needs 33 bits.
  const Case cases[] = {
      {u"'it''s'", &CZulQueryLexer::ScanString, Token::StringLiteral, u"'it''s'"},
      {u" '' x", &CZulQueryLexer::ScanString, Token::StringLiteral, u"''"},
      {u"'a' 'b'", &CZulQueryLexer::ScanString, Token::StringLiteral, u"'a'"},
      {u"'abc", &CZulQueryLexer::ScanString, kNoMatch},
      {u"'it''", &CZulQueryLexer::ScanString, kNoMatch},
      {u"abc'", &CZulQueryLexer::ScanString, kNoMatch},
      {u"'a'\0"sv, &CZulQueryLexer::ScanString, Token::StringLiteral, u"'a'"},
      {u"'a\0b'"sv, &CZulQueryLexer::ScanString, kNoMatch},
      {u"'it''\0'"sv, &CZulQueryLexer::ScanString, kNoMatch},
      {u"'%\0'"sv, &CZulQueryLexer::ScanPattern, kNoMatch},
      {u"'%b_'", &CZulQueryLexer::ScanPattern, Token::Pattern, u"'%b_'"},
      {u"12.5", &CZulQueryLexer::ScanNumber, Token::NumericLiteral, u"12.5"},
      {u"12.)", &CZulQueryLexer::ScanNumber, Token::NumericLiteral, u"12."},
      {u"12_", &CZulQueryLexer::ScanNumber, Token::NumericLiteral, u"12"},
      {u"12e3", &CZulQueryLexer::ScanNumber, kNoMatch},
      {u"12.5x", &CZulQueryLexer::ScanNumber, kNoMatch},
      {u".5", &CZulQueryLexer::ScanNumber, kNoMatch},
      {u"-5", &CZulQueryLexer::ScanNumber, kNoMatch},
      {u"a.b.c", &CZulQueryLexer::ScanIdentifier, Token::Identifier, u"a.b.c"},
      {u"_Room1 = 2", &CZulQueryLexer::ScanIdentifier, Token::Identifier, u"_Room1"},
      {u"Größe>1", &CZulQueryLexer::ScanIdentifier, Token::Identifier, u"Größe"},
      {u"events", &CZulQueryLexer::ScanIdentifier, Token::Identifier, u"events"},
      {u"a..b", &CZulQueryLexer::ScanIdentifier, kNoMatch},
      {u"a.", &CZulQueryLexer::ScanIdentifier, kNoMatch},
      {u"a.1", &CZulQueryLexer::ScanIdentifier, kNoMatch},
      {u"1a", &CZulQueryLexer::ScanIdentifier, kNoMatch},
      {u"{oid '1@2@3'}", &CZulQueryLexer::ScanOIDLiteral, Token::OIDLiteral, u"{oid '1@2@3'}"},
      {u"{oid'10@20@30' }", &CZulQueryLexer::ScanOIDLiteral, Token::OIDLiteral, u"{oid'10@20@30' }"},
      {u"{oid '1@2'}", &CZulQueryLexer::ScanOIDLiteral, kNoMatch},
      {u"{OID '1@2@3'}", &CZulQueryLexer::ScanOIDLiteral, kNoMatch},
      {u"T<1A@3>", &CZulQueryLexer::ScanDecoratedTypeName, Token::DecoratedTypeName, u"T<1A@3>"},
      {u" T < 1A @ 3 >,", &CZulQueryLexer::ScanDecoratedTypeName, Token::DecoratedTypeName, u"T < 1A @ 3 >"},
      {u"T<1a@3>", &CZulQueryLexer::ScanDecoratedTypeName, kNoMatch},
      {u"t<1A@3>", &CZulQueryLexer::ScanDecoratedTypeName, kNoMatch},
      {u"T<1A@>", &CZulQueryLexer::ScanDecoratedTypeName, kNoMatch},
      {u"T<100000000@3>", &CZulQueryLexer::ScanDecoratedTypeName, kNoMatch},
      {u"S<1A@3>", &CZulQueryLexer::ScanDecoratedTypeName, kNoMatch},
      {u"S<FF@0>", &CZulQueryLexer::ScanDecoratedServerName, Token::DecoratedServerName, u"S<FF@0>"},
  };
  for (const Case& c : cases) Check(c);
}

// The second scan goes on where the first ended, after "T<1A@3>", and skips the space. FFFFFFFF is
// the largest 32-bit value and must come back whole.
TEST(QueryLexer, DecoratedNamesReadTheDIDFirstInHexadecimal) {
  CZulQueryLexer lexer{CZulString(u"T<1A@3> S< FFFFFFFF @ 0 >")};
  Token token;
  ASSERT_TRUE(lexer.ScanDecoratedTypeName(token));
  EXPECT_EQ(token.GetDID(), 0x1Au);
  EXPECT_EQ(token.GetLID(), 3u);
  ASSERT_TRUE(lexer.ScanDecoratedServerName(token));
  EXPECT_EQ(token.GetDID(), 0xFFFFFFFFu);
  EXPECT_EQ(token.GetLID(), 0u);
}

// Each row has the wrong shape for its scan, for instance a capital prefix, a two-digit year or a
// fraction that is not three digits long. That is a plain failure to match, not an error.
TEST(QueryLexer, DateAndTimeShapesAreCountedExactly) {
  const Case cases[] = {
      {u"{D '1998-11-24'}", &CZulQueryLexer::ScanDate, kNoMatch},
      {u"{d '98-11-24'}", &CZulQueryLexer::ScanDate, kNoMatch},
      {u"{d '1998-11-24'", &CZulQueryLexer::ScanDate, kNoMatch},
      {u"{t '9:22:16'}", &CZulQueryLexer::ScanTime, kNoMatch},
      {u"{ts '1998-11-24 09:22:16'}", &CZulQueryLexer::ScanTime, kNoMatch},
      {u"{ts '1998-11-24 09:22:16.12'}", &CZulQueryLexer::ScanTimestamp, kNoMatch},
      {u"{ts '1998-11-24 09:22:16.1234'}", &CZulQueryLexer::ScanTimestamp, kNoMatch},
      {u"{TS '1998-11-24 09:22:16'}", &CZulQueryLexer::ScanTimestamp, kNoMatch},
  };
  for (const Case& c : cases) Check(c);
}

/// In Tokyo, nine hours east of Greenwich all year.
TEST(QueryLexer, DateLiteralsStandForTheInstantAtWhichTheDayBeginsHere) {
  // The zone is set in a child, so the tests that follow in this process keep theirs.
  InChild({{"TZ", "Asia/Tokyo"}}, [] {
    CZulDateTime::SetCurrentTimezone();
    // Check does not fit here, because the token's text is the converted one and is not found in
    // the source. Nine hours are taken off: midnight on the 24th becomes 15:00 on the 23rd. A time
    // has no day to borrow from, so 03:00:00 wraps to 18:00:00. The fraction .123 comes out as
    // .000.
    const struct {
      const char16_t* text;
      Scan scan;
      uint32_t kind;
      const char16_t* gmt;
    } cases[] = {
        {u"{d '1998-11-24'}", &CZulQueryLexer::ScanDate, Token::DateLiteral, u"{ts'1998-11-23 15:00:00.000'}"},
        {u"{d'1998-11-24' }", &CZulQueryLexer::ScanDate, Token::DateLiteral, u"{ts'1998-11-23 15:00:00.000'}"},
        {u"{ts '1998-11-24 09:22:16.123'}", &CZulQueryLexer::ScanTimestamp, Token::TimestampLiteral,
         u"{ts'1998-11-24 00:22:16.000'}"},
        {u"{ts '1998-11-24 09:22:16'}", &CZulQueryLexer::ScanTimestamp, Token::TimestampLiteral,
         u"{ts'1998-11-24 00:22:16.000'}"},
        {u"{t '09:22:16'}", &CZulQueryLexer::ScanTime, Token::TimeLiteral, u"{t'00:22:16'}"},
        {u"{t '03:00:00'}", &CZulQueryLexer::ScanTime, Token::TimeLiteral, u"{t'18:00:00'}"},
        {u"{ts'1998-11-24  23:59:59'}", &CZulQueryLexer::ScanTimestamp, Token::TimestampLiteral,
         u"{ts'1998-11-24 14:59:59.000'}"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(CZulString(c.text).ToUtf8());
      CZulQueryLexer lexer{CZulString(c.text)};
      Token token;
      ASSERT_TRUE((lexer.*c.scan)(token));
      EXPECT_EQ(token.GetKind(), c.kind);
      EXPECT_EQ(token.GetText(), c.gmt);
      // The position follows the source text, whatever the length of the converted one.
      EXPECT_EQ(lexer.GetPosition(), static_cast<int32_t>(std::u16string_view(c.text).size()));
    }
  });
}

// The outline passes but the content does not: a missing space or closing quote, month 13, hour
// 25. The scan must then raise an error instead of returning false.
TEST(QueryLexer, ALiteralThatOnlyLooksRightRaisesInvalidDateTime) {
  for (const char16_t* text :
       {u"{ts '1998-11-2409:22:16'}", u"{ts '1998-11-24 09:22:16}", u"{d '1998-13-01'}", u"{t '25:00:00'}"}) {
    SCOPED_TRACE(CZulString(text).ToUtf8());
    CZulQueryLexer lexer{CZulString(text)};
    Token token;
    // The scans are tried in turn until one raises, so a scan for another kind of literal has to
    // return false first.
    EXPECT_EQ(ErrorOf([&] { (void)(lexer.ScanDate(token) || lexer.ScanTimestamp(token) || lexer.ScanTime(token)); }),
              Error::InvalidDateTime);
  }
}

TEST(QueryLexer, EveryFailedScanLeavesThePositionWhereItWas) {
  const Scan scans[] = {
      &CZulQueryLexer::MatchEvents,
      &CZulQueryLexer::MatchContacts,
      &CZulQueryLexer::MatchResources,
      &CZulQueryLexer::MatchAttachments,
      &CZulQueryLexer::MatchInvitations,
      &CZulQueryLexer::MatchProjects,
      &CZulQueryLexer::MatchOpenParen,
      &CZulQueryLexer::MatchCloseParen,
      &CZulQueryLexer::MatchOpenBrace,
      &CZulQueryLexer::MatchCloseBrace,
      &CZulQueryLexer::MatchRelationalOperator,
      &CZulQueryLexer::MatchAll,
      &CZulQueryLexer::MatchAny,
      &CZulQueryLexer::MatchAnd,
      &CZulQueryLexer::MatchNot,
      &CZulQueryLexer::MatchNull,
      &CZulQueryLexer::MatchBetween,
      &CZulQueryLexer::MatchIn,
      &CZulQueryLexer::MatchIs,
      &CZulQueryLexer::MatchLike,
      &CZulQueryLexer::MatchAttributes,
      &CZulQueryLexer::MatchKeywords,
      &CZulQueryLexer::MatchStart,
      &CZulQueryLexer::MatchFinish,
      &CZulQueryLexer::MatchLocationID,
      &CZulQueryLexer::MatchDataID,
      &CZulQueryLexer::MatchPlus,
      &CZulQueryLexer::MatchMinus,
      &CZulQueryLexer::MatchStar,
      &CZulQueryLexer::MatchSlash,
      &CZulQueryLexer::MatchComma,
      &CZulQueryLexer::MatchFrom,
      &CZulQueryLexer::MatchOrder,
      &CZulQueryLexer::MatchBy,
      &CZulQueryLexer::MatchDescending,
      &CZulQueryLexer::MatchAscending,
      &CZulQueryLexer::MatchSelect,
      &CZulQueryLexer::ScanIdentifier,
      &CZulQueryLexer::ScanNumber,
      &CZulQueryLexer::ScanString,
      &CZulQueryLexer::ScanPattern,
      &CZulQueryLexer::ScanDate,
      &CZulQueryLexer::ScanTime,
      &CZulQueryLexer::ScanTimestamp,
      &CZulQueryLexer::ScanOIDLiteral,
      &CZulQueryLexer::ScanDecoratedTypeName,
      &CZulQueryLexer::ScanDecoratedServerName,
  };
  for (const Scan scan : scans) {
    // From position 1 there is white space to skip before the §, which begins no token, so a scan
    // that moved while skipping must go back.
    CZulQueryLexer lexer{CZulString(u"x  \u00A0 §")};
    lexer.SetPosition(1);
    Token token;
    EXPECT_FALSE((lexer.*scan)(token));
    EXPECT_EQ(token.GetKind(), kNoMatch);
    EXPECT_EQ(lexer.GetPosition(), 1);
  }
}

// The token already holds an earlier match. "distribution" fits and the second word does not, so
// the token may be written only once both are found. The position stays at 6, the end of "events".
TEST(QueryLexer, AFailedMatchOfDistributionListsLeavesTheTokenAsItWas) {
  CZulQueryLexer lexer{CZulString(u"events distribution x")};
  Token token;
  ASSERT_TRUE(lexer.MatchEvents(token));
  EXPECT_FALSE(lexer.MatchDistributionLists(token));
  EXPECT_EQ(token.GetKind(), Token::Events);
  EXPECT_EQ(token.GetText(), u"events");
  EXPECT_EQ(lexer.GetPosition(), 6);
}

TEST(QueryLexer, CountsTheWhiteSpaceAtThePositionWithoutMoving) {
  // From 1 the count covers characters 1 to 5, the ideographic space U+3000 among them, and stops
  // at the b. From 7 two are left, and at 9, the end of the text, none.
  CZulQueryLexer lexer{CZulString(u"a \t\u3000\n b  ")};
  lexer.SetPosition(1);
  EXPECT_EQ(lexer.CountWhiteSpace(), 5);
  EXPECT_EQ(lexer.GetPosition(), 1);
  lexer.SetPosition(7);
  EXPECT_EQ(lexer.CountWhiteSpace(), 2);
  lexer.SetPosition(9);
  EXPECT_EQ(lexer.CountWhiteSpace(), 0);
  EXPECT_EQ(CZulQueryLexer().CountWhiteSpace(), 0);
}

TEST(QueryLexer, ATokenDumpsItsLabelAndText) {
  CZulQueryLexer lexer{CZulString(u"Title select T<1@2> S<1@2>")};
  Token identifier;
  Token select;
  Token type;
  Token server;
  // The order must follow the text, since each scan starts where the last one ended.
  ASSERT_TRUE(lexer.ScanIdentifier(identifier) && lexer.MatchSelect(select));
  ASSERT_TRUE(lexer.ScanDecoratedTypeName(type) && lexer.ScanDecoratedServerName(server));
  EXPECT_EQ(Dumped(identifier), "\n\t{Identifier:Title}\n");
  EXPECT_EQ(Dumped(select), "\n\t{Unknown Token}\n");
  EXPECT_EQ(Dumped(type), "\n\t{Unknown Token}\n");
  EXPECT_EQ(Dumped(server), "\n\t{Decorated Type Name:S<1@2>}\n");
  // A token that was never filled has a label of its own, followed by an empty text.
  EXPECT_EQ(Dumped(Token()), "\n\t{Invalid Token:}\n");
  Token beyond;
  beyond.SetKind(57);
  EXPECT_EQ(Dumped(beyond), "\n\t{Unknown Token}\n");
}

}  // namespace
}  // namespace zul::test
