/*
 * Runs invitations against a live server and checks how they are stored, read, moved, validated
 * and answered. Most steps run inside InClient, and what one step makes reaches the next as DIDs
 * or LIDs, from which the later step builds its own handles. An invitation is a two-sided link: it
 * names its event and invitee, and the invitee carries a reference back, so many tests check both
 * sides. Who is logged in decides what may be read or changed, which makes the order of LogIn
 * calls part of each scenario. The last fixture uses two servers, A and B, for invitations whose
 * event lives on another server.
 */
#include <string>
#include <utility>
#include <vector>

#include <zul/calendar/CZulConferenceRoom.h>
#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulInvitation.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/Keywords.h>

#include "servers/SessionStore.h"
#include "support/Dates.h"
#include "support/PeerServers.h"
#include "support/ServerTest.h"
#include "support/Sessions.h"
#include "types/KeywordKinds.h"

namespace zul::test {
namespace {

using Invitations = ServerTest;

const CZulServer& local = CZulServer::LocalServer;

CZulUser LogInAsAdministrator() {
  const CZulUser administrator = CZulUser::Administrator(local);
  LogIn(administrator);
  return administrator;
}

// With NoRange, SetDateTime is not called at all, so the event has no time of its own. The
// validation test uses this to get an invitation that counts as stale for want of a date.
CZulEvent EventAt(const CZulDateTimeRange& range, const CZulACL& acl = CZulACL::NoACL) {
  const CZulEvent event(CZulEvent::Meeting, local, acl);
  if (range != CZulDateTimeRange::NoRange) event.SetDateTime(range);
  return event;
}

// Tests that expect an invitation to survive validation depend on this date lying ahead of the
// clock, because an event that is over makes its invitation stale.
CZulEvent FutureEvent() { return EventAt(Between("2031-03-03 09:00", "2031-03-03 10:00")); }

// Constructing the invitation already stores it and gives the invitee its reference; there is no
// separate save step. The caller therefore needs the right to change the invitee, or this fails
// with NoModifyAccess.
CZulInvitation Invite(const CZulEvent& event, const CZulBlockable& invitee) {
  return CZulInvitation(event, CZulInvitation::Invite, invitee, /*required=*/true, /*repeat=*/false);
}

// The reference is a keyword on the invitee that names the invitation, so this can still be asked
// after the invitation itself has been deleted.
bool HasBackReference(const CZulBlockable& invitee, const CZulInvitation& invitation) {
  return invitee.FindKeyword(CZulOIDKeyword(Predefined::Invitation_Object, invitation, local));
}

CZulInvitation Found(DID did) {
  return CZulInvitation(CZulObject::FindObject(local.GetServerLID(), did, /*mustExist=*/true));
}

/// An invitation for Ben to the administrator's event, which Ben may not read; the event was renamed after the
/// invitation was made.
std::pair<DID, DID> InviteBenToAClosedEvent() {
  const CZulUser administrator = LogInAsAdministrator();
  const CZulUser ben = CZulUser::MakeUser(local, "Ben Gray", /*orExisting=*/false);
  CZulACL closed = administrator.GetDefaultACL();
  // The denial goes into the ACL before the event is made with it, so at no moment can Ben read
  // the event.
  closed.DenyRead(ben);
  const CZulEvent event = EventAt(Between("2031-03-03 09:00", "2031-03-03 10:00"), closed);
  event.SetTitle("Budget");
  event.SetDescription("The figures of the third quarter");
  // Type, required and repeat all differ from what Invite passes, so a field that fell back to
  // those values would show up in the test that reads them back.
  const CZulInvitation invitation(event, CZulInvitation::Update, ben.GetContact(), /*required=*/false,
                                  /*repeat=*/true);
  // The invitation gets an ACL of its own that admits Ben. Without it he could read neither the
  // event nor the invitation, and the kept title could not be tested.
  CZulACL open = administrator.GetDefaultACL();
  open.PermitRead(ben);
  invitation.SetACL(open);
  // From here the event says "Budget, moved" while the invitation has kept "Budget", so the title
  // a reader gets tells which of the two it came from.
  event.SetTitle("Budget, moved");
  return {invitation.GetDataID(), ben.GetContact().GetDataID()};
}

TEST_F(Invitations, AreStoredWithTheirFieldsAndTheInviteesReference) {
  const std::pair<DID, DID> made = InClient(InviteBenToAClosedEvent);
  // The restart separates writing from reading, so the checks below see what was stored and not
  // what the server still held in memory.
  RestartServer();
  InClient(
      [](std::pair<DID, DID> dids) {
        LogInAsAdministrator();
        const CZulInvitation invitation = Found(dids.first);
        const CZulContact ben(CZulObject::FindObject(local.GetServerLID(), dids.second, /*mustExist=*/true));
        EXPECT_EQ(invitation.GetScope(), Scope::Invitation);
        EXPECT_TRUE(invitation.GetInvitee() == ben);
        EXPECT_EQ(invitation.GetEvent().GetScope(), Scope::Event);
        EXPECT_EQ(invitation.GetType(), CZulInvitation::Update);
        EXPECT_FALSE(invitation.GetRequired());
        EXPECT_TRUE(invitation.GetRepeat());
        EXPECT_TRUE(HasBackReference(ben, invitation));
        EXPECT_EQ(invitation.GetTitle(), "Budget, moved") << "the event's own, while it can be read";
      },
      made);
}

// Same data as the test above, but read as Ben. The event is closed to him, so title, description
// and time have to come from the copy taken when the invitation was made.
TEST_F(Invitations, ShowWhatWasKeptWhenTheEventCannotBeRead) {
  const std::pair<DID, DID> made = InClient(InviteBenToAClosedEvent);
  InClient(
      [](DID did) {
        LogIn(CZulUser::FindUser("Ben Gray", local));
        const CZulInvitation invitation = Found(did);
        // The title from before the rename: the kept copy does not follow later changes to the
        // event.
        EXPECT_EQ(invitation.GetTitle(), "Budget");
        EXPECT_EQ(invitation.GetDescription(), "The figures of the third quarter");
        EXPECT_EQ(invitation.GetDateTime(), Between("2031-03-03 09:00", "2031-03-03 10:00"));
      },
      made.first);
}

TEST_F(Invitations, RefuseInvalidEventsAndInvitees) {
  InClient([] {
    LogInAsAdministrator();
    const CZulContact ann(local, CZulACL::NoACL);
    // A default-constructed event is a null handle, and the next check does the same with the
    // invitee. Both are refused when the invitation is constructed.
    EXPECT_EQ(ErrorOf([&] { Invite(CZulEvent(), ann); }), Error::InvalidObject);
    EXPECT_EQ(ErrorOf([&] { Invite(FutureEvent(), CZulContact()); }), Error::InvalidObject);
    CZulInvitation invitation = Invite(FutureEvent(), ann);
    const CZulEvent gone = FutureEvent();
    // The handle outlives the event it names. SetEvent has to notice that the object behind it is
    // gone, not merely that the handle is not null.
    gone.Delete();
    EXPECT_EQ(ErrorOf([&] { invitation.SetEvent(gone); }), Error::InvalidObject);
  });
}

TEST_F(Invitations, MovingToAnotherInviteeMovesTheReference) {
  InClient([] {
    LogInAsAdministrator();
    const CZulContact ann(local, CZulACL::NoACL);
    const CZulContact ben(local, CZulACL::NoACL);
    const CZulInvitation invitation = Invite(FutureEvent(), ann);
    // Two changes have to go together here: the reference leaves Ann and appears on Ben. If either
    // were missed, the invitation and its invitees would disagree.
    invitation.SetInvitee(ben);
    EXPECT_FALSE(HasBackReference(ann, invitation));
    EXPECT_TRUE(HasBackReference(ben, invitation));
    // Old and new invitee are the same now. Adding the new reference and then removing the old one
    // would leave Ben with none.
    invitation.SetInvitee(ben);
    EXPECT_TRUE(HasBackReference(ben, invitation)) << "naming the same invitee again keeps its reference";
  });
}

TEST_F(Invitations, ChangingTheEventLeavesTheStoredInvitationUntilTheCopyIsAssigned) {
  InClient([] {
    LogInAsAdministrator();
    const CZulContact ann(local, CZulACL::NoACL);
    const CZulEvent first = FutureEvent();
    const CZulEvent second = EventAt(Between("2031-03-04 14:00", "2031-03-04 15:00"));
    second.SetTitle("Review");
    const CZulInvitation stored = Invite(first, ann);
    // The copy still stands for the stored invitation. It parts from it at SetEvent, which turns
    // the copy into a temporary one and leaves the stored one untouched.
    CZulInvitation draft = stored;
    draft.SetEvent(second);
    EXPECT_TRUE(draft.IsTemporary());
    EXPECT_TRUE(draft.GetEvent() == second);
    EXPECT_EQ(draft.GetTitle(), "Review");
    EXPECT_TRUE(stored.GetEvent() == first);
    // Empty because the first event was given no title; "Review" here would mean that the draft
    // had written through.
    EXPECT_EQ(stored.GetTitle(), "");
    // A second handle to the stored invitation. Assigning the draft to it writes the draft's
    // values to the stored object, which is why the checks below see them through "stored", a
    // handle that is itself never assigned.
    CZulInvitation target = stored;
    target = draft;
    EXPECT_TRUE(stored.GetEvent() == second) << "assigning the copy stores it";
    EXPECT_EQ(stored.GetTitle(), "Review");
  });
}

/// Points the invitation at an event of a server that this one does not know.
void NameAnEventElsewhere(const CZulInvitation& invitation) {
  // Event and time range sit together in one keyword of this type, so replacing it changes both at
  // once.
  const CZulType type = TypeOfPredefined(local, Predefined::Invitation_Event);
  const CZulObject elsewhere(4242, 1000, Scope::Event);
  // The range is long past on purpose: an invitation that is over by its own kept time still has
  // to stay while its event's server cannot be asked.
  invitation.ReplaceKeyword(CZulTimeBlockKeyword(type, elsewhere, Between("2020-01-01 09:00", "2020-01-01 10:00")));
}

TEST_F(Invitations, ValidationDeletesThoseWhoseEventIsGoneOrOverAndThoseOfResources) {
  InClient([] {
    LogInAsAdministrator();
    const CZulContact ann(local, CZulACL::NoACL);
    const CZulConferenceRoom room(local, CZulACL::NoACL);
    const CZulEvent deleted = FutureEvent();
    const CZulInvitation standing = Invite(FutureEvent(), ann);
    const CZulInvitation elsewhere = Invite(FutureEvent(), ann);
    NameAnEventElsewhere(elsewhere);
    // One row for each reason to be stale: the event is deleted, has no time, is over, or the
    // invitee is a room. The invitee is kept beside the invitation so that its reference can be
    // checked once the invitation is gone.
    const std::pair<CZulInvitation, CZulBlockable> stale[] = {
        {Invite(deleted, ann), ann},
        {Invite(EventAt(CZulDateTimeRange::NoRange), ann), ann},
        {Invite(EventAt(Between("2020-01-01 09:00", "2020-01-01 10:00")), ann), ann},
        {Invite(FutureEvent(), room), room},
    };
    // Comes after the invitations are made, so that the first row is left pointing at an event
    // that no longer exists. Deleting the event does not delete that invitation, since the count
    // below still includes it.
    deleted.Delete();
    EXPECT_TRUE(standing.Validate());
    EXPECT_TRUE(elsewhere.Validate()) << "its server may be asked later";
    // The four rows above and nothing else; "standing" and "elsewhere" are passed over.
    EXPECT_EQ(local.ValidateInvitations(), 4);
    for (const auto& [invitation, invitee] : stale) {
      EXPECT_FALSE(invitation.IsValid());
      EXPECT_FALSE(HasBackReference(invitee, invitation));
    }
    EXPECT_TRUE(standing.IsValid());
    EXPECT_TRUE(HasBackReference(ann, standing));
    // The first run removed what was stale, so a second finds nothing left to delete.
    EXPECT_EQ(local.ValidateInvitations(), 0);
  });
}

using RemoteInvitations = PeerServerTest;

TEST_F(RemoteInvitations, StayWhileTheServerOfTheirEventIsDown) {
  // A has to be up while B connects to it and learns its LID. It is stopped again before B
  // validates, so that B knows the event's server but cannot reach it.
  m_A.Start();
  const LID a = m_B.InClient(
      [](uint16_t port) {
        const CZulSystemUserScope systemUser;
        return CZulTCPIPServer("A", kLoopback, port).GetServerLID();
      },
      m_A.Port());
  m_A.Stop();
  m_B.InClient(
      [](LID elsewhere) {
        LogInAsAdministrator();
        const CZulInvitation invitation = Invite(FutureEvent(), CZulContact(local, CZulACL::NoACL));
        const CZulType type = TypeOfPredefined(local, Predefined::Invitation_Event);
        const CZulObject event(elsewhere, 1000, Scope::Event);
        // Same replacement as in NameAnEventElsewhere, but with the LID of a server that B has
        // met.
        invitation.ReplaceKeyword(CZulTimeBlockKeyword(type, event, Between("2020-01-01 09:00", "2020-01-01 10:00")));
        EXPECT_EQ(local.ValidateInvitations(), 0);
        EXPECT_TRUE(invitation.IsValid());
      },
      a);
}

TEST_F(RemoteInvitations, OneWithoutAnEventIsStaleWhicheverServerValidatesIt) {
  const auto [did, b] = m_B.InClient([] {
    LogInAsAdministrator();
    const CZulInvitation invitation = Invite(FutureEvent(), CZulContact(local, CZulACL::NoACL));
    const CZulType type = TypeOfPredefined(local, Predefined::Invitation_Event);
    // Takes away the keyword that holds event and time, so GetEvent returns null. With no event
    // there is no other server to wait for, and the invitation counts as stale at once.
    invitation.RemoveKeywords(CZulTimeBlockKeyword(type, invitation.GetEvent(), invitation.GetDateTime()));
    EXPECT_TRUE(invitation.GetEvent().IsNull());
    return std::pair{invitation.GetDataID(), local.GetServerLID()};
  });
  m_A.InClient(
      [](uint16_t port, LID lid, DID invitation) {
        const CZulSystemUserScope systemUser;
        // Makes sure that A is talking to the server that holds the invitation; otherwise the DID
        // below would be looked up in the wrong place.
        ASSERT_EQ(CZulTCPIPServer("B", kLoopback, port).GetServerLID(), lid);
        EXPECT_FALSE(CZulInvitation(CZulObject::FindObject(lid, invitation, /*mustExist=*/true)).Validate());
      },
      m_B.Port(), b, did);
  // Validation was asked for on A, so this looks on B itself to see that the invitation was really
  // deleted there.
  m_B.InClient([](DID invitation) { EXPECT_FALSE(CZulObject::Verify(local.GetServerLID(), invitation)); }, did);
}

/// The administrator of A books Ben of B to a meeting on A, which gives Ben an invitation on B, and then deletes the
/// meeting, which gives him a Cancel. Returns the invitations' DIDs on B.
std::vector<DID> BenOfBIsBookedAndCancelledOnA(PeerServer& a, PeerServer& b) {
  // Each server is introduced to the other, since booking goes from A to B and the invitations on
  // B name an event on A.
  a.InClient([](uint16_t port) { Introduce(port); }, b.Port());
  b.InClient([](uint16_t port) { Introduce(port); }, a.Port());
  b.InClient([] {
    LogInAsAdministrator();
    CZulUser::MakeUser(local, "Ben Gray", /*orExisting=*/false);
  });
  a.InClient(
      [](LID peer) {
        const CZulSystemUserScope systemUser;
        // Ben was made on B only a step earlier. The forced load comes before A looks him up among
        // B's users.
        Server(peer).LoadRemoteTables(/*force=*/true);
        LogInAsAdministrator();
        const CZulEvent meeting = FutureEvent();
        meeting.Book(CZulUser::FindUser("Ben Gray", Server(peer)).GetContact(), /*required=*/true,
                     CZulInvitation::Invite, /*repeat=*/false);
        meeting.Delete();
      },
      b.Lid());
  return b.InClient([] {
    const CZulSystemUserScope systemUser;
    std::vector<DID> dids;
    for (const CZulObject& invitation : CZulUser::FindUser("Ben Gray", local).GetContact().GetInvitations()) {
      dids.push_back(invitation.GetDataID());
    }
    return dids;
  });
}

TEST_F(RemoteInvitations, ThoseOfAnEventGoneFromItsServerStayAndTheOthersAreStillChecked) {
  m_A.Start();
  m_B.Start();
  const std::vector<DID> fromA = BenOfBIsBookedAndCancelledOnA(m_A, m_B);
  // The booking and the Cancel. This is an ASSERT because the code below indexes the list.
  ASSERT_EQ(fromA.size(), 2);
  m_B.Stop();
  m_B.Start();
  m_B.InClient(
      [](const std::vector<DID>& remote) {
        LogInAsAdministrator();
        const CZulContact ann(local, CZulACL::NoACL);
        std::vector<CZulInvitation> stale;
        // Three local invitations whose events are gone. They show that validation goes on past
        // the remote ones instead of stopping at them.
        for (int i = 0; i < 3; ++i) {
          const CZulEvent gone = FutureEvent();
          stale.push_back(Invite(gone, ann));
          gone.Delete();
        }
        const CZulSystemUserScope systemUser;
        for (const DID did : remote) EXPECT_EQ(Found(did).GetTitle(), "") << "read before they are validated";
        EXPECT_TRUE(Found(remote[0]).Validate());
        // Only the three local ones are deleted. The two from A stay, although their meeting no
        // longer exists there.
        EXPECT_EQ(local.ValidateInvitations(), 3);
        for (const CZulInvitation& invitation : stale) EXPECT_FALSE(invitation.IsValid());
        for (const DID did : remote) EXPECT_TRUE(Found(did).IsValid());
      },
      fromA);
}

// Even the administrator is refused, and through both forms of RSVP, the one that takes a bool and
// the one that takes a CZulYesNo.
TEST_F(Invitations, OfAResourceCannotBeAnswered) {
  InClient([] {
    LogInAsAdministrator();
    const CZulConferenceRoom room(local, CZulACL::NoACL);
    const CZulInvitation invitation = Invite(FutureEvent(), room);
    EXPECT_EQ(ErrorOf([&] { invitation.RSVP(/*yes=*/true, /*remove=*/false); }), Error::NoModifyAccess);
    EXPECT_EQ(ErrorOf([&] { invitation.RSVP(CZulYesNo::Maybe, /*remove=*/false); }), Error::NoModifyAccess);
  });
}

/// Ann, Ben and Cleo, none of whom may change the others' contacts; Ann has booked Ben to a review, which is returned.
/// Cleo is logged in.
CZulEvent AnnBooksBenAndCleoLogsIn() {
  // The order of logins matters: the administrator makes the users, Ann must be logged in when she
  // creates and books her review, and Cleo comes last because the callers go on as her.
  LogInAsAdministrator();
  const CZulUser ann = CZulUser::MakeUser(local, "Ann Lee", /*orExisting=*/false);
  const CZulUser ben = CZulUser::MakeUser(local, "Ben Gray", /*orExisting=*/false);
  const CZulUser cleo = CZulUser::MakeUser(local, "Cleo Park", /*orExisting=*/false);
  LogIn(ann);
  const CZulEvent review = FutureEvent();
  // Book reaches Ben's contact although Ann may not change it; constructing an invitation directly
  // is refused in the same position.
  review.Book(ben.GetContact(), /*required=*/true, CZulInvitation::Invite, /*repeat=*/false);
  LogIn(cleo);
  return review;
}

CZulContact ContactOf(const char* name) { return CZulUser::FindUser(name, local).GetContact(); }

TEST_F(Invitations, AreNotAnsweredByAUserWhoseHomeContactMerelyNamesTheInvitee) {
  InClient([] {
    const CZulEvent review = AnnBooksBenAndCleoLogsIn();
    const CZulContact ben = ContactOf("Ben Gray");
    const CZulUser cleo = CZulUser::FindUser("Cleo Park", local);
    EXPECT_EQ(ErrorOf([&] { cleo.SetHomeContact(ben); }), Error::NoModifyAccess);
    {
      // The scope lasts until the closing brace, so the home contact is forced through here while
      // the RSVP below is again made as Cleo.
      const CZulSystemUserScope someoneWhoMay;
      cleo.SetHomeContact(ben);
    }
    const CZulInvitation invitation(ben.GetInvitations()[0]);
    // Cleo's home contact is now Ben's, yet that does not let her answer for him. The invitation
    // and his blocked time must both survive the attempt.
    EXPECT_EQ(ErrorOf([&] { invitation.RSVP(/*yes=*/false, /*remove=*/true); }), Error::NoModifyAccess);
    EXPECT_TRUE(invitation.IsValid());
    EXPECT_TRUE(ben.IsBlocking(review));
  });
}

TEST_F(Invitations, ReachOnlyInviteesThatTheCallerMayChangeUnlessBooked) {
  InClient([] {
    const CZulEvent review = AnnBooksBenAndCleoLogsIn();
    const CZulContact ann = ContactOf("Ann Lee");
    const CZulContact ben = ContactOf("Ben Gray");
    const CZulContact cleo = ContactOf("Cleo Park");
    EXPECT_EQ(ErrorOf([&] { Invite(review, ann); }), Error::NoModifyAccess);
    LogIn(CZulUser::FindUser("Ben Gray", local));
    const CZulInvitation invitation(ben.GetInvitations()[0]);
    // Ben may change his own contact but not Cleo's, so the move fails at its target.
    EXPECT_EQ(ErrorOf([&] { invitation.SetInvitee(cleo); }), Error::NoModifyAccess);
    // A refused call must leave nothing half done: the invitation still names Ben, he has just the
    // one, and neither Ann nor Cleo has gained any.
    EXPECT_TRUE(invitation.GetInvitee() == ben);
    EXPECT_EQ(ben.GetInvitations().size(), 1);
    EXPECT_TRUE(ann.GetInvitations().empty());
    EXPECT_TRUE(cleo.GetInvitations().empty());
  });
}

}  // namespace
}  // namespace zul::test
