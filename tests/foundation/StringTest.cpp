/*
 * Checks CZulString's copying, growth, ordering, conversions and formatting, then the case-blind
 * CZulIString and the tokenizer. Text is held in UTF-16 units, so lengths and the limit of 65,535
 * count those, while the narrow view is UTF-8. Null and empty are different values when compared,
 * although a null string reads as empty.
 */
#include <unordered_set>
#include <vector>

#include <zul/foundation/CZulIString.h>
#include <zul/foundation/CZulMemoryBlock.h>
#include <zul/foundation/CZulStringTokenizer.h>
#include <zul/foundation/StringId.h>

#include "support/StringDump.h"
#include "support/Test.h"

namespace zul::test {
namespace {

using testing::ElementsAre;

CZulString NullString() {
  CZulString text;
  text.SetRep(nullptr);
  return text;
}

TEST(String, ChangingACopyLeavesTheOriginal) {
  const CZulString original = "abcdef";
  CZulString assigned = original, appended = original, indexed = original;
  assigned = "xy";
  appended += 'g';
  indexed[0] = 'A';
  EXPECT_EQ(original, "abcdef");
  EXPECT_EQ(assigned, "xy");
  EXPECT_EQ(appended, "abcdefg");
  EXPECT_EQ(indexed, "Abcdef");
}

TEST(String, TakesItsOwnTextAsAnArgument) {
  CZulString text = "abc";
  // Each argument points into the text that the call is about to replace, so it must be read
  // before the old buffer is overwritten or given up. The steps give "abcabc", then "bc" from
  // offset 4, "bcbc" and "<bcbc>".
  text += text;
  text = static_cast<const char16_t*>(text) + 4;
  text += text;
  text.swprintf(u"<%s>", static_cast<const char16_t*>(text));
  EXPECT_EQ(text, "<bcbc>");
}

TEST(String, EmptyOnesTakeNothingFromTheHeap) {
  CZulString text;
  EXPECT_FALSE(CZulSharedHeap::IsSharedPointer(text.View().data()));
  EXPECT_EQ(std::as_const(text)[0], 0);
  text += 'a';
  const CZulString taken = std::move(text);
  EXPECT_EQ(text, CZulString::EmptyString);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(CZulString::EmptyString.len(), 0);
}

TEST(String, GrowsInFewStepsUpToItsLimitAndNoFurther) {
  CZulString text;
  int moves = 0;
  while (text.len() < 65535) {
    const char16_t* before = text.View().data();
    text += 'x';
    // A changed address means that the text was copied to a larger buffer. Growth by a small fixed
    // step would exceed the bound of 40 long before 65,535 units.
    moves += text.View().data() != before;
  }
  EXPECT_LT(moves, 40);
  EXPECT_EQ(ErrorOf([&] { text += 'y'; }), Error::OutOfMemory);
  EXPECT_EQ(ErrorOf([&] { text.sprintf("%65536d", 1); }), Error::OutOfMemory);
  // Both failed calls, the append and the format, must leave the full text as it was.
  EXPECT_TRUE(text.View() == std::u16string(65535, 'x'));
}

TEST(String, OrdersByUnitWithNullFirst) {
  // The emoji begins with the surrogate D83D, so by unit it sorts before U+FFFD, although its code
  // point is the higher one.
  const CZulString ascending[] = {NullString(), "", "B", "_", "a", "ab", "😀", "\uFFFD"};
  for (const CZulString& a : ascending) {
    // The array is in ascending order, so the addresses of two elements give the expected sign,
    // and 0 for an element against itself.
    for (const CZulString& b : ascending) EXPECT_EQ(CZulString::Compare(a, b), (&a > &b) - (&a < &b));
  }
}

TEST(String, ANullOneReadsAsEmptyUntilItIsChanged) {
  CZulString text = NullString();
  EXPECT_EQ(text.len(), 0);
  EXPECT_STREQ(static_cast<const char*>(text), "");
  EXPECT_EQ(Dumped(text), "(null)");
  text += "a";
  EXPECT_EQ(Dumped(text, ' ', brief, text), "CZulString:  Data: a a");
}

TEST(String, SubStringStopsAtTheEnd) {
  const CZulString text = "abcdef";
  EXPECT_EQ(text.SubString(1, 2), "bc");
  // Adding the start to this length would overflow an int; the length has to be limited to the 4
  // units that are left.
  EXPECT_EQ(text.SubString(2, INT32_MAX), "cdef");
  EXPECT_EQ(text.SubString(6, 1), "");
}

TEST(String, ANarrowViewOutlastsNinetyNineMore) {
  // The temporary string is gone after this statement, so the converted text must live elsewhere
  // and survive the 99 conversions that follow.
  const auto* first = static_cast<const char*>(CZulString("Zoë 東京"));
  for (int i = 0; i < 99; ++i) EXPECT_STREQ(static_cast<const char*>(CZulString("other")), "other");
  EXPECT_STREQ(first, "Zoë 東京");
}

TEST(String, FormatsToTheSizeNeeded) {
  CZulString text;
  // The result counts UTF-8 bytes, 2 for the ë and 5000 for the number, whereas len() counts the ë
  // as one unit.
  EXPECT_EQ(text.sprintf("%s%5000d", "ë", 7), 5002);
  EXPECT_EQ(text.len(), 5001);
  EXPECT_EQ(text.swprintf(u"%2000s", u"a"), 2000);

  // In a wide format %s takes UTF-16 and %S takes UTF-8. Width and precision count characters and
  // not bytes: %.2S keeps two ë, which are 4 bytes.
  text.swprintf(u"%-3s|%.2S|%c|%03d|%*lu|%.1f|%#x%%", u"東", "ëëë", u'京', -7, 12, 5000000000UL, 2.5, 255);
  EXPECT_EQ(text, "東  |ëë|京|-07|  5000000000|2.5|0xff%");
  EXPECT_EQ(text.swprintf(u"%n"), -1);
}

TEST(String, LoadsFromTheStringTable) {
  CZulString text(StringId::CopySuffix);
  // An unknown number returns false and keeps the text loaded before.
  EXPECT_FALSE(text.LoadString(99999));
  EXPECT_EQ(text, ".copy");
  EXPECT_TRUE(text.LoadString(541));
  EXPECT_EQ(text, "The server is offline.");
}

TEST(String, EncodesBytesAsHexadecimal) {
  CZulString text = "old";
  text.HexEncode(CZulMemoryBlock("\x0A\x00\xFF", 3));
  EXPECT_EQ(text, "0A00FF");
  EXPECT_EQ(Hex(text.HexDecode().View()), "0A 00 FF");
  // An odd number of digits gives an empty block, not the bytes that could be read.
  EXPECT_EQ(CZulString("0AF").HexDecode().GetSize(), 0U);
  text.HexEncode(nullptr, 2);
  EXPECT_EQ(text, "");
}

TEST(IString, IgnoresTheCaseOfAToZOnEitherSide) {
  const CZulIString name = "Abc";
  EXPECT_EQ(name, "aBC");
  EXPECT_EQ(CZulString("ABC"), name);
  // Shows that letters are folded to lower case: "_" is 5F, below "a" at 61 but above "A" at 41.
  EXPECT_LT(CZulString("_"), name);
  EXPECT_LT(name, CZulIString("ABCD"));
  EXPECT_NE(CZulIString("É"), "é");
  EXPECT_NE(CZulIString(NullString()), "");
  // Strings that are equal without regard to case must also have equal hashes, or this lookup
  // would miss.
  EXPECT_TRUE(std::unordered_set<CZulIString>{name}.contains("ABC"));
  EXPECT_TRUE(CZulList<CZulIString>{name}.contains("ABC"));
  // The list's element type decides how it compares, so a list of CZulString minds the case.
  EXPECT_FALSE(CZulList<CZulString>{name}.contains("ABC"));
}

// Takes the tokenizer by value, so the caller's own keeps its position.
std::vector<CZulString> Tokens(CZulStringTokenizer tokenizer) {
  std::vector<CZulString> tokens;
  for (CZulString token; tokenizer.Next(token);) tokens.push_back(token);
  return tokens;
}

TEST(Tokenizer, GivesEveryPieceEvenEmptyOnes) {
  EXPECT_THAT(Tokens({"a,,b", ','}), ElementsAre("a", "", "b"));
  EXPECT_THAT(Tokens({"a,", ','}), ElementsAre("a", ""));
  EXPECT_THAT(Tokens({"", ','}), ElementsAre(""));
}

TEST(Tokenizer, DumpsFromTheStartAndKeepsItsPlace) {
  CZulStringTokenizer tokenizer("a,b,,c;d", ',');
  // Position 5 is the c. The dump still begins at the a and ends at the empty piece between the
  // two commas, and afterwards the tokens go on from the c.
  tokenizer.SetPosition(5);
  EXPECT_EQ(Dumped(tokenizer), "CZulTokenizer:  Data: a,b,,c;d, Delimiter: '44'\n              Tokens: \"a\" \"b\" \n");
  tokenizer.SetDelimiter(';');
  EXPECT_THAT(Tokens(tokenizer), ElementsAre("c", "d"));
}

}  // namespace
}  // namespace zul::test
