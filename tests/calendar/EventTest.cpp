/*
 * Checks the library's calendar events against a test server: stored fields, dumps, completion,
 * reminders, the blocks events put on contacts' time, copies and drafts. Each test hands a lambda
 * to InClient, and the first thing that lambda does, directly or through NewEvent, is log in.
 * Where a test spans two clients, just the event's id passes from one to the other, and the second
 * client opens the event anew. Most handles are const although setters are called on them, because
 * a setter changes the object behind the handle; an event that is assigned to later is declared
 * without const.
 */
#include <string>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulInvitation.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulString.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulMemoryBlob.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>
#include <zul/types/Keywords.h>
#include <zul/values/CZulDateTimeSpan.h>

#include "servers/SessionStore.h"
#include "support/Dates.h"
#include "support/ServerTest.h"
#include "support/StringDump.h"

namespace zul::test {
namespace {

using Events = ServerTest;

const CZulServer& local = CZulServer::LocalServer;

// The scope object lasts until the return, so the lookup of the administrator and the opening of
// the session both run as the system user, while what the caller does next runs under the new
// login.
void LogInAsAdministrator() {
  const CZulSystemUserScope systemUser;
  const CZulUser administrator = CZulUser::Administrator(local);
  SessionStore::Open({{administrator, administrator}});
}

// Logs in on each call, so a test that begins here needs no login of its own. A test that makes
// other objects first calls LogInAsAdministrator itself.
CZulEvent NewEvent(CZulEvent::EventType type = CZulEvent::Meeting) {
  LogInAsAdministrator();
  return CZulEvent(type, local, CZulACL::NoACL);
}

// The sixth of the seven arguments counts minutes, so Minutes(15) is a quarter of an hour.
CZulDateTimeSpan Minutes(int minutes) { return CZulDateTimeSpan(0, 0, 0, 0, 0, minutes, 0); }

// No save stands between the setters and the restart, so the title and priority found afterwards
// show that each setter reaches the server by itself.
TEST_F(Events, ReadTheirTypeAndTheDefaultsOfAbsentFieldsAfterARestart) {
  const DID made = InClient([] {
    const CZulEvent event = NewEvent(CZulEvent::ToDo);
    EXPECT_EQ(event.GetEventType(), CZulEvent::ToDo);
    EXPECT_EQ(event.GetPriority(), 1);
    EXPECT_EQ(event.GetCompletion(), 0);
    EXPECT_EQ(event.GetReminderStatus(), 0);
    EXPECT_TRUE(event.GetDateTime().IsNull());
    EXPECT_TRUE(event.GetReminderOffset().IsNull());
    EXPECT_TRUE(event.GetGraphic().IsNull());
    event.SetTitle("Review");
    event.SetPriority(3);
    return event.GetDataID();
  });
  RestartServer();
  // Reads the column directly, before a client opens the event again, so that a default filled in
  // by the library can't stand in for the stored type.
  EXPECT_THAT(Query("select _Event_Type from ZULObjects where OID_DID = " + std::to_string(made)),
              testing::ElementsAre("7"))
      << "the insert carries the type";
  InClient(
      [](DID did) {
        LogInAsAdministrator();
        const CZulEvent event(CZulObject::FindObject(local.GetServerLID(), did, /*mustExist=*/true));
        EXPECT_EQ(event.GetEventType(), CZulEvent::ToDo);
        EXPECT_EQ(event.GetTitle(), "Review");
        EXPECT_EQ(event.GetPriority(), 3);
        event.RemoveKeywords(CZulIntKeyword(Predefined::Event_Type, 0, local));
        EXPECT_EQ(event.GetEventType(), CZulEvent::Meeting);
      },
      made);
}

TEST_F(Events, DumpTheirTypeTitleTimeAndReminder) {
  InClient([] {
    const CZulEvent event = NewEvent(CZulEvent::SpecialEvent);
    event.SetTitle("Launch");
    // Compares a prefix alone: 21 characters up to the title's opening quote and 8 for the quoted
    // title make 29. What the dump says after that is left open.
    EXPECT_EQ(Dumped(brief, event).substr(0, 29), "Special event titled \"Launch\"");
    // The cast makes a value with no name in the dump. The setter accepts it, and the dump has to
    // describe it rather than fail.
    event.SetEventType(static_cast<CZulEvent::EventType>(12));
    EXPECT_EQ(Dumped(brief, event).substr(0, 18), "Unknown event type");
    EXPECT_EQ(Dumped(event).substr(0, 29), "CZulEvent: Unknown event type");
  });
}

TEST_F(Events, CompletingSetsTheDateAndAnythingLessRemovesIt) {
  InClient([] {
    const CZulEvent event = NewEvent(CZulEvent::ToDo);
    // A time built without arguments is the present, so this one and the one built after
    // SetCompletion enclose the completion date. Both checks deny "less than" and so allow equal
    // times, which a coarse clock may give.
    const CZulDateTime before;
    event.SetCompletion(100);
    EXPECT_EQ(event.GetCompletion(), 100);
    EXPECT_FALSE(event.GetCompletionDate() < before);
    EXPECT_FALSE(CZulDateTime() < event.GetCompletionDate());
    // One percent short of done is enough to take the completion date away again.
    event.SetCompletion(99);
    EXPECT_EQ(event.GetCompletion(), 99);
    EXPECT_TRUE(event.GetCompletionDate().IsNull());
  });
}

TEST_F(Events, RemindersFollowAMovedEvent) {
  InClient([] {
    const CZulEvent event = NewEvent();
    // A span counts back from the event's start, and this event has no time yet, so there is
    // nothing to count from.
    EXPECT_EQ(ErrorOf([&] { event.SetReminder(Minutes(15)); }), Error::InvalidDateTimeRange);

    event.SetDateTime(Between("2030-03-04 09:00", "2030-03-04 10:00"));
    event.SetReminderOffset(Minutes(15));
    EXPECT_EQ(event.GetReminder(), At("2030-03-04 08:45"));
    event.SetReminderStatus(2);
    // The offset of 15 minutes is what persists: a start at 14:00 puts the reminder at 13:45, just
    // as 09:00 put it at 08:45. The status set to 2 above falls back to 0.
    event.SetDateTime(Between("2030-03-05 14:00", "2030-03-05 15:00"));
    EXPECT_EQ(event.GetReminder(), At("2030-03-05 13:45"));
    EXPECT_EQ(event.GetReminderOffset(), Minutes(15));
    EXPECT_EQ(event.GetReminderStatus(), 0) << "a moved reminder is due again";

    // Clearing the offset first makes the next reminder a fixed moment with no tie to the start.
    // Moving the event then drops that reminder instead of shifting it.
    event.SetReminderOffset(CZulDateTimeSpan::NoSpan);
    event.SetReminder(At("2030-03-05 12:00"));
    event.SetDateTime(Between("2030-03-06 14:00", "2030-03-06 15:00"));
    EXPECT_TRUE(event.GetReminder().IsNull()) << "an absolute reminder does not follow";

    event.SetReminder(At("2030-03-06 12:00"));
    event.SetReminderStatus(1);
    // Taking the time away is not a move: the fixed reminder and its status of 1 both survive,
    // unlike in the step before.
    event.SetDateTime(CZulDateTimeRange::NoRange);
    EXPECT_TRUE(event.GetDateTime().IsNull());
    EXPECT_EQ(event.GetReminder(), At("2030-03-06 12:00"));
    EXPECT_EQ(event.GetReminderStatus(), 1);
  });
}

// Sets guest, who is booked, against room, which blocks its time without an invitation, and takes
// both through no time, a real time and a time of no length.
TEST_F(Events, ATimeOfNoLengthCancelsInviteesAndFreesUninvitedBlockablesWhichARealTimeBlocksAgain) {
  InClient([] {
    const CZulEvent event = NewEvent();
    const CZulContact guest(local, CZulACL::NoACL);
    const CZulContact room(local, CZulACL::NoACL);
    event.SetDateTime(Between("2030-03-04 09:00", "2030-03-04 10:00"));
    event.Book(guest, /*required=*/true, CZulInvitation::Invite, /*repeat=*/false);
    room.BlockTime(event);
    ASSERT_TRUE(event.GetUninvitedBlockables() == CZulObjectListT<CZulBlockable>{room});

    // NoRange means that the event has no time at all. It must not be treated like the range from
    // 09:00 to 09:00 below, which cancels everything.
    event.SetDateTime(CZulDateTimeRange::NoRange);
    EXPECT_TRUE(event.GetInvitees() == CZulObjectListT<CZulBlockable>{guest});
    EXPECT_TRUE(guest.IsBlocking(event) && room.IsBlocking(event)) << "no time takes nothing away";

    const CZulDateTimeRange later = Between("2030-03-04 11:00", "2030-03-04 12:00");
    event.SetDateTime(later);
    EXPECT_FALSE(room.IsFreeTime(later)) << "the room follows the event";
    EXPECT_TRUE(room.IsFreeTime(Between("2030-03-04 09:00", "2030-03-04 10:00")));
    EXPECT_TRUE(guest.IsFreeTime(later)) << "an invitee waits to be booked again";

    // Start and end are equal, so the range exists but has no length. That removes the invitee and
    // frees the room as well.
    event.SetDateTime(Between("2030-03-04 09:00", "2030-03-04 09:00"));
    EXPECT_TRUE(event.GetInvitees().empty());
    EXPECT_FALSE(guest.IsBlocking(event));
    EXPECT_FALSE(room.IsBlocking(event));
    EXPECT_TRUE(event.GetUninvitedBlockables().empty());
  });
}

// BlocksTime asks when called without an argument and sets when given one, in both cases for the
// contact of whoever is logged in.
TEST_F(Events, BlockTheOwnContactsTimeOnlyWhenThereIsOne) {
  const DID made = InClient([] {
    const CZulEvent event = NewEvent();
    event.SetDateTime(Between("2030-03-04 09:00", "2030-03-04 10:00"));
    EXPECT_FALSE(event.BlocksTime()) << "the administrator has no contact";
    // Without a contact the call has nothing to block; it does nothing and raises no error.
    event.BlocksTime(true);
    EXPECT_FALSE(event.BlocksTime());

    const CZulUser ben = CZulUser::MakeUser(local, "Ben", /*orExisting=*/false);
    {
      // The inner braces end the system-user scope before the next call, which has to act as the
      // newly logged-in user.
      const CZulSystemUserScope systemUser;
      SessionStore::Open({{ben, ben}});
    }
    event.BlocksTime(true);
    EXPECT_TRUE(event.BlocksTime());
    EXPECT_TRUE(ben.GetContact().IsBlocking(event));
    event.BlocksTime(false);
    EXPECT_FALSE(event.BlocksTime());
    return event.GetDataID();
  });
  InClient(
      [](DID did) {
        // Builds the handle straight from the ids and the scope, as this client has no login. The
        // question must then be answered with false rather than an error.
        const CZulEvent event{CZulObject(local.GetServerLID(), did, Scope::Event)};
        EXPECT_FALSE(event.BlocksTime()) << "nobody is logged in";
      },
      made);
}

TEST_F(Events, ACopySavedAsNewBlocksTheTimeOfThoseWhoBlockTheOriginal) {
  InClient([] {
    const CZulEvent original = NewEvent();
    const CZulContact guest(local, CZulACL::NoACL);
    const CZulContact declined(local, CZulACL::NoACL);
    const CZulContact room(local, CZulACL::NoACL);
    original.SetDateTime(Between("2030-03-04 09:00", "2030-03-04 10:00"));
    original.Book(guest, /*required=*/true, CZulInvitation::Silent, /*repeat=*/false);
    original.Book(declined, /*required=*/false, CZulInvitation::Silent, /*repeat=*/false);
    // Still booked, but no longer blocking. This separates the two conditions, as a copy follows
    // the blocks and not the bookings.
    declined.FreeTime(original);
    room.BlockTime(original);

    const CZulEvent copy(original, /*saveAsNew=*/true, /*copyTimeBlocking=*/true);
    EXPECT_FALSE(copy == original);
    EXPECT_TRUE(guest.IsBlocking(copy) && room.IsBlocking(copy));
    EXPECT_FALSE(declined.IsBlocking(copy));
    const CZulEvent plain(original, /*saveAsNew=*/true, /*copyTimeBlocking=*/false);
    EXPECT_FALSE(guest.IsBlocking(plain) || room.IsBlocking(plain));
    plain.SetDateTime(Between("2030-03-04 11:00", "2030-03-04 12:00"));
    EXPECT_FALSE(room.IsBlocking(plain)) << "a copy that took no time keeps none when it moves";
    // A copy made through CopyToServer takes the blocks over without being asked to, even when the
    // target is the server it came from.
    const CZulEvent elsewhere(original.CopyToServer(local));
    EXPECT_TRUE(guest.IsBlocking(elsewhere) && room.IsBlocking(elsewhere));
  });
}

TEST_F(Events, ACopyBlocksTheTimeAlsoOfThoseThatTheCopyingUserMayNotRead) {
  InClient([] {
    LogInAsAdministrator();
    const CZulUser ben = CZulUser::MakeUser(local, "Ben", /*orExisting=*/false);
    const CZulContact hidden(local, CZulACL::NoACL);
    CZulACL shared;
    shared.SetOwner(CZulUser::Administrator(local));
    shared.PermitRead(ben);
    // The list lets the second user read the event but says nothing of the contact, so the copy
    // can be made by someone who can't see whose time it blocks.
    const CZulEvent original(CZulEvent::Meeting, local, shared);
    original.SetDateTime(Between("2030-03-04 09:00", "2030-03-04 10:00"));
    original.Book(hidden, /*required=*/true, CZulInvitation::Silent, /*repeat=*/false);
    {
      const CZulSystemUserScope systemUser;
      SessionStore::Open({{ben, ben}});
    }
    // Stops here if the contact is readable after all, since the rest would then prove nothing.
    ASSERT_FALSE(hidden.CanRead());
    const CZulEvent copy(original, /*saveAsNew=*/true, /*copyTimeBlocking=*/true);
    // The check needs a login that may read the contact, which the copying user may not.
    LogInAsAdministrator();
    EXPECT_TRUE(hidden.IsBlocking(copy));
  });
}

TEST_F(Events, TemporaryEventsReachNoServerUntilAssigned) {
  InClient([] {
    LogInAsAdministrator();
    const CZulTempEvent draft(CZulEvent::Call, local, CZulACL::NoACL);
    draft.SetTitle("Call back");
    EXPECT_TRUE(draft.IsTemporary());
    EXPECT_EQ(draft.GetEventType(), CZulEvent::Call);
    CZulEvent stored = NewEvent();
    // Assignment carries the title and type into the stored event, which began as a Meeting, and
    // leaves it stored: the draft's temporary state is not copied.
    stored = draft;
    EXPECT_FALSE(stored.IsTemporary());
    EXPECT_EQ(stored.GetTitle(), "Call back");
    EXPECT_EQ(stored.GetEventType(), CZulEvent::Call);
    // A draft has no stored object to delete, so the call fails with InvalidObject.
    EXPECT_EQ(ErrorOf([&] { draft.Delete(); }), Error::InvalidObject);
  });
}

TEST_F(Events, ADraftMovesItsRoomOnlyOnceItIsStored) {
  InClient([] {
    CZulEvent event = NewEvent();
    const CZulContact room(local, CZulACL::NoACL);
    const CZulDateTimeRange nine = Between("2030-03-04 09:00", "2030-03-04 10:00");
    const CZulDateTimeRange eleven = Between("2030-03-04 11:00", "2030-03-04 12:00");
    event.SetDateTime(nine);
    room.BlockTime(event);

    // The draft is destroyed at the end of this statement without being assigned to anything, so
    // neither the event nor the room may notice the new time.
    CZulTempEvent(event).SetDateTime(eleven);
    EXPECT_EQ(event.GetDateTime(), nine);
    EXPECT_FALSE(room.IsFreeTime(nine)) << "a draft that is thrown away moves nobody";
    EXPECT_TRUE(room.IsFreeTime(eleven));

    const CZulTempEvent draft(event);
    draft.SetDateTime(eleven);
    // Here the new time reaches the stored event, and the room's block has to move from nine to
    // eleven with it.
    event = draft;
    EXPECT_EQ(event.GetDateTime(), eleven);
    EXPECT_TRUE(room.IsFreeTime(nine));
    EXPECT_FALSE(room.IsFreeTime(eleven)) << "the room follows the stored event";
  });
}

}  // namespace
}  // namespace zul::test
