#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulInvitation.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/CZulKeyword.h>

#include "servers/Journal.h"
#include "servers/SessionStore.h"
#include "support/Dates.h"
#include "support/PeerServers.h"
#include "support/Wait.h"

namespace zul::test {
namespace {

using RemoteMeetings = PeerServerTest;

const CZulDateTimeRange kReview = Between("2031-03-03 09:00", "2031-03-03 10:00");

LID Introduce(const std::string& name, uint16_t port) {
  const CZulSystemUserScope systemUser;
  return CZulTCPIPServer(CZulString(name.c_str()), kLoopback, port).GetServerLID();
}

/// Copies the other server's users and types here again, since its users were made after the servers met.
void LoadTablesOf(LID server) {
  const CZulSystemUserScope systemUser;
  Server(server).LoadRemoteTables(/*force=*/true);
}

void LogIn(const CZulString& name, const CZulServer& server) {
  const CZulSystemUserScope systemUser;
  const CZulUser user = CZulUser::FindUser(name, server);
  SessionStore::Open({{user, user}});
}

void MakeUsers(std::initializer_list<const char*> names) {
  LogIn("Administrator", CZulServer::LocalServer);
  for (const char* name : names) CZulUser::MakeUser(CZulServer::LocalServer, name, /*orExisting=*/false);
}

/// Ben's contact, on B, as the calling process knows it.
CZulContact Ben(LID b) {
  const CZulSystemUserScope systemUser;
  return CZulUser::FindUser("Ben Gray", Server(b)).GetContact();
}

/// Ann, on A and on B, books Ben of B to her review.
DID AnnBooksBen(LID b) {
  {
    const CZulSystemUserScope systemUser;
    const CZulUser here = CZulUser::FindUser("Ann Lee", CZulServer::LocalServer);
    const CZulUser there = CZulUser::FindUser("Ann Lee", Server(b));
    SessionStore::Open({{here, here}});
    SessionStore::SetUsers(b, SessionUsers{there, there});
  }
  const CZulEvent review(CZulEvent::Meeting, CZulServer::LocalServer, CZulACL::NoACL);
  review.SetDateTime(kReview);
  review.SetTitle("Review");
  review.Book(Ben(b), /*required=*/true, CZulInvitation::Invite, /*repeat=*/false);
  return review.GetDataID();
}

/// What Ben sees on his own server: whether his time is taken, and how many invitations he has.
std::string WhatBenSees() {
  LogIn("Ben Gray", CZulServer::LocalServer);
  const CZulContact ben = Ben(CZulServer::GetLocalLID());
  return std::string(ben.IsFreeTime(kReview) ? "free, " : "busy, ") + std::to_string(ben.GetInvitations().size()) +
         " invitation(s)";
}

std::string BenAnswers(bool yes, bool remove) {
  LogIn("Ben Gray", CZulServer::LocalServer);
  const CZulObjectListT<CZulObject> invitations = Ben(CZulServer::GetLocalLID()).GetInvitations();
  EXPECT_EQ(invitations.size(), 1);
  if (!invitations.empty()) CZulInvitation(invitations[0]).RSVP(yes, remove);
  return WhatBenSees();
}

/// Whether a user who is not Ben may answer Ben's invitation.
std::optional<Error> CleoAnswers() {
  LogIn("Cleo Park", CZulServer::LocalServer);
  const CZulObjectListT<CZulObject> invitations = Ben(CZulServer::GetLocalLID()).GetInvitations();
  EXPECT_EQ(invitations.size(), 1);
  if (invitations.empty()) return std::nullopt;
  return ErrorOf([&] { CZulInvitation(invitations[0]).RSVP(/*yes=*/true, /*remove=*/true); });
}

std::string TimeBlocksOf(DID did) {
  return "select count(*) from ZULValues where Record_DID = " + std::to_string(did) +
         " and Column_DID = " + std::to_string(CZulKeyword::GetKeywordDIDFromID(Predefined::Time_Block));
}

TEST_F(RemoteMeetings, AnInviteeOnAnotherServerAnswersAndIsBookedAgainWhileItsServerIsDown) {
  m_B.Start();
  ASSERT_EQ(m_A.InClient([](uint16_t port) { return Introduce("B", port); }, m_B.Port()), m_B.Lid());
  ASSERT_EQ(m_B.InClient([](uint16_t port) { return Introduce("A", port); }, m_A.Port()), m_A.Lid());
  m_B.InClient([] { MakeUsers({"Ben Gray", "Ann Lee", "Cleo Park"}); });
  m_A.InClient(
      [](LID b) {
        {
          const CZulSystemUserScope systemUser;
          Server(b).SetSyncInterval(1);
        }
        MakeUsers({"Ann Lee"});
      },
      m_B.Lid());

  m_A.InClient(LoadTablesOf, m_B.Lid());
  m_A.InClient(AnnBooksBen, m_B.Lid());
  EXPECT_EQ(m_B.InClient(WhatBenSees), "busy, 1 invitation(s)");
  m_B.InClient(LoadTablesOf, m_A.Lid());
  EXPECT_EQ(m_B.InClient(CleoAnswers), Error::NoModifyAccess);
  EXPECT_EQ(m_B.InClient(WhatBenSees), "busy, 1 invitation(s)");
  EXPECT_EQ(m_B.InClient(BenAnswers, false, false), "free, 1 invitation(s)");
  EXPECT_EQ(m_B.InClient(BenAnswers, true, true), "busy, 0 invitation(s)");

  const std::string log = m_A.InClient([](LID b) { return Journal::PathFor(JournalKind::Log, b); }, m_B.Lid());
  m_B.Stop();
  m_A.InClient(AnnBooksBen, m_B.Lid());
  EXPECT_GT(std::filesystem::file_size(log), kEmptyLogBytes);
  m_A.Kill();
  m_A.Start();
  m_B.Start();
  WaitUntil([&] { return std::filesystem::file_size(log) == kEmptyLogBytes; });
  EXPECT_EQ(m_B.InClient(WhatBenSees), "busy, 1 invitation(s)");

  const DID ben = m_B.InClient([] { return Ben(CZulServer::GetLocalLID()).GetDataID(); });
  m_A.Stop();
  m_B.Stop();
  EXPECT_EQ(m_B.Query(TimeBlocksOf(ben)), Rows{"2"}) << "one block for each review, none doubled";
}

/// On A: one of A's contacts, and an event on B that names it as its required invitee. Booking is not asked for, as B
/// could not reach A to book the contact there.
std::vector<DID> NameAContactOnB(LID b) {
  const CZulSystemUserScope systemUser;
  const CZulContact contact(CZulServer::LocalServer, CZulACL::NoACL);
  const CZulEvent review(CZulEvent::Meeting, Server(b), CZulACL::NoACL);
  review.SetDateTime(kReview);
  review.AddKeyword(CZulOIDKeyword(CZulKeyword::Required_Invitee, contact, Server(b)));
  return {review.GetDataID(), contact.GetDataID()};
}

/// On B: the required invitees that B's copy of the event names, as "LID/DID".
std::string InviteesOnB(DID event) {
  const CZulSystemUserScope systemUser;
  std::string named;
  const CZulObject review = CZulObject::FindObject(CZulServer::GetLocalLID(), event, /*mustExist=*/true);
  for (const CZulKeyword& value :
       review.GetKeywords(CZulOIDKeyword(CZulKeyword::Required_Invitee, CZulOID::NoOID, CZulServer::LocalServer))) {
    const CZulOID invitee = CZulOIDKeyword(value).GetValue();
    named += invitee.IsNull()
                 ? "none "
                 : std::to_string(invitee.GetLocationID()) + "/" + std::to_string(invitee.GetDataID()) + " ";
  }
  return named;
}

void Collapse(DID event) {
  const CZulSystemUserScope systemUser;
  CZulObject::FindObject(CZulServer::GetLocalLID(), event, /*mustExist=*/true).Collapse();
}

// B holds what A's client stored, whether or not B was introduced to A, and while A is down: neither B's start nor a
// load of the event from its rows drops a value because A cannot be asked about the object that it names.
TEST_F(RemoteMeetings, AnEventKeepsAnInviteeOfAServerThatCannotBeAskedOverARestart) {
  m_B.Start();
  ASSERT_EQ(m_A.InClient([](uint16_t port) { return Introduce("B", port); }, m_B.Port()), m_B.Lid());
  const std::string row = "select IDValue_LID, IDValue_DID from ZULValues where Column_DID = " +
                          std::to_string(CZulKeyword::GetKeywordDIDFromID(Predefined::Required_Invitee)) +
                          " and Record_DID = ";
  for (const bool bKnowsA : {false, true}) {
    SCOPED_TRACE(bKnowsA ? "B knows A" : "B does not know A");
    m_A.Start();
    if (bKnowsA) {
      ASSERT_EQ(m_B.InClient([](uint16_t port) { return Introduce("A", port); }, m_A.Port()), m_A.Lid());
    }
    ASSERT_EQ(m_B.InClient([](LID a) { return Server(a).IsNull(); }, m_A.Lid()), !bKnowsA);
    const std::vector<DID> dids = m_A.InClient(NameAContactOnB, m_B.Lid());
    const std::string named = std::to_string(m_A.Lid()) + "/" + std::to_string(dids[1]) + " ";
    ASSERT_EQ(m_B.InClient(InviteesOnB, dids[0]), named);

    m_A.Stop();
    m_B.Stop();
    EXPECT_EQ(m_B.Query(row + std::to_string(dids[0])),
              Rows{std::to_string(m_A.Lid()) + "|" + std::to_string(dids[1])});
    m_B.Start();
    EXPECT_EQ(m_B.InClient(InviteesOnB, dids[0]), named) << "as the server loaded it";
    m_B.InClient(Collapse, dids[0]);
    EXPECT_EQ(m_B.InClient(InviteesOnB, dids[0]), named) << "as a fetch reads it again";
  }
}

}  // namespace
}  // namespace zul::test
