/*
 * Checks the search for times at which a group can meet. A test gives contacts workdays and
 * blocks, all on one Monday, builds a scheduler from a period, a length and a step, invites
 * contacts singly, as a group or as some out of a list, and compares the times, invitees and
 * conflicts that it names. FindTimes takes the event being planned, whose own block doesn't count;
 * NoObject stands for a meeting that is not stored yet. Times are compared as short texts, which
 * keeps expected values and failures readable.
 */
#include <random>
#include <set>
#include <string>
#include <vector>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulGroupScheduler.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulServer.h>
#include <zul/values/CZulDateTimeSpan.h>

#include "servers/SessionStore.h"
#include "support/Dates.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using GroupScheduler = ServerTest;

const CZulServer& local = CZulServer::LocalServer;

void LogInAsAdministrator() {
  const CZulSystemUserScope systemUser;
  SessionStore::Open({{CZulUser::Administrator(local), CZulUser::Administrator(local)}});
}

CZulDateTimeSpan Minutes(int minutes) { return {0, 0, 0, 0, 0, minutes, 0}; }

/// On Monday 2031-01-06.
CZulDateTime OnMonday(const std::string& time) { return At("2031-01-06 " + time); }
// Both ends fall on the same Monday, so a range can't cross midnight. The fullest one runs from
// 00:00:00 to 23:59:59.
CZulDateTimeRange MondayBetween(const std::string& start, const std::string& end) {
  return {OnMonday(start), OnMonday(end)};
}

CZulContact NewContact() { return CZulContact(local, CZulACL::NoACL); }

/// A contact that is never free on Mondays.
CZulContact BusyOnMondays() {
  const CZulContact contact = NewContact();
  contact.SetWorkdayBlockedRanges(zul::Monday, {MondayBetween("00:00:00", "23:59:59")}, /*blocked=*/true);
  return contact;
}

// Sets the time before blocking, so the block covers the given range. Callers may drop the
// returned event, and the block remains; it is returned for the test that moves the meeting.
CZulEvent BlockFor(const CZulBlockable& blockable, const CZulDateTimeRange& range) {
  const CZulEvent event(CZulEvent::Meeting, local, CZulACL::NoACL);
  event.SetDateTime(range);
  blockable.BlockTime(event);
  return event;
}

// Turns sorted digits such as 0930 into "09:30". A time on another day gives a text that matches
// no expected hour, so a right hour on a wrong day can't pass.
std::string HourAndMinute(const CZulDateTime& time) {
  if (time.GetDate() != OnMonday("00:00:00")) return "not on Monday";
  const std::string digits = time.GetTimeSortString().ToUtf8();
  return digits.substr(0, 2) + ":" + digits.substr(2, 2);
}

std::vector<std::string> Times(const CZulList<CZulDateTime>& times) {
  std::vector<std::string> texts;
  for (const CZulDateTime& time : times) texts.push_back(HourAndMinute(time));
  return texts;
}

// The call's parentheses keep the commas of the list together. A bare braced list would be split
// into several arguments by the EXPECT_EQ macro.
std::vector<std::string> Texts(std::initializer_list<const char*> texts) { return {texts.begin(), texts.end()}; }

/// The invitees in their order, which `==` of lists does not heed.
std::vector<DID> InOrder(const CZulObjectListT<CZulBlockable>& invitees) {
  std::vector<DID> dids;
  for (const CZulBlockable& invitee : invitees) dids.push_back(invitee.GetDataID());
  return dids;
}

// The open hours are 9 to 12 and 13 to 17, and the stand-up takes the first 20 minutes. An hour
// every 30 minutes then fits from 09:30 to 11:00 and from 13:00 to 16:00.
TEST_F(GroupScheduler, FindsTheHalfHoursOfAWorkdayAroundItsBlocks) {
  InClient([] {
    LogInAsAdministrator();
    const CZulContact ben = NewContact();
    ben.SetWorkdayBlockedRanges(
        zul::Monday, {MondayBetween("09:00:00", "12:00:00"), MondayBetween("13:00:00", "17:00:00")}, /*blocked=*/false);
    const CZulEvent standUp = BlockFor(ben, MondayBetween("09:00:00", "09:20:00"));

    CZulGroupScheduler scheduler(MondayBetween("08:00:00", "18:00:00"), Minutes(60), Minutes(30));
    scheduler.Invite(ben, /*required=*/true);
    EXPECT_EQ(
        Times(scheduler.FindTimes(CZulEvent(CZulObject::NoObject))),
        Texts({"09:30", "10:00", "10:30", "11:00", "13:00", "13:30", "14:00", "14:30", "15:00", "15:30", "16:00"}));
    // Moving the stand-up itself, its own time is free.
    EXPECT_EQ(Times(scheduler.FindTimes(standUp)).front(), "09:00");

    // GetConflicts is given a start alone and takes the 60 minutes from the scheduler. The
    // stand-up counts again here, as leaving it out applied just to the search before.
    EXPECT_EQ(scheduler.GetConflicts(OnMonday("09:00:00")), CZulObjectListT<CZulBlockable>{ben});
    EXPECT_TRUE(scheduler.GetConflicts(OnMonday("09:30:00")).empty());
  });
}

TEST_F(GroupScheduler, OnRandomCalendarsOffersJustTheStartsAtWhichEveryoneIsFree) {
  InClient([] {
    LogInAsAdministrator();
    std::mt19937 random(2031);
    // Gives minutes in multiples of 15, so quarters(2, 4) is 30, 45 or 60.
    const auto quarters = [&](int least, int most) { return std::uniform_int_distribution(least, most)(random) * 15; };
    CZulObjectListT<CZulBlockable> team;
    for (int person = 0; person < 3; ++person) {
      const CZulContact contact = NewContact();
      // Each contact arrives between 07:00 and 09:00 and stays 8 to 11 hours, so the workdays
      // overlap but seldom agree.
      const CZulDateTime arrives = OnMonday("07:00:00") + Minutes(quarters(0, 8));
      contact.SetWorkdayBlockedRanges(zul::Monday, {{arrives, arrives + Minutes(quarters(32, 44))}}, /*blocked=*/false);
      for (int meeting = 0; meeting < 3; ++meeting) {
        // The three meetings are shifted by 0, 5 and 10 minutes, so that blocks also begin and end
        // between the starts that the search may offer.
        const CZulDateTime start = OnMonday("07:00:00") + Minutes(quarters(0, 44) + 5 * (meeting % 3));
        BlockFor(contact, {start, start + Minutes(quarters(1, 4))});
      }
      team.push_back(contact);
    }
    const CZulDateTimeRange day = MondayBetween("07:00:00", "19:00:00");
    // Each step divides the hour and the day begins on one, so the plain walk from 07:00 below
    // passes through all whole hours.
    for (const int step : {15, 20, 30}) {
      const CZulDateTimeSpan length = Minutes(quarters(2, 4));
      CZulGroupScheduler scheduler(day, length, Minutes(step));
      scheduler.InviteAll(team, /*required=*/true);
      const std::vector<std::string> found = Times(scheduler.FindTimes(CZulEvent(CZulObject::NoObject)));

      std::set<std::string> expected;
      // Works out the answer another way, by asking each member about each start. A meeting may
      // end exactly at 19:00, hence the comparison with equality.
      for (CZulDateTime start = day.GetStart(); start + length <= day.GetEnd(); start += Minutes(step)) {
        const CZulDateTimeRange meeting(start, length);
        if (std::ranges::all_of(team, [&](const CZulBlockable& member) { return member.IsFreeTime(meeting); })) {
          expected.insert(HourAndMinute(start));
        }
      }
      EXPECT_EQ(std::set(found.begin(), found.end()), expected) << "every " << step << " minutes";
      // Catches a time that was offered twice, which the sets can't show.
      EXPECT_EQ(found.size(), expected.size()) << "every " << step << " minutes";
    }
  });
}

// InviteAny asks for a number of free members out of a list. The first two contacts are never free
// on this day, so the outcome rests on cat and on dan, who is busy from 10:00 to 11:00.
TEST_F(GroupScheduler, TakesTheFirstMembersOfAListThatAreFree) {
  InClient([] {
    LogInAsAdministrator();
    const CZulContact ann = BusyOnMondays();
    const CZulContact bob = BusyOnMondays();
    const CZulContact cat = NewContact();
    const CZulContact dan = NewContact();
    BlockFor(dan, MondayBetween("10:00:00", "11:00:00"));
    const CZulDateTimeRange morning = MondayBetween("09:00:00", "12:00:00");

    CZulGroupScheduler oneFree(morning, Minutes(60), Minutes(60));
    // Two are needed but only cat is free, so no time in the morning will do.
    oneFree.InviteAny({ann, bob, cat}, 2, /*required=*/true);
    EXPECT_TRUE(oneFree.FindTimes(CZulEvent(CZulObject::NoObject)).empty());

    CZulGroupScheduler twoFree(morning, Minutes(60), Minutes(60));
    twoFree.InviteAny({ann, cat, bob, dan}, 2, /*required=*/true);
    EXPECT_EQ(Times(twoFree.FindTimes(CZulEvent(CZulObject::NoObject))), Texts({"09:00", "11:00"}));
    // Busy members are passed over, and the first two free ones are taken in the order of the
    // list.
    EXPECT_EQ(InOrder(twoFree.GetRequiredInvitees(OnMonday("09:00:00"))), InOrder({cat, dan}));
    // With too few free members the call names those there are, one instead of two, and raises no
    // error.
    EXPECT_EQ(twoFree.GetRequiredInvitees(OnMonday("10:00:00")), CZulObjectListT<CZulBlockable>{cat});

    // Optional invitees count for nobody's times, but are named among the conflicts, each once.
    twoFree.Invite(ann, /*required=*/false);
    twoFree.InviteAny({bob, ann}, 1, /*required=*/false);
    EXPECT_EQ(Times(twoFree.FindTimes(CZulEvent(CZulObject::NoObject))), Texts({"09:00", "11:00"}));
    // Here ann stands in both lists and is invited singly too, and bob stands in both lists, yet
    // each is named once. The one left out is cat, who is free.
    EXPECT_EQ(InOrder(twoFree.GetConflicts(OnMonday("10:00:00"))), InOrder({ann, bob, dan}));
    // The required list gives cat and dan. Next comes ann, busy but invited by name, while the
    // optional list adds nobody because both its members are busy.
    EXPECT_EQ(InOrder(twoFree.GetInvitees(OnMonday("09:00:00"))), InOrder({cat, dan, ann}));
  });
}

// The list asks for one of a single member. Once that member is uninvited the list has to go as
// well, since an empty list still asking for one would rule out every time.
TEST_F(GroupScheduler, UninvitingTheLastMemberOfAListDropsTheListInThisCopyAlone) {
  InClient([] {
    LogInAsAdministrator();
    const CZulContact ann = NewContact();
    BlockFor(ann, MondayBetween("09:00:00", "10:00:00"));
    const CZulContact cat = NewContact();
    CZulGroupScheduler before(MondayBetween("09:00:00", "11:00:00"), Minutes(60), Minutes(60));
    before.Invite(cat, /*required=*/true);
    before.InviteAny({ann}, 1, /*required=*/true);
    CZulGroupScheduler after(before);
    after.Uninvite(ann);
    // The copy was changed, but the original still has to wait for ann's block to end at 10:00.
    EXPECT_EQ(Times(before.FindTimes(CZulEvent(CZulObject::NoObject))), Texts({"10:00"}));
    EXPECT_EQ(Times(after.FindTimes(CZulEvent(CZulObject::NoObject))), Texts({"09:00", "10:00"}));
    // Leaves the copy without any invitee; the original goes on naming both.
    after.Uninvite(cat);
    EXPECT_EQ(InOrder(before.GetRequiredInvitees(OnMonday("10:00:00"))), InOrder({cat, ann}));
    EXPECT_TRUE(after.GetRequiredInvitees(OnMonday("09:00:00")).empty());
  });
}

TEST_F(GroupScheduler, InviteesDeletedSinceEachKeepTheirOwnBlocks) {
  InClient([] {
    LogInAsAdministrator();
    const CZulContact ann = NewContact();
    BlockFor(ann, MondayBetween("09:00:00", "10:00:00"));
    const CZulContact bob = NewContact();
    BlockFor(bob, MondayBetween("10:00:00", "11:00:00"));
    CZulGroupScheduler scheduler(MondayBetween("09:00:00", "12:00:00"), Minutes(60), Minutes(60));
    scheduler.InviteAll({ann, bob}, /*required=*/true);
    // Deleted after being invited, the two must still count, and separately: one rules out 09:00
    // and the other 10:00. If they were taken for one and the same invitee, one of those times
    // would be offered as well.
    ann.Delete();
    bob.Delete();
    EXPECT_EQ(Times(scheduler.FindTimes(CZulEvent(CZulObject::NoObject))), Texts({"11:00"}));
  });
}

TEST_F(GroupScheduler, RefusesASearchThatCouldNeverAdvance) {
  InClient([] {
    const CZulDateTimeRange morning = MondayBetween("09:00:00", "12:00:00");
    // In turn: nothing set at all, no period, no length, a step of zero and a step backwards. With
    // either of the last two, a walk through the period would not get nearer to its end.
    const CZulGroupScheduler refused[] = {
        CZulGroupScheduler(),
        CZulGroupScheduler(CZulDateTimeRange::NoRange, Minutes(60), Minutes(30)),
        CZulGroupScheduler(morning, Minutes(0), Minutes(30)),
        CZulGroupScheduler(morning, Minutes(60), Minutes(0)),
        CZulGroupScheduler(morning, Minutes(60), Minutes(-30)),
    };
    for (const CZulGroupScheduler& scheduler : refused) {
      EXPECT_EQ(ErrorOf([&] { scheduler.FindTimes(CZulEvent(CZulObject::NoObject)); }), Error::InvalidDateTimeRange);
    }
    // A length of nothing or less makes no meeting after the start either, rather than one before it.
    const CZulGroupScheduler backwards(morning, Minutes(-60), Minutes(30));
    // A default scheduler has no length, and the other one's is an hour backwards. Both calls
    // build a meeting from the start they are given and that length, so they refuse just as the
    // search does.
    for (const CZulGroupScheduler& scheduler : {CZulGroupScheduler(), backwards}) {
      EXPECT_EQ(ErrorOf([&] { scheduler.GetConflicts(CZulDateTime::NoDate); }), Error::InvalidDateTimeRange);
      EXPECT_EQ(ErrorOf([&] { scheduler.GetInvitees(OnMonday("10:00:00")); }), Error::InvalidDateTimeRange);
    }

    CZulGroupScheduler scheduler(morning, Minutes(60), Minutes(60));
    EXPECT_EQ(ErrorOf([&] {
                // Asks for three out of two. The number is refused whoever the members are, so
                // empty blockables will do.
                scheduler.InviteAny({CZulBlockable(), CZulBlockable()}, 3, /*required=*/true);
              }),
              Error::TooFewAttendees);
    // The refused list has left nothing behind: the scheduler has no invitees, so each whole hour
    // that fits is offered.
    EXPECT_EQ(Times(scheduler.FindTimes(CZulEvent(CZulObject::NoObject))), Texts({"09:00", "10:00", "11:00"}));
  });
}

}  // namespace
}  // namespace zul::test
