/*
 * Checks how a list of blocked time ranges is turned into the free time around it, and how a
 * contact's hours for a weekday are stored and read back. The FreeRanges tests call
 * InvertBlockedList directly, first on cases written by hand, then against CutOneByOne, a plain
 * model of the same cutting. The Workdays tests run clients against a server: a client logs in,
 * makes or finds a contact, sets its hours and reads them as blocked or as free. Ranges are
 * compared as vectors, so the order of the pieces and the pieces of no length are part of the
 * result.
 */
#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulBlockable.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulServer.h>
#include <zul/values/CZulDateTimeRange.h>

#include "servers/SessionStore.h"
#include "support/Dates.h"
#include "support/ServerTest.h"
#include "support/Test.h"

namespace zul::test {
namespace {

using Ranges = std::vector<CZulDateTimeRange>;

Ranges Plain(const CZulList<CZulDateTimeRange>& list) { return {list.begin(), list.end()}; }

CZulList<CZulDateTimeRange> ListOf(const Ranges& ranges) {
  CZulList<CZulDateTimeRange> list;
  for (const CZulDateTimeRange& range : ranges) list.push_back(range);
  return list;
}

/// On Monday 1 March 2027.
CZulDateTimeRange Day1(const std::string& start, const std::string& end) {
  return Between("2027-03-01 " + start, "2027-03-01 " + end);
}

// The order follows from the cut: what lies before the blocked range stays in its place, and what
// lies after it goes to the end of the list. Take 10:00-11:00 and then 09:00-12:00. The first
// leaves 00:00-10:00 and 11:00-23:59:59; the second shrinks these to 00:00-09:00 and 11:00-11:00
// and appends 10:00-10:00 and 12:00-23:59:59.
TEST(FreeRanges, AreWhatTheBlockedRangesLeaveInTheOrderOfTheCuts) {
  const CZulDateTimeRange day = Day1("00:00", "23:59:59");
  const struct {
    const char* name;
    Ranges blocked;
    Ranges free;
  } cases[] = {
      {"nothing blocked", {}, {day}},
      {"one range inside", {Day1("09:00", "12:00")}, {Day1("00:00", "09:00"), Day1("12:00", "23:59:59")}},
      {"a wider range after a narrower one",
       {Day1("10:00", "11:00"), Day1("09:00", "12:00")},
       {Day1("00:00", "09:00"), Day1("11:00", "11:00"), Day1("10:00", "10:00"), Day1("12:00", "23:59:59")}},
      {"a piece of no length is not cut again",
       {Day1("10:00", "11:00"), Day1("09:00", "12:00"), Day1("08:00", "13:00")},
       {Day1("00:00", "08:00"), Day1("11:00", "11:00"), Day1("10:00", "10:00"), Day1("12:00", "12:00"),
        Day1("09:00", "09:00"), Day1("13:00", "23:59:59")}},
      {"pieces of no length at the day's edges",
       {Day1("00:00", "09:00"), Day1("17:00", "23:59:59")},
       {Day1("00:00", "00:00"), Day1("09:00", "17:00"), Day1("23:59:59", "23:59:59")}},
      {"descending ranges leave unsorted pieces",
       {Day1("13:00", "14:00"), Day1("08:00", "09:00")},
       {Day1("00:00", "08:00"), Day1("14:00", "23:59:59"), Day1("09:00", "13:00")}},
      {"a range that only touches cuts nothing", {Between("2027-02-28 20:00", "2027-03-01 00:00")}, {day}},
      {"a range across the whole span",
       {Between("2027-02-28 20:00", "2027-03-02 00:00")},
       {Day1("00:00", "00:00"), Day1("23:59:59", "23:59:59")}},
  };
  for (const auto& [name, blocked, free] : cases) {
    EXPECT_EQ(Plain(CZulBlockable::InvertBlockedList(ListOf(blocked), day)), free) << name;
  }
}

/// The inversion as a list of cuts, piece after piece, to hold the library's against. A piece of no length has
/// nothing to lose: a cut would only copy it.
Ranges CutOneByOne(const Ranges& blocked, const CZulDateTimeRange& span) {
  Ranges pieces{span};
  for (const CZulDateTimeRange& range : blocked) {
    // Fixed before the loop, so that pieces appended for this range are not looked at again until
    // the next one.
    const size_t count = pieces.size();
    for (size_t i = 0; i < count; ++i) {
      if (pieces[i].GetStart() == pieces[i].GetEnd() || !pieces[i].Overlaps(range)) continue;
      // The new piece must be appended before pieces[i] is overwritten, because it needs the old
      // end. Cutting 09:00-17:00 by 12:00-13:00 appends 13:00-17:00 and leaves 09:00-12:00 in
      // place. Access is by index, since push_back may move the storage.
      const CZulDateTimeRange cut = pieces[i].IntersectRange(range);
      pieces.push_back({cut.GetEnd(), pieces[i].GetEnd()});
      pieces[i] = CZulDateTimeRange(pieces[i].GetStart(), cut.GetStart());
    }
  }
  return pieces;
}

TEST(FreeRanges, AgreeWithCuttingEachPieceInTurnOnRandomDays) {
  // The fixed seed repeats the same draws on every run, so a reported round can be reproduced.
  std::mt19937 random(20270301);
  // The middle one of the three days that the ranges are drawn from, so that ranges can fall
  // before it, after it, inside it or across its edges.
  const CZulDateTimeRange span = Between("2027-03-02 00:00", "2027-03-03 00:00");
  const auto at = [](int minutes) { return At("2027-03-01 00:00") + CZulDateTimeSpan(0, 0, 0, 0, 0, minutes, 0); };
  for (int round = 0; round < 200; ++round) {
    Ranges blocked;
    const int count = std::uniform_int_distribution(0, 40)(random);
    // Minutes over three days, on a coarse grid so that ends meet and ranges of no length occur.
    std::uniform_int_distribution minute(0, 72 * 4);
    for (int i = 0; i < count; ++i) {
      const int a = minute(random) * 15;
      // Lasts 0 to 240 minutes and is held to the end of the third day: a start of 4200 with a
      // draw of 16 would end at 4440 and is cut to 4320.
      const int b = std::min(a + std::uniform_int_distribution(0, 16)(random) * 15, 72 * 60);
      blocked.push_back({at(a), at(b)});
    }
    ASSERT_EQ(Plain(CZulBlockable::InvertBlockedList(ListOf(blocked), span)), CutOneByOne(blocked, span))
        << "round " << round;
  }
}

using Workdays = ServerTest;

const CZulServer& local = CZulServer::LocalServer;

void LogInAsAdministrator() {
  // The scope covers only the opening of the session; what the caller does afterwards runs without
  // it.
  const CZulSystemUserScope systemUser;
  SessionStore::Open({{CZulUser::Administrator(local), CZulUser::Administrator(local)}});
}

CZulContact StoredContact() {
  LogInAsAdministrator();
  return CZulContact(local, CZulACL::NoACL);
}

// Weekdays count from 1 for Sunday to 7 for Saturday, as the dates further down show; 8 is
// refused.
constexpr int kMonday = 2;

TEST_F(Workdays, AvailableHoursAreStoredAsTheRestOfTheDayAndReadBackWithTheEdges) {
  const DID made = InClient([] {
    const CZulContact contact = StoredContact();
    // Hours that were never set read as an empty list both ways, so an empty list of free ranges
    // does not mean a fully blocked day.
    EXPECT_EQ(Plain(contact.GetWorkdayBlockedRanges(kMonday, /*blocked=*/true)), Ranges{});
    EXPECT_EQ(Plain(contact.GetWorkdayBlockedRanges(kMonday, /*blocked=*/false)), Ranges{});
    // The second range is given on another date: only its times count.
    contact.SetWorkdayBlockedRanges(kMonday,
                                    ListOf({Day1("09:00", "12:00"), Between("2027-04-05 13:00", "2027-04-05 17:00")}),
                                    /*blocked=*/false);
    return contact.GetDataID();
  });
  // The next client must then read what was stored, not what the server still held in memory.
  RestartServer();
  InClient(
      [](DID did) {
        LogInAsAdministrator();
        const CZulContact contact(CZulObject::FindObject(local.GetServerLID(), did, /*mustExist=*/true));
        EXPECT_EQ(Plain(contact.GetWorkdayBlockedRanges(kMonday, /*blocked=*/true)),
                  (Ranges{Day1("00:00", "09:00"), Day1("12:00", "13:00"), Day1("17:00", "23:59:59")}));
        // Free time is worked out again from the three blocked ranges. Those touching 00:00 and
        // 23:59:59 leave pieces of no length there, so four ranges come back where two were given.
        EXPECT_EQ(Plain(contact.GetWorkdayBlockedRanges(kMonday, /*blocked=*/false)),
                  (Ranges{Day1("00:00", "00:00"), Day1("09:00", "12:00"), Day1("13:00", "17:00"),
                          Day1("23:59:59", "23:59:59")}));
        EXPECT_EQ(Plain(contact.GetWorkdayBlockedRanges(kMonday + 1, /*blocked=*/true)), Ranges{});

        // An empty list of available hours clears the day instead of blocking all of it.
        contact.SetWorkdayBlockedRanges(kMonday, {}, /*blocked=*/false);
        EXPECT_EQ(Plain(contact.GetWorkdayBlockedRanges(kMonday, /*blocked=*/true)), Ranges{});
        EXPECT_EQ(ErrorOf([&] { contact.SetWorkdayBlockedRanges(8, ListOf({Day1("09:00", "10:00")}), true); }),
                  Error::InvalidDateTimeRange);
      },
      made);
}

TEST_F(Workdays, ARangeOfDaysReadsEachWeekdayOnItsOwnDateAndLeavesOutWhatItDoesNotOverlap) {
  InClient([] {
    const CZulContact contact = StoredContact();
    // 6 March 2027 is a Saturday. Each day has its own hour, and Tuesday's is outside the range.
    const struct {
      int day;
      const char* hour;
    } days[] = {{7, "08"}, {1, "10"}, {2, "12"}, {3, "14"}};
    // The date given here is the same for all four weekdays and differs from the dates read back,
    // so the day argument alone decides where a block belongs.
    for (const auto& [day, hour] : days) {
      const std::string start = std::string("2027-01-01 ") + hour + ":00";
      const std::string end = std::string("2027-01-01 ") + hour + ":30";
      contact.SetWorkdayBlockedRanges(day, ListOf({Between(start, end)}), /*blocked=*/true);
    }
    const CZulDateTimeRange range = Between("2027-03-06 08:15", "2027-03-08 13:00");
    // Saturday's block is whole although the range starts inside it.
    const Ranges blocked{Between("2027-03-06 08:00", "2027-03-06 08:30"),
                         Between("2027-03-07 10:00", "2027-03-07 10:30"),
                         Between("2027-03-08 12:00", "2027-03-08 12:30")};
    EXPECT_EQ(Plain(contact.GetWorkdayBlockedRangesForRange(range, /*blocked=*/true)), blocked);
    // Free pieces are clipped to the range, unlike the blocks. Saturday's block covers the start
    // at 08:15, which leaves a piece of no length there, and the last piece ends at 13:00 with the
    // range.
    EXPECT_EQ(
        Plain(contact.GetWorkdayBlockedRangesForRange(range, /*blocked=*/false)),
        (Ranges{Between("2027-03-06 08:15", "2027-03-06 08:15"), Between("2027-03-06 08:30", "2027-03-07 10:00"),
                Between("2027-03-07 10:30", "2027-03-08 12:00"), Between("2027-03-08 12:30", "2027-03-08 13:00")}));
  });
}

TEST_F(Workdays, HoursKeepTheirOwnClockWhenASpanInGMTReadsThem) {
  InClient([] {
    // The zone has to be in force before Day1 builds the local hours below. The variable is set
    // first, so that SetCurrentTimezone finds it.
    setenv("TZ", "America/New_York", /*overwrite=*/1);
    CZulDateTime::SetCurrentTimezone();
    const CZulContact contact = StoredContact();
    contact.SetWorkdayBlockedRanges(kMonday, ListOf({Day1("12:00", "13:00")}), /*blocked=*/true);
    // Noon in New York is 17:00 GMT.
    const CZulDateTimeRange monday(AtGMT("2027-03-01 10:00"), AtGMT("2027-03-01 20:00"));
    EXPECT_EQ(Plain(contact.GetWorkdayBlockedRangesForRange(monday, /*blocked=*/true)), Ranges{Day1("12:00", "13:00")});
    // On this date New York is five hours behind GMT, so 17:00-18:00 GMT is the blocked
    // 12:00-13:00, while 12:00-13:00 GMT is 07:00-08:00 there and free. Comparing the clock digits
    // without converting them would swap the two answers.
    EXPECT_FALSE(contact.IsFreeTime({AtGMT("2027-03-01 17:00"), AtGMT("2027-03-01 18:00")}));
    EXPECT_TRUE(contact.IsFreeTime({AtGMT("2027-03-01 12:00"), AtGMT("2027-03-01 13:00")}));
  });
}

}  // namespace
}  // namespace zul::test
