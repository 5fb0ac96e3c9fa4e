/*
 * Tests how an event books and unbooks contacts, alone or through a distribution list, and what
 * that leaves behind: the invitee lists, the answer, the blocked time and the invitations. Each
 * test builds its events and contacts inside InClient, as administrator, and logs in as another
 * user where access rights matter. The invitations of a contact add up over a test, so the
 * expected counts are running totals and depend on the order of the steps.
 */
#include <zul/calendar/CZulDistributionList.h>
#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulInvitation.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/Keywords.h>

#include "servers/SessionStore.h"
#include "support/Dates.h"
#include "support/ServerTest.h"
#include "support/Sessions.h"

namespace zul::test {
namespace {

using Booking = ServerTest;

const CZulServer& local = CZulServer::LocalServer;

// Also used in the middle of a test, to return from a restricted user to one who may inspect
// everything.
void LogInAsAdministrator() { LogIn(CZulUser::Administrator(local)); }

// The event is a const handle, yet SetDateTime changes what it stands for; this is why the tests
// can keep their events const.
CZulEvent EventAt(const CZulDateTimeRange& time) {
  const CZulEvent event(CZulEvent::Meeting, local, CZulACL::NoACL);
  event.SetDateTime(time);
  return event;
}

// kComing has to lie ahead of the clock when the tests run and kPast behind it, because an event
// that has ended sends no invitation for a single booking.
const CZulDateTimeRange kComing = Between("2031-05-06 09:00", "2031-05-06 10:00");
const CZulDateTimeRange kPast = Between("2021-05-06 09:00", "2021-05-06 10:00");

/// Ben, who has a contact of his own and so receives invitations.
struct Ben {
  CZulUser user;
  CZulContact contact;
};

// Leaves the administrator logged in, so a test that begins with this call needs no login of its
// own.
Ben MakeBen() {
  LogInAsAdministrator();
  const CZulUser ben = CZulUser::MakeUser(local, "Ben", /*orExisting=*/false);
  return {ben, ben.GetContact()};
}

// Counts every kind together: updates and cancellations add to the number just as first
// invitations do, and nothing in these tests lowers it.
int InvitationsOf(const CZulBlockable& blockable) { return static_cast<int>(blockable.GetInvitations().size()); }

TEST_F(Booking, AnInviteeIsMaybeBusyAndHasOneInvitationThatItsUserMayReadChangeAndDelete) {
  InClient([] {
    const Ben ben = MakeBen();
    const CZulEvent review = EventAt(kComing);
    review.Book(ben.contact, /*required=*/true, CZulInvitation::Invite, /*repeat=*/false);
    EXPECT_TRUE(review.GetRequiredInvitees() == CZulObjectListT<CZulBlockable>{ben.contact});
    EXPECT_TRUE(review.GetOptionalInvitees().empty());
    EXPECT_EQ(review.GetAttending(ben.contact), CZulYesNo::Maybe);
    EXPECT_TRUE(ben.contact.IsBlocking(review));
    ASSERT_EQ(InvitationsOf(ben.contact), 1);
    // The invitation has an access list of its own. The event was made with NoACL, so Ben's rights
    // to the invitation are not taken from rights he was given to the event.
    const CZulACL list = ben.contact.GetInvitations().begin()->GetACL();
    EXPECT_TRUE(list.CanRead(ben.user) && list.CanModify(ben.user) && list.CanDelete(ben.user));

    // Booking again for the range of the first invitation adds nothing. Moving the booking range
    // to 08:00-09:00 makes it a new time, and the count goes from 1 to 2.
    review.SetBookingRange(kComing);
    review.Book(ben.contact, /*required=*/true, CZulInvitation::Invite, /*repeat=*/false);
    EXPECT_EQ(InvitationsOf(ben.contact), 1) << "he was invited for this time already";
    review.SetBookingRange(Between("2031-05-06 08:00", "2031-05-06 09:00"));
    review.Book(ben.contact, /*required=*/true, CZulInvitation::Update, /*repeat=*/false);
    EXPECT_EQ(InvitationsOf(ben.contact), 2) << "the time has changed since";
  });
}

TEST_F(Booking, AnInviteeWhoAnsweredNoIsNeitherBlockedNorInvitedAgain) {
  InClient([] {
    const Ben ben = MakeBen();
    const CZulEvent review = EventAt(kComing);
    review.Book(ben.contact, /*required=*/false, CZulInvitation::Invite, /*repeat=*/false);
    // Freeing the time from the contact's side also records the answer No on the event, as the
    // next line checks.
    ben.contact.FreeTime(review);
    EXPECT_EQ(review.GetAttending(ben.contact), CZulYesNo::No);
    // Both types are tried because neither a fresh invitation nor an update may override the No:
    // the time stays free and the count stays at the 1 from the first booking.
    for (const auto type : {CZulInvitation::Invite, CZulInvitation::Update}) {
      review.Book(ben.contact, /*required=*/false, type, /*repeat=*/false);
      EXPECT_FALSE(ben.contact.IsBlocking(review)) << type;
      EXPECT_EQ(InvitationsOf(ben.contact), 1) << type;
    }
  });
}

TEST_F(Booking, SilentBookingsAndEndedEventsLeaveNoInvitation) {
  InClient([] {
    const Ben ben = MakeBen();
    const CZulEvent quiet = EventAt(kComing);
    // Silent still blocks the time; it only leaves out the invitation. Unbooking silently likewise
    // sends no cancellation, so the count is 0 throughout.
    quiet.Book(ben.contact, /*required=*/true, CZulInvitation::Silent, /*repeat=*/false);
    EXPECT_TRUE(ben.contact.IsBlocking(quiet));
    EXPECT_EQ(InvitationsOf(ben.contact), 0);
    quiet.Unbook(ben.contact, CZulInvitation::Silent);
    EXPECT_FALSE(ben.contact.IsBlocking(quiet));
    EXPECT_EQ(InvitationsOf(ben.contact), 0);

    // The time is blocked even for an event in the past; only the invitation is dropped.
    const CZulEvent ended = EventAt(kPast);
    ended.Book(ben.contact, /*required=*/true, CZulInvitation::Invite, /*repeat=*/false);
    EXPECT_TRUE(ben.contact.IsBlocking(ended));
    EXPECT_EQ(InvitationsOf(ben.contact), 0);
    // The same past range with repeat set does invite. The count of 1 is this invitation alone,
    // since the two events before it added none.
    const CZulEvent series = EventAt(kPast);
    series.Book(ben.contact, /*required=*/true, CZulInvitation::Invite, /*repeat=*/true);
    EXPECT_EQ(InvitationsOf(ben.contact), 1) << "a repeat invitation is for the rest of the series";

    // Without a date and time the booking has no effect at all: it raises nothing and does not
    // even enter the contact as an invitee.
    const CZulEvent untimed(CZulEvent::Meeting, local, CZulACL::NoACL);
    untimed.Book(ben.contact, /*required=*/true, CZulInvitation::Invite, /*repeat=*/false);
    EXPECT_TRUE(untimed.GetInvitees().empty());
  });
}

TEST_F(Booking, UnbookingFreesTheTimeAlsoOfAnInviteeWhoAnsweredNo) {
  InClient([] {
    const Ben ben = MakeBen();
    const CZulContact ann(local, CZulACL::NoACL);
    const CZulEvent review = EventAt(kComing);
    // Ann was never booked, so unbooking her must pass quietly and send nothing.
    review.Unbook(ann, CZulInvitation::Invite);
    EXPECT_EQ(InvitationsOf(ann), 0);

    review.Book(ben.contact, /*required=*/true, CZulInvitation::Invite, /*repeat=*/false);
    // An answer set on the event leaves the block in place, unlike FreeTime called on the contact.
    // That is why Unbook must free the time of an invitee who declined as well.
    review.SetAttending(ben.contact, CZulYesNo::No);
    ASSERT_TRUE(ben.contact.IsBlocking(review));
    review.Unbook(ben.contact, CZulInvitation::Uninvite);
    EXPECT_TRUE(review.GetInvitees().empty());
    EXPECT_FALSE(ben.contact.IsBlocking(review));
    EXPECT_EQ(InvitationsOf(ben.contact), 1) << "no word for one who declined";
    EXPECT_EQ(review.GetAttending(ben.contact), CZulYesNo::No) << "the answer stays";

    // Booking him after he was unbooked does invite him, although his old No still stands: the
    // count goes from 1 to 2 here and to 3 with the cancellation.
    review.Book(ben.contact, /*required=*/false, CZulInvitation::Invite, /*repeat=*/false);
    review.Unbook(ben.contact, CZulInvitation::Cancel);
    EXPECT_FALSE(ben.contact.IsBlocking(review));
    EXPECT_EQ(InvitationsOf(ben.contact), 3) << "the invitation, then its cancellation";
  });
}

// Yes and No are each kept on the event as a keyword that names the contact, and Maybe is the
// absence of both. Changing the answer therefore has to remove the other keyword, or the event
// would carry two answers.
TEST_F(Booking, AnswersAreOneOfThree) {
  InClient([] {
    LogInAsAdministrator();
    const CZulContact ann(local, CZulACL::NoACL);
    const CZulEvent review = EventAt(kComing);
    const CZulOIDKeyword yes(Predefined::Attending, ann, local);
    const CZulOIDKeyword no(Predefined::Not_Attending, ann, local);
    review.SetAttending(ann, CZulYesNo::Yes);
    EXPECT_EQ(review.GetAttending(ann), CZulYesNo::Yes);
    review.SetAttending(ann, CZulYesNo::No);
    EXPECT_EQ(review.GetAttending(ann), CZulYesNo::No);
    EXPECT_FALSE(review.FindKeyword(yes));
    review.SetAttending(ann, CZulYesNo::Yes);
    review.SetAttending(ann, CZulYesNo::Maybe);
    EXPECT_EQ(review.GetAttending(ann), CZulYesNo::Maybe);
    EXPECT_FALSE(review.FindKeyword(yes) || review.FindKeyword(no));
    // A null contact is refused rather than reported as Maybe.
    EXPECT_EQ(ErrorOf([&] { review.GetAttending(CZulContact()); }), Error::InvalidObject);
  });
}

// Ben has read access to the event and nothing more. His answer for his own contact is accepted
// all the same, while an answer for Ann needs the right to modify and must leave hers at Maybe.
TEST_F(Booking, AUserWhoMayOnlyReadTheEventAnswersForItsOwnContactAlone) {
  InClient([] {
    const Ben ben = MakeBen();
    const CZulContact ann(local, CZulACL::NoACL);
    CZulACL readOnly;
    readOnly.SetOwner(CZulUser::Administrator(local));
    readOnly.PermitRead(ben.user);
    const CZulEvent review(CZulEvent::Meeting, local, readOnly);
    LogIn(ben.user);
    review.SetAttending(ben.contact, CZulYesNo::Yes);
    EXPECT_EQ(review.GetAttending(ben.contact), CZulYesNo::Yes);
    EXPECT_EQ(ErrorOf([&] { review.SetAttending(ann, CZulYesNo::Yes); }), Error::NoModifyAccess);
    EXPECT_EQ(review.GetAttending(ann), CZulYesNo::Maybe);
  });
}

TEST_F(Booking, TemplateInviteesLeaveOutThoseThatTheUserMayNotRead) {
  InClient([] {
    const Ben ben = MakeBen();
    CZulACL open;
    open.SetOwner(CZulUser::Administrator(local));
    open.PermitRead(ben.user);
    const CZulContact ann(local, open);
    // Made with NoACL, so the administrator sees this contact and Ben does not.
    const CZulContact hidden(local, CZulACL::NoACL);
    const CZulEvent review(CZulEvent::Meeting, local, open);
    review.SetTemplateRequiredInvitees({hidden, ann});
    review.SetTemplateOptionalInvitees({ann});
    // The stored list keeps both contacts in the order given. The filtering happens on reading and
    // for the current user, so Ben's shorter view below does not mean that the event lost a
    // member.
    EXPECT_TRUE(review.GetTemplateRequiredInvitees() == (CZulObjectListT<CZulBlockable>{hidden, ann}));
    LogIn(ben.user);
    EXPECT_TRUE(review.GetTemplateRequiredInvitees() == CZulObjectListT<CZulBlockable>{ann});
    EXPECT_TRUE(review.GetTemplateOptionalInvitees() == CZulObjectListT<CZulBlockable>{ann});
  });
}

// The list itself never becomes an invitee; its members do. The team holds Ann and the inner list,
// which holds Cem and Ann again, so the result is Ann, Cem: the order of first appearance, with
// Ann once.
TEST_F(Booking, ADistributionListBooksEachMemberOnceNestedListsToo) {
  InClient([] {
    LogInAsAdministrator();
    const CZulContact ann(local, CZulACL::NoACL);
    const CZulContact cem(local, CZulACL::NoACL);
    const CZulDistributionList team(local, CZulACL::NoACL);
    const CZulDistributionList inner(local, CZulACL::NoACL);
    inner.AddMember(cem);
    inner.AddMember(ann);
    team.AddMember(ann);
    team.AddMember(inner);
    const CZulEvent review = EventAt(kComing);
    review.Book(team, /*required=*/true, CZulInvitation::Invite, /*repeat=*/false);
    EXPECT_TRUE(review.GetRequiredInvitees() == (CZulObjectListT<CZulBlockable>{ann, cem}));
    EXPECT_TRUE(ann.IsBlocking(review) && cem.IsBlocking(review));
    // Unbooking by the same list reaches the nested members too, so nobody who was booked through
    // it stays blocked.
    review.Unbook(team, CZulInvitation::Cancel);
    EXPECT_TRUE(review.GetInvitees().empty());
    EXPECT_FALSE(ann.IsBlocking(review) || cem.IsBlocking(review));
  });
}

TEST_F(Booking, AReadOnlyUsersDeleteOfABookedEventRaisesAndLeavesEveryBlockInPlace) {
  InClient([] {
    const Ben ben = MakeBen();
    const CZulUser cem = CZulUser::MakeUser(local, "Cem", /*orExisting=*/false);
    const CZulContact room(local, CZulACL::NoACL);
    CZulACL readOnly;
    readOnly.SetOwner(CZulUser::Administrator(local));
    readOnly.PermitRead(cem);
    const CZulEvent review(CZulEvent::Meeting, local, readOnly);
    review.SetDateTime(kComing);
    review.Book(ben.contact, /*required=*/true, CZulInvitation::Invite, /*repeat=*/false);
    // The room blocks the time without being invited, so the test covers blocks that the invitee
    // list knows nothing of.
    room.BlockTime(review);

    LogIn(cem);
    // The refusal has to come before any block or invitee is released. A delete that freed the
    // time first and failed afterwards would leave a valid event whose invitees are no longer
    // blocked.
    EXPECT_EQ(ErrorOf([&] { review.Delete(); }), Error::NoDeleteAccess);
    LogInAsAdministrator();
    EXPECT_TRUE(review.IsValid());
    EXPECT_TRUE(ben.contact.IsBlocking(review) && room.IsBlocking(review));
    EXPECT_TRUE(review.GetInvitees() == CZulObjectListT<CZulBlockable>{ben.contact});
    EXPECT_EQ(InvitationsOf(ben.contact), 1);

    // With the right to delete, both kinds of block go, the room's as well as the invitee's. Ben's
    // count goes from 1 to 2.
    review.Delete();
    EXPECT_FALSE(ben.contact.IsBlocking(review) || room.IsBlocking(review));
    EXPECT_EQ(InvitationsOf(ben.contact), 2) << "the cancellation";
  });
}

TEST_F(Booking, AUserWhoMayDeleteButNotChangeTheEventStillFreesItsInviteesByDeletingIt) {
  InClient([] {
    const Ben ben = MakeBen();
    const CZulUser cem = CZulUser::MakeUser(local, "Cem", /*orExisting=*/false);
    // Grants reading and deleting but no modifying, so freeing the invitees must not depend on the
    // deleter's right to change the event.
    CZulACL readAndDelete;
    readAndDelete.SetOwner(CZulUser::Administrator(local));
    readAndDelete.PermitRead(cem);
    readAndDelete.PermitDelete(cem);
    const CZulEvent review(CZulEvent::Meeting, local, readAndDelete);
    review.SetDateTime(kComing);
    review.Book(ben.contact, /*required=*/true, CZulInvitation::Invite, /*repeat=*/false);

    LogIn(cem);
    review.Delete();
    LogInAsAdministrator();
    // The handle of the deleted event can still be asked about. IsFreeTime on the next line checks
    // the same by time alone, without the event.
    EXPECT_FALSE(ben.contact.IsBlocking(review));
    EXPECT_TRUE(ben.contact.IsFreeTime(kComing));
    EXPECT_EQ(InvitationsOf(ben.contact), 2) << "the cancellation";
  });
}

}  // namespace
}  // namespace zul::test
