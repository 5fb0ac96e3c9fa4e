/*
 * Checks lists of keywords and categories: searching, equality, subtraction, the "_Unfiled" rule
 * and the stored styles of categories. find matches by value while FindFirst and FindNext match by
 * type, and list equality and subtraction count how often a value occurs. Title supplies sample
 * keywords, and each test runs its body inside InClient.
 */
#include <cstdlib>

#include <zul/foundation/CZulMemoryBlock.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/types/CZulAttributeList.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/Keywords.h>

#include "support/ServerTest.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using KeywordLists = ServerTest;

const CZulServer& Local() { return CZulServer::LocalServer; }
CZulStringKeyword Title(const char* text) { return {CZulKeyword::Title, text, Local()}; }

TEST_F(KeywordLists, FindGoesByValueAndFindFirstByType) {
  InClient([] {
    const CZulAttribute unfiled(CZulKeyword::Unfiled, Local());
    CZulKeywordList list{Title("a"), unfiled, Title("b")};
    EXPECT_EQ(list.find(Title("b")).Index(), 2);
    // A category holds no value, so find cannot match it even though it is in the list; FindFirst
    // goes by type and gives index 1.
    EXPECT_EQ(list.find(unfiled), list.end());
    EXPECT_EQ(list.FindFirst(unfiled).Index(), 1);

    CZulKeywordList::iterator at = list.FindFirst(Title("x"));
    EXPECT_EQ(at.Index(), 0);
    // FindNext moves the iterator it is given as well as returning the position: from 0 to 2, then
    // to end. Once at end it stays there.
    EXPECT_EQ(list.FindNext(Title("x"), at).Index(), 2);
    EXPECT_EQ(at.Index(), 2);
    EXPECT_EQ(list.FindNext(Title("x"), at), list.end());
    EXPECT_EQ(at, list.end());
    EXPECT_EQ(list.FindNext(Title("x"), at), list.end());
  });
}

TEST_F(KeywordLists, AreEqualWithTheSameValuesEquallyOften) {
  InClient([] {
    // Every element of twice also occurs in both, so a membership check in one direction would
    // pass; repeats have to be counted.
    const CZulKeywordList twice{Title("a"), Title("a")};
    const CZulKeywordList both{Title("a"), Title("b")};
    EXPECT_FALSE(twice == both);
    EXPECT_FALSE(both == twice);
    CZulStringKeyword stored = Title("b");
    stored.SetSequence(3);
    // Neither the order nor the sequence of 3 counts towards equality.
    EXPECT_TRUE(both == (CZulKeywordList{stored, Title("a")}));
    const CZulAttribute unfiled(CZulKeyword::Unfiled, Local());
    EXPECT_TRUE((CZulKeywordList{unfiled, Title("a")}) == (CZulKeywordList{Title("a"), unfiled}));

    // One instant, once in GMT and once in local time, is two values, as their sort strings are.
    setenv("TZ", "America/New_York", /*overwrite=*/1);
    // Must follow the change of TZ, so that the conversions below use New York time: 12:00 GMT on
    // 1 July is 08:00 there.
    CZulDateTime::SetCurrentTimezone();
    const CZulDateTime gmt(2026, 7, 1, 12, 0, 0, /*local=*/false);
    const CZulKeywordList inGMT{CZulDateTimeKeyword(CZulKeyword::Reminder, gmt, Local())};
    const CZulKeywordList inLocalTime{CZulDateTimeKeyword(CZulKeyword::Reminder, gmt.GetLocalTime(), Local())};
    EXPECT_FALSE(inGMT == inLocalTime);
    EXPECT_EQ((inGMT - inLocalTime).size(), 1);
    EXPECT_TRUE(inLocalTime == CZulKeywordList{CZulDateTimeKeyword(CZulKeyword::Reminder,
                                                                   CZulDateTime(2026, 7, 1, 8, 0, 0), Local())});
  });
}

TEST_F(KeywordLists, SubtractionTakesOneForEachAndLeavesTheOriginal) {
  InClient([] {
    const CZulKeywordList list{Title("a"), Title("b"), Title("a")};
    // The "a" takes one "a", "c" finds nothing, the first "b" takes the "b" and the second finds
    // nothing, which leaves one of the two "a" titles.
    const CZulKeywordList taken = list - CZulKeywordList{Title("a"), Title("c"), Title("b"), Title("b")};
    EXPECT_EQ(list.size(), 3);
    ASSERT_EQ(taken.size(), 1);
    EXPECT_EQ(CZulStringKeyword(taken[0]).GetValue(), "a");
    EXPECT_EQ(taken[0].GetSortString(), "a");
  });
}

TEST_F(KeywordLists, UnfiledIsAddedAndRemovedAsTheOtherCategoriesSay) {
  InClient([] {
    const CZulAttribute unfiled(CZulKeyword::Unfiled, Local());
    const CZulAttribute work(CZulType(LocalType("Work", Scope::AttributeType)));
    const AsAdministrator administrator;
    const CZulAttribute hidden(CZulType("Hidden", Scope::AttributeType, Local(), CZulType::NoType, CZulACL::NoACL,
                                        /*isInternal=*/true));
    const CZulAttribute again(work.GetType());
    // Attributes of one type share a representation, but two default-constructed ones do not.
    EXPECT_EQ(&again.Rep(), &work.Rep());
    EXPECT_NE(&CZulAttribute().Rep(), &CZulAttribute().Rep());

    // The table holds the rule: a list without an ordinary category wants "_Unfiled", and one with
    // such a category must not have it. An internal category does not count, so {hidden} is
    // treated like an empty list.
    const struct {
      CZulAttributeList list;
      CZulAttributeList::UnfiledStatus status;
    } cases[] = {
        {{}, CZulAttributeList::UnfiledAdd},          {{unfiled}, CZulAttributeList::UnfiledNoChange},
        {{work}, CZulAttributeList::UnfiledNoChange}, {{unfiled, work}, CZulAttributeList::UnfiledRemove},
        {{hidden}, CZulAttributeList::UnfiledAdd},    {{unfiled, hidden}, CZulAttributeList::UnfiledNoChange},
    };
    for (const auto& [list, status] : cases) EXPECT_EQ(list.CheckUnfiled(Local()), status) << list.size();
    EXPECT_EQ(ErrorOf([] { CZulAttribute(CZulStringKeyword(CZulKeyword::Title, "", Local()).GetType()); }),
              Error::WrongDataType);
  });
}

TEST_F(KeywordLists, CategoryStylesAreKeptUnderEscapedNames) {
  InClient([] {
    const CZulAttribute slash(CZulType(LocalType("a/b", Scope::AttributeType)));
    const CZulAttribute bracket(CZulType(LocalType("[x]", Scope::AttributeType)));
    FontStyle font;
    font.weight = 700;
    std::ranges::copy(std::string_view("Serif"), font.faceName.begin());
    ASSERT_TRUE(slash.SetStyles(font, 0x0000FF, 0xFFFFFF));
    FontStyle read;
    uint32_t text = 0;
    uint32_t background = 0;
    ASSERT_TRUE(slash.GetStyles(read, text, background));
    EXPECT_TRUE(read == font);
    EXPECT_EQ(text, 0x0000FFU);
    EXPECT_EQ(background, 0xFFFFFFU);
    // A slash in the name would split the registry path, so it is stored as %2F, its hexadecimal
    // character code.
    EXPECT_EQ(CZulRegistry::GetInt("Attributes/LocalServer/a%2Fb", "ColorText", true), 0xFF);
    // Without stored styles, or without a keyword, GetStyles answers false instead of raising an
    // error.
    EXPECT_FALSE(bracket.GetStyles(read, text, background));
    EXPECT_FALSE(CZulAttribute(CZulKeyword::NoKeyword).GetStyles(read, text, background));

    // A font of another size reads as the default one, with the colours.
    CZulRegistry::SetBinary("Attributes/LocalServer/%5Bx%5D", "Font", CZulMemoryBlock("0123456789", 10), true);
    CZulRegistry::SetInt("Attributes/LocalServer/%5Bx%5D", "ColorText", 5, true);
    ASSERT_TRUE(bracket.GetStyles(read, text, background));
    EXPECT_TRUE(read == FontStyle{});
    EXPECT_EQ(text, 5U);

    slash.DeleteStyles();
    EXPECT_FALSE(slash.GetStyles(read, text, background));
  });
}

}  // namespace
}  // namespace zul::test
