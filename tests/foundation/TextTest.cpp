/*
 * Checks conversion between UTF-8 and UTF-16, cutting text to a size and parsing numbers, with
 * malformed input and limits that fall inside a character.
 */
#include "foundation/Text.h"
#include "support/Test.h"

namespace zul::test {
namespace {

TEST(Text, ConvertsCharactersOfEverySizeBothWays) {
  EXPECT_EQ(ToUtf16("Zoë 東京 😀\U0010FFFF"), u"Zoë 東京 😀\U0010FFFF");
  EXPECT_EQ(ToUtf8(u"Zoë 東京 😀\U0010FFFF"), "Zoë 東京 😀\U0010FFFF");
}

TEST(Text, ReplacesBadSequencesAndKeepsWhatFollows) {
  // A valid start that breaks off gives one U+FFFD, but in a sequence that could never be valid
  // each byte gives its own.
  const std::pair<const char*, const char16_t*> cases[] = {
      {"E9 27", u"\uFFFD'"},                         // Latin-1
      {"E6 9D", u"\uFFFD"},                          // cut short
      {"C0 A7", u"\uFFFD\uFFFD"},                    // an overlong quote
      {"ED A0 80", u"\uFFFD\uFFFD\uFFFD"},           // a surrogate
      {"F4 90 80 80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past the last character
  };
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(ToUtf16(Bytes(bytes)), expected) << bytes;
  EXPECT_EQ(ToUtf8(u"\xDC00z\xD800z\xD800"), "\uFFFDz\uFFFDz\uFFFD");
}

TEST(Text, CutsNeverSplitACharacter) {
  // 東 takes 3 bytes, so a limit of 3 falls inside it and 4 just holds it.
  EXPECT_EQ(CutToSize("a東b", 3), "a");
  EXPECT_EQ(CutToSize("a東b", 4), "a東");
  EXPECT_EQ(CutToSize(u"a😀", 2), u"a");
  EXPECT_EQ(CutToCharacters("ë東😀z", 3), "ë東😀");
  EXPECT_EQ(CutToCharacters(u"😀😀", 1), u"😀");

  char buffer[] = "????";
  EXPECT_STREQ(CopyText("Zoë", buffer, 0), "????");
  // The size includes the terminator: 3 bytes remain, and ë would need the third and a fourth.
  EXPECT_STREQ(CopyText("Zoë", buffer, 4), "Zo");
}

TEST(Text, ParsesOnlyWholeNumbersThatFit) {
  EXPECT_EQ(ParseNumber<int>("-12"), -12);
  for (const char* bad : {"", "12x", "2147483648"}) EXPECT_EQ(ParseNumber<int>(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace zul::test
