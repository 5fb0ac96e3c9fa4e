/*
 * Checks repeating events against a running server: how a series grows from a first event, how it
 * shrinks or ends when events are deleted or the repeat changes, and how an answer reaches one
 * event or the whole series. Many tests start from Invited, which stores a weekly series by hand
 * without SetRepeat, so that only the later change is under test; the others let SetRepeat create
 * the events. Results are read from the specification, from the events and from the blocked time
 * on the calendars. Two tests also restart the server, to see the stored state.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulEventList.h>
#include <zul/calendar/CZulEventRepeatSpec.h>
#include <zul/calendar/CZulInvitation.h>
#include <zul/calendar/CZulSimpleEventRepeatSpec.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulServer.h>
#include <zul/values/CZulDateTimeSpan.h>

#include "servers/SessionStore.h"
#include "support/Dates.h"
#include "support/ServerTest.h"
#include "support/Sessions.h"

namespace zul::test {
namespace {

using Series = ServerTest;

const CZulServer& local = CZulServer::LocalServer;

void LogInAsAdministrator() { LogIn(CZulUser::Administrator(local)); }

// The 09:00 start matters: the expected starts in the tests below are built on it.
CZulEvent EventOn(const std::string& day) {
  const CZulEvent event(CZulEvent::Meeting, local, CZulACL::NoACL);
  event.SetDateTime(Between(day + " 09:00", day + " 10:00"));
  return event;
}

// In order and a week apart, so entry i is occurrence i of a weekly series that starts with entry
// 0.
const std::vector<std::string> kTuesdays = {"2031-03-04", "2031-03-11", "2031-03-18", "2031-03-25", "2031-04-01"};

// The count may be at most 5, the length of kTuesdays, as the index is not checked.
std::vector<CZulEvent> Tuesdays(int count) {
  std::vector<CZulEvent> events;
  for (int i = 0; i < count; ++i) events.push_back(EventOn(kTuesdays[i]));
  return events;
}

/// Ben, invited to every event of a weekly series of the first `count` Tuesdays, stored by hand with the first event
/// as its base.
struct Invited {
  // The members are initialized in the order of their declaration, and each builds on those before
  // it. MakeBen logs the administrator in, so ben has to stay first; the contact comes from ben,
  // the events need the session, and spec needs events[0].
  CZulUser ben;
  CZulContact contact;
  std::vector<CZulEvent> events;
  CZulSimpleEventRepeatSpec spec;

  explicit Invited(int count)
      : ben(MakeBen()), contact(ben.GetContact()), events(Tuesdays(count)), spec(events[0], count) {
    spec.RepeatWeekly();
    CZulEventList members;
    for (const CZulEvent& event : events) members.push_back(event);
    // Ties the existing events to the specification. SetRepeat is not used, so no further events
    // are generated.
    spec.AddEvents(members);
    for (const CZulEvent& event : events) {
      // Books Ben on every event, so that his calendar blocks all of them. The tests compare his
      // number of invitations with the number after this loop, not with zero.
      event.Book(contact, /*required=*/true, CZulInvitation::Invite, /*repeat=*/true);
    }
  }

  // Runs inside the initializer list, and the login stays in force for the rest of the test.
  static CZulUser MakeBen() {
    LogInAsAdministrator();
    return CZulUser::MakeUser(local, "Ben", /*orExisting=*/false);
  }
};

int InvitationsOf(const CZulBlockable& blockable) { return static_cast<int>(blockable.GetInvitations().size()); }

// Takes the last entry of the list as the newest. There must be at least one invitation, or the
// index would be out of range.
CZulInvitation::InvitationType NewestInvitationType(const CZulBlockable& blockable) {
  const CZulObjectListT<CZulObject> invitations = blockable.GetInvitations();
  return CZulInvitation(invitations[invitations.size() - 1]).GetType();
}

// Uses only the identifiers of the specification, so it can still be asked after the series has
// ended.
bool Stored(const CZulEventRepeatSpec& spec) {
  return CZulEventRepeatSpec::Verify(spec.GetLocationID(), spec.GetDataID());
}

CZulDateTimeSpan Minutes(int minutes) { return CZulDateTimeSpan(0, 0, 0, 0, 0, minutes, 0); }

/// What a weekly meeting of five shows on each calendar, read from the stored series.
void ExpectFiveWeeklyMeetings(const CZulEventRepeatSpec& spec, const CZulContact& ben, const CZulContact& own) {
  const CZulEventList events = spec.GetEvents();
  // A failed ASSERT_EQ leaves only this function; the calling test goes on.
  ASSERT_EQ(events.size(), 5U);
  std::vector<CZulDateTime> starts;
  for (const CZulEvent& event : events) {
    const CZulDateTime start = event.GetDateTime().GetStart();
    starts.push_back(start);
    // The reminder follows each event's own start: with an offset of 15 minutes, a 09:00 start
    // gives 08:45 on the same day.
    EXPECT_EQ(event.GetReminder(), start - Minutes(15));
    EXPECT_EQ(event.GetRepeat(), spec);
  }
  // The order in which the series lists its events is not part of the check.
  std::ranges::sort(starts);
  EXPECT_EQ(starts, std::vector<CZulDateTime>({At("2031-03-04 09:00"), At("2031-03-11 09:00"), At("2031-03-18 09:00"),
                                               At("2031-03-25 09:00"), At("2031-04-01 09:00")}));
  for (const CZulContact& calendar : {ben, own}) {
    const CZulEventList blocked = calendar.GetTimeBlockEvents();
    // Five entries that contain all five events leave no room for a duplicate or for a block of
    // another event.
    EXPECT_EQ(blocked.size(), 5U);
    for (const CZulEvent& event : events) EXPECT_TRUE(blocked.contains(event));
  }
}

TEST_F(Series, AWeeklyMeetingOfFiveBlocksEveryCalendarAndRemindsBeforeEachStart) {
  const std::pair<LID, DID> stored = InClient([] {
    LogInAsAdministrator();
    const CZulContact ben = CZulUser::MakeUser(local, "Ben", /*orExisting=*/false).GetContact();
    const CZulContact own(local, CZulACL::NoACL);
    // Makes this contact the administrator's calendar, the second one that
    // ExpectFiveWeeklyMeetings looks at. Ben's is filled by the booking, this one through
    // BlocksTime(true).
    CZulUser::Administrator(local).SetContact(own);
    const CZulEvent first = EventOn("2031-03-04");
    first.Book(ben, /*required=*/true, CZulInvitation::Invite, /*repeat=*/true);
    first.BlocksTime(true);
    first.SetReminderOffset(Minutes(15));
    const CZulSimpleEventRepeatSpec weekly(first, 5);
    weekly.RepeatWeekly();
    // Booking, blocking and reminder are set on the first event before this call, so the four
    // events it creates must take them over. Without async the series is complete on return and
    // can be checked at once.
    first.SetRepeat(weekly, /*async=*/false);
    ExpectFiveWeeklyMeetings(weekly, ben, own);
    EXPECT_TRUE(ben.IsBlocking(first));
    EXPECT_TRUE(first.BlocksTime());
    return std::pair{weekly.GetLocationID(), weekly.GetDataID()};
  });
  RestartServer();
  InClient(
      [](LID lid, DID did) {
        LogInAsAdministrator();
        const CZulEventRepeatSpec weekly(lid, did);
        const CZulContact ben = CZulUser::FindUser("Ben", local).GetContact();
        ExpectFiveWeeklyMeetings(weekly, ben, CZulUser::Administrator(local).GetContact());

        const CZulEventList events = weekly.GetEvents();
        // Starts out null and is bound to the event found by its start time, since the position in
        // the list is not relied on.
        CZulEvent third;
        for (const CZulEvent& event : events) {
          if (event.GetDateTime().GetStart() == At("2031-03-18 09:00")) third.Rebind(event);
        }
        // Ending the repeat on 18 March deletes the events of 25 March and 1 April and turns the
        // remaining three into single ones.
        third.SetRepeat(CZulEventRepeatSpec::NonRepeating, /*async=*/false);
        int single = 0;
        for (const CZulEvent& event : events) {
          // The list was read before the cut and still holds the two deleted events, which are no
          // longer valid. Skipping them leaves 5 - 2 = 3.
          if (!event.IsValid()) continue;
          ++single;
          EXPECT_LE(event.GetDateTime().GetStart(), At("2031-03-18 09:00"));
          EXPECT_EQ(event.GetRepeat(), CZulEventRepeatSpec::NonRepeating);
        }
        EXPECT_EQ(single, 3);
        EXPECT_EQ(ben.GetTimeBlockEvents().size(), 3U);
      },
      stored.first, stored.second);
}

TEST_F(Series, DeletingTheBaseEventOfThreeMakesTheFirstRemainingTheBaseAndTellsNoOne) {
  InClient([] {
    const Invited series(3);
    const int invitations = InvitationsOf(series.contact);
    // Two events remain, enough for a series, so the specification stays and events[1] becomes its
    // base. Ben gets no cancellation, and only the block of the deleted event disappears from his
    // calendar.
    series.events[0].Delete();
    EXPECT_EQ(series.spec.GetBaseEvent(), series.events[1]);
    EXPECT_TRUE(series.spec.GetEvents() == CZulEventList({series.events[1], series.events[2]}));
    EXPECT_EQ(InvitationsOf(series.contact), invitations) << "the series goes on without a word";
    EXPECT_FALSE(series.contact.IsBlocking(series.events[0]));
    EXPECT_TRUE(series.contact.IsBlocking(series.events[1]));
  });
}

TEST_F(Series, DeletingOneOfTwoEndsTheSeriesAndLeavesTheOtherSingle) {
  const DID other = InClient([] {
    const Invited series(2);
    const int invitations = InvitationsOf(series.contact);
    // One event remains, which is too few for a series: the specification goes and events[0]
    // becomes a single event. Ben is still invited to that one, so nothing is sent to him.
    series.events[1].Delete();
    EXPECT_FALSE(Stored(series.spec));
    EXPECT_EQ(series.events[0].GetRepeat(), CZulEventRepeatSpec::NonRepeating);
    EXPECT_TRUE(series.events[0].IsValid());
    EXPECT_EQ(InvitationsOf(series.contact), invitations);
    return series.events[0].GetDataID();
  });
  RestartServer();
  InClient(
      [](DID did) {
        LogInAsAdministrator();
        // Looks the event up again after the restart, to make sure that the end of the series was
        // stored and not just applied in memory.
        const CZulEvent event(CZulObject::FindObject(local.GetServerLID(), did, /*mustExist=*/true));
        EXPECT_EQ(event.GetRepeat(), CZulEventRepeatSpec::NonRepeating);
      },
      other);
}

TEST_F(Series, DeletingTheOnlyEventCancelsItsInviteesAndTheSeries) {
  InClient([] {
    const Invited series(1);
    const int invitations = InvitationsOf(series.contact);
    // Here no event is left that Ben could attend, so unlike in the two tests above he receives
    // one more invitation, a cancellation.
    series.events[0].Delete();
    EXPECT_EQ(InvitationsOf(series.contact), invitations + 1);
    EXPECT_EQ(NewestInvitationType(series.contact), CZulInvitation::Cancel);
    EXPECT_FALSE(Stored(series.spec)) << "nothing is left that it could repeat";
  });
}

TEST_F(Series, EndingTheRepeatOnTheThirdOfFiveDeletesTheLaterAndLeavesThreeSingleEvents) {
  InClient([] {
    const Invited series(5);
    // The event on which the repeat ends is itself kept: events 0 to 2 stay with their blocks,
    // while events 3 and 4 are deleted and their time on Ben's calendar is freed.
    series.events[2].SetRepeat(CZulEventRepeatSpec::NonRepeating, /*async=*/false);
    EXPECT_FALSE(Stored(series.spec));
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(series.events[i].IsValid()) << i;
      EXPECT_EQ(series.events[i].GetRepeat(), CZulEventRepeatSpec::NonRepeating) << i;
      EXPECT_TRUE(series.contact.IsBlocking(series.events[i])) << i;
    }
    for (int i = 3; i < 5; ++i) {
      EXPECT_FALSE(series.events[i].IsValid()) << i;
      EXPECT_FALSE(series.contact.IsBlocking(series.events[i])) << i;
    }
  });
}

TEST_F(Series, ANewRepeatOnTheThirdOfFiveTakesTheEarlierEventsAlongAndGoesOnFromTheThird) {
  InClient([] {
    const Invited series(5);
    // The count of 5 includes the events before the base. 4, 11 and 18 March are taken over, so
    // the daily rule adds just two events, on 19 and 20 March.
    const CZulSimpleEventRepeatSpec daily(series.events[2], 5);
    daily.RepeatDaily();
    series.events[2].SetRepeat(daily, /*async=*/false);
    EXPECT_FALSE(Stored(series.spec));
    EXPECT_FALSE(series.events[3].IsValid());
    EXPECT_FALSE(series.events[4].IsValid());
    std::vector<CZulDateTime> starts;
    for (const CZulEvent& event : daily.GetEvents()) {
      starts.push_back(event.GetDateTime().GetStart());
      EXPECT_EQ(event.GetRepeat(), daily);
      // Holds for the two new events as well, so Ben's booking must have been carried over to
      // them.
      EXPECT_TRUE(series.contact.IsBlocking(event));
    }
    std::ranges::sort(starts);
    EXPECT_EQ(starts, std::vector<CZulDateTime>({At("2031-03-04 09:00"), At("2031-03-11 09:00"), At("2031-03-18 09:00"),
                                                 At("2031-03-19 09:00"), At("2031-03-20 09:00")}));
  });
}

TEST_F(Series, ARepeatMadeOnAWorkerIsWholeOnceTheSeriesIsRead) {
  InClient([] {
    LogInAsAdministrator();
    const CZulEvent first = EventOn("2031-03-04");
    const CZulSimpleEventRepeatSpec daily(first, 20);
    daily.RepeatDaily();
    // With async the call may return before all events are made. Reading the count must
    // nevertheless give the whole series, without any waiting in the test.
    first.SetRepeat(daily, /*async=*/true);
    EXPECT_EQ(daily.GetEventCount(), 20);
    // The first event counts as one of the 20, so the last falls 19 days after 4 March.
    EXPECT_EQ(daily.GetEndDate(), At("2031-03-23 09:00"));
  });
}

TEST_F(Series, ASpecificationThatCannotTakeTheEventIsRefusedBeforeTheOldSeriesIsCut) {
  InClient([] {
    const Invited series(5);
    const CZulEvent gone = EventOn("2031-06-02");
    const CZulSimpleEventRepeatSpec orphan(gone, 3);
    // Deleted after the specification was made from it, which leaves a specification whose base
    // event no longer exists.
    gone.Delete();
    // The refusal has to come before anything is changed. If the old series were cut first, the
    // error would leave it without its last two events; the checks below expect all five, still
    // tied to the old specification.
    EXPECT_EQ(ErrorOf([&] { series.events[2].SetRepeat(orphan, /*async=*/false); }), Error::InvalidObject);
    EXPECT_EQ(series.spec.GetEventCount(), 5);
    for (const CZulEvent& event : series.events) EXPECT_EQ(event.GetRepeat(), series.spec);
  });
}

TEST_F(Series, ARepeatThatYieldsNoSecondEventDoesNotStay) {
  InClient([] {
    LogInAsAdministrator();
    const CZulEvent alone = EventOn("2031-03-04");
    // A count of 1 is used up by the event itself. There is nothing to repeat, so SetRepeat must
    // leave the event single and remove the specification.
    const CZulSimpleEventRepeatSpec once(alone, 1);
    once.RepeatWeekly();
    alone.SetRepeat(once, /*async=*/false);
    EXPECT_EQ(alone.GetRepeat(), CZulEventRepeatSpec::NonRepeating);
    EXPECT_FALSE(Stored(once));
  });
}

TEST_F(Series, AnInvitationForTheSeriesStandsUntilTheLastEventIsOver) {
  InClient([] {
    const Invited series(2);
    // Moves the first event into the past while the second stays in 2031. An invitation for the
    // series is then still open because of the second event, whereas one for the first event alone
    // is not.
    series.events[0].SetDateTime(Between("2021-03-02 09:00", "2021-03-02 10:00"));
    const auto invitationFor = [&](bool repeat) {
      return CZulInvitation(series.events[0], CZulInvitation::Invite, series.contact, /*required=*/true, repeat);
    };
    EXPECT_TRUE(invitationFor(/*repeat=*/true).Validate());
    EXPECT_FALSE(invitationFor(/*repeat=*/false).Validate()) << "its own event is over";
  });
}

/// An invitation to `event` that Ben may answer and delete.
CZulInvitation InvitationFor(const Invited& series, const CZulEvent& event, bool repeat) {
  // The invitation is made by the administrator but answered in Ben's session, which is why Ben
  // gets rights of his own. The right to delete is for the RSVP with remove set, which deletes the
  // invitation.
  const CZulInvitation invitation(event, CZulInvitation::Invite, series.contact, /*required=*/true, repeat);
  CZulACL open = invitation.GetACL();
  open.PermitRead(series.ben);
  open.PermitDelete(series.ben);
  invitation.SetACL(open);
  return invitation;
}

TEST_F(Series, AnAnswerForTheSeriesIsRecordedOnEveryEvent) {
  InClient([] {
    const Invited series(3);
    // Both invitations are for the middle event and differ only in the repeat flag, so a different
    // outcome can come only from that flag.
    const CZulInvitation single = InvitationFor(series, series.events[1], /*repeat=*/false);
    const CZulInvitation whole = InvitationFor(series, series.events[1], /*repeat=*/true);
    // Answers in Ben's session and then returns to the administrator's, in which the checks are
    // made.
    const auto answer = [&](const CZulInvitation& invitation, CZulYesNo yesNo, bool remove) {
      LogIn(series.ben);
      invitation.RSVP(yesNo, remove);
      LogInAsAdministrator();
    };
    answer(single, CZulYesNo::No, /*remove=*/false);
    // Maybe is the answer that the booking left, so the single No did not spread to the
    // neighbouring event.
    EXPECT_EQ(series.events[0].GetAttending(series.contact), CZulYesNo::Maybe) << "only its own event";
    EXPECT_FALSE(series.contact.IsBlocking(series.events[1]));
    // Must also overrule the No given for events[1] alone and block its time again.
    answer(whole, CZulYesNo::Yes, /*remove=*/false);
    for (const CZulEvent& event : series.events) {
      EXPECT_EQ(event.GetAttending(series.contact), CZulYesNo::Yes);
      EXPECT_TRUE(series.contact.IsBlocking(event));
    }
    // The answer has to reach all three events although the invitation itself is deleted by the
    // same call.
    answer(whole, CZulYesNo::No, /*remove=*/true);
    for (const CZulEvent& event : series.events) {
      EXPECT_EQ(event.GetAttending(series.contact), CZulYesNo::No);
      EXPECT_FALSE(series.contact.IsBlocking(event));
    }
    EXPECT_FALSE(whole.IsValid());
  });
}

}  // namespace
}  // namespace zul::test
