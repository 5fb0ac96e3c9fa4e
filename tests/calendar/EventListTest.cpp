/*
 * Tests operations on a whole list of events, and the links between a contact and its events. The
 * list cases check that a change reaches every member even when one refuses it, that new times
 * keep each start, and that blocking works on the contact of the logged-in user. The contact cases
 * cover the default note, attachments by type and the move to a home contact. Objects are made as
 * administrator inside InClient; two tests then log in as Ben to act with limited rights.
 */
#include <string>
#include <typeinfo>
#include <vector>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulEventList.h>
#include <zul/calendar/CZulInvitation.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulString.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulServer.h>

#include "servers/SessionStore.h"
#include "support/Dates.h"
#include "support/ServerTest.h"
#include "support/Sessions.h"

namespace zul::test {
namespace {

using EventLists = ServerTest;
using ContactEvents = ServerTest;

const CZulServer& local = CZulServer::LocalServer;

void LogInAsAdministrator() { LogIn(CZulUser::Administrator(local)); }

// Gives the event no time, and two tests rely on that: one expects the title to be all that
// changes, the other expects a member without a time to stay without one.
CZulEvent NewEvent(CZulEvent::EventType type = CZulEvent::Meeting, const CZulACL& acl = CZulACL::NoACL) {
  return CZulEvent(type, local, acl);
}

CZulEvent EventAt(const CZulDateTimeRange& time) {
  const CZulEvent event = NewEvent();
  event.SetDateTime(time);
  return event;
}

/// A list that lets `user` read, and with `modify` change, what it is given to.
CZulACL ListFor(const CZulUser& user, bool modify) {
  CZulACL acl;
  acl.SetOwner(CZulUser::Administrator(local));
  acl.PermitRead(user);
  // Called with false as well, which leaves the user with reading only.
  acl.PermitModify(user, modify);
  return acl;
}

// The second of three events is read-only for Ben. The titles come out as "Planning", "",
// "Planning", so the failure in the middle does not keep the third member from being changed.
TEST_F(EventLists, ChangeAllMembersAndRaiseTheLastFailureAtTheEnd) {
  InClient([] {
    LogInAsAdministrator();
    const CZulUser ben = CZulUser::MakeUser(local, "Ben", /*orExisting=*/false);
    const CZulEventList events{NewEvent(CZulEvent::Meeting, ListFor(ben, true)),
                               NewEvent(CZulEvent::Meeting, ListFor(ben, false)),
                               NewEvent(CZulEvent::Meeting, ListFor(ben, true))};
    LogIn(ben);
    try {
      events.SetTitle("Planning");
      // Reached only if SetTitle returns normally; without it a list that swallowed the failure
      // would pass this part.
      ADD_FAILURE() << "the second member may not be changed";
    } catch (const CZulException& failure) {
      EXPECT_EQ(failure.GetType(), Error::NoModifyAccess);
      // The type that was first thrown is not kept, so callers must tell failures of a list apart
      // by GetType and not by catching a derived class.
      EXPECT_EQ(typeid(failure), typeid(CZulException)) << "a plain exception with the member's code";
    }
    std::vector<std::string> titles;
    for (const CZulEvent& event : events) titles.push_back(event.GetTitle().ToUtf8());
    EXPECT_THAT(titles, testing::ElementsAre("Planning", "", "Planning"));
  });
}

TEST_F(EventLists, GiveEachMemberTheLengthAndKeepItsStart) {
  InClient([] {
    LogInAsAdministrator();
    const CZulEventList events{EventAt(Between("2030-03-04 09:00", "2030-03-04 09:30")),
                               EventAt(Between("2030-03-05 14:00", "2030-03-05 17:00")), NewEvent()};
    // Only the length of the given range counts, here two hours. The first event grows from
    // 09:00-09:30 to 09:00-11:00, the second shrinks from 14:00-17:00 to 14:00-16:00, and the
    // third has no start to keep and stays at NoRange.
    events.SetDateTime(Between("2030-01-01 08:00", "2030-01-01 10:00"));
    std::vector<CZulDateTimeRange> times;
    for (const CZulEvent& event : events) times.push_back(event.GetDateTime());
    EXPECT_THAT(times,
                testing::ElementsAre(Between("2030-03-04 09:00", "2030-03-04 11:00"),
                                     Between("2030-03-05 14:00", "2030-03-05 16:00"), CZulDateTimeRange::NoRange));
    // NoRange is no length to apply; it clears the time of each member.
    events.SetDateTime(CZulDateTimeRange::NoRange);
    for (const CZulEvent& event : events) EXPECT_TRUE(event.GetDateTime().IsNull());
  });
}

TEST_F(EventLists, BlockAndFreeTheOwnContactsTimeForAllMembers) {
  InClient([] {
    LogInAsAdministrator();
    const CZulUser ben = CZulUser::MakeUser(local, "Ben", /*orExisting=*/false);
    const CZulACL open = ListFor(ben, true);
    const CZulEvent first(CZulEvent::Meeting, local, open);
    const CZulEvent second(CZulEvent::Call, local, open);
    first.SetDateTime(Between("2030-03-04 09:00", "2030-03-04 10:00"));
    second.SetDateTime(Between("2030-03-04 11:00", "2030-03-04 12:00"));
    // BlocksTime takes no contact: it acts on that of the current user, so the login decides whose
    // time the checks below look at.
    LogIn(ben);
    // An empty list has nothing to block and must not raise.
    CZulEventList().BlocksTime(true);
    const CZulEventList events{first, second};
    events.BlocksTime(true);
    EXPECT_TRUE(ben.GetContact().IsBlocking(first) && ben.GetContact().IsBlocking(second));
    events.BlocksTime(false);
    EXPECT_FALSE(ben.GetContact().IsBlocking(first) || ben.GetContact().IsBlocking(second));
  });
}

TEST_F(ContactEvents, ADefaultNoteIsANote) {
  InClient([] {
    LogInAsAdministrator();
    const CZulContact ann(local, CZulACL::NoACL);
    EXPECT_TRUE(ann.GetDefaultNote().IsNull());
    // The type of the event is checked when it is set, so a meeting is refused and the default
    // stays empty.
    EXPECT_EQ(ErrorOf([&] { ann.SetDefaultNote(NewEvent(CZulEvent::Meeting), /*local=*/false); }),
              Error::WrongDataType);
    const CZulEvent note = NewEvent(CZulEvent::Note);
    ann.SetDefaultNote(note, /*local=*/true);
    EXPECT_TRUE(ann.GetDefaultNote() == note);
    // A null event is accepted here in spite of the type check, and takes the default note away.
    ann.SetDefaultNote(CZulEvent(), /*local=*/true);
    EXPECT_TRUE(ann.GetDefaultNote().IsNull());
  });
}

TEST_F(ContactEvents, AttachedEventsAreListedByTypeInTheirOrder) {
  InClient([] {
    LogInAsAdministrator();
    const CZulContact ann(local, CZulACL::NoACL);
    const CZulContact colleague(local, CZulACL::NoACL);
    const CZulEvent firstNote = NewEvent(CZulEvent::Note);
    const CZulEvent call = NewEvent(CZulEvent::Call);
    const CZulEvent secondNote = NewEvent(CZulEvent::Note);
    ann.AddAttachedEvent(firstNote);
    // Attached between two events on purpose: events and contacts are related objects alike, and
    // the event getters have to leave the contact out without disturbing the order.
    ann.AddAttachedContact(colleague);
    ann.AddAttachedEvent(call);
    ann.AddAttachedEvent(secondNote);
    EXPECT_TRUE(ann.GetAttachedEvents() == (CZulEventList{firstNote, call, secondNote}));
    EXPECT_TRUE(ann.GetAttachedNotes() == (CZulEventList{firstNote, secondNote}));
    EXPECT_TRUE(ann.GetAttachedCalls() == CZulEventList{call});
    EXPECT_TRUE(ann.GetAttachedMeetings().empty());

    const CZulEvent thirdNote = NewEvent(CZulEvent::Note);
    // Replaces the notes only. The first and second note go, the call keeps its place and the new
    // note follows it; the attached contact is not touched.
    ann.SetAttachedNotes({thirdNote});
    EXPECT_TRUE(ann.GetAttachedEvents() == (CZulEventList{call, thirdNote}));
    EXPECT_TRUE(ann.GetAttachedContacts() == CZulObjectListT<CZulContact>{colleague});
    thirdNote.Delete();
    EXPECT_TRUE(ann.GetAttachedNotes().empty()) << "a deleted note is none";
    // Clearing the events does not remove the contact, so it is taken away separately before
    // GetRelatedObjects can be empty.
    ann.SetAttachedEvents({});
    ann.RemoveAttachedContact(colleague);
    EXPECT_TRUE(ann.GetRelatedObjects().empty());
  });
}

TEST_F(ContactEvents, AHomeContactTakesOverTheTimeBlocksAndThePlaceInMeetings) {
  InClient([] {
    LogInAsAdministrator();
    const CZulContact office(local, CZulACL::NoACL);
    const CZulContact home(local, CZulACL::NoACL);
    const CZulEvent meeting = EventAt(Between("2030-03-04 09:00", "2030-03-04 10:00"));
    meeting.Book(office, /*required=*/true, CZulInvitation::Invite, /*repeat=*/false);
    meeting.SetAttending(office, CZulYesNo::Yes);

    // Moving a contact's blocks onto itself could end in losing them, so this case has to leave
    // everything as it is.
    office.SetHomeContact(office);
    EXPECT_TRUE(office.IsBlocking(meeting)) << "a contact is its own home without moving";

    // Moves the block, the place among the required invitees and the answer together. Office is
    // left with no answer on the meeting, which reads as Maybe.
    office.SetHomeContact(home);
    EXPECT_TRUE(office.GetHomeContact() == home);
    EXPECT_TRUE(home.IsBlocking(meeting));
    EXPECT_FALSE(office.IsBlocking(meeting));
    EXPECT_TRUE(meeting.GetRequiredInvitees() == CZulObjectListT<CZulBlockable>{home});
    EXPECT_EQ(meeting.GetAttending(home), CZulYesNo::Yes);
    EXPECT_EQ(meeting.GetAttending(office), CZulYesNo::Maybe);
  });
}

}  // namespace
}  // namespace zul::test
