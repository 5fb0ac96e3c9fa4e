// A user's default remote server decides where the user's blocked time lives.

#include <string>

#include <zul/calendar/CZulEvent.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>

#include "support/Dates.h"
#include "support/PeerServers.h"
#include "support/Sessions.h"

namespace zul::test {
namespace {

constexpr const char* kPassword = "Nine Lighthouses";

/// Ingrid, who may log in from elsewhere with that password.
void MakeIngrid() {
  const AsAdministrator administrator;
  const CZulUser ingrid = CZulUser::MakeUser(CZulServer::LocalServer, "Ingrid", /*orExisting=*/false);
  ingrid.SetPassword(kPassword);
  ingrid.SetRemoteLoginAllowed(true);
}

/// Where the time of Ingrid of A is blocked, as A sees it: "A" for her own contact, "B" for that of her user on B;
/// then, after a space, the server of her home contact.
std::string WhereIngridIsBlocked(LID b, DID meeting) {
  const CZulSystemUserScope systemUser;
  const CZulEvent event(CZulObject::FindObject(CZulServer::GetLocalLID(), meeting, /*mustExist=*/true));
  const CZulUser here = CZulUser::FindUser("Ingrid", CZulServer::LocalServer);
  std::string where;
  if (here.GetContact().IsBlocking(event)) where += "A";
  if (CZulUser::FindUser("Ingrid", Server(b)).GetContact().IsBlocking(event)) where += "B";
  return where + " " + (here.GetHomeContact().GetLocationID() == b ? "B" : "A");
}

/// A meeting of A's that takes up the time of Ingrid's own contact; its DID.
DID BlockIngridHere() {
  const CZulSystemUserScope systemUser;
  const CZulEvent meeting(CZulEvent::Meeting, CZulServer::LocalServer, CZulACL::NoACL);
  meeting.SetDateTime(Between("2031-03-04 09:00", "2031-03-04 10:00"));
  CZulUser::FindUser("Ingrid", CZulServer::LocalServer).GetContact().BlockTime(meeting);
  return meeting.GetDataID();
}

/// Ingrid logs in here and on B, and makes `lid` her default remote server, 0 for none.
void IngridChoosesHerDefault(LID b, LID lid) {
  ASSERT_FALSE(CZulSession::Login("Ingrid", kPassword).IsNull());
  ASSERT_FALSE(CZulSession::AddServer(Server(b), "Ingrid", kPassword).IsNull());
  CZulUser::FindUser("Ingrid", CZulServer::LocalServer).SetDefaultRemoteServer(Server(lid));
}

using DefaultRemoteServer = PeerServerTest;

TEST_F(DefaultRemoteServer, TakesTheUsersBlockedTimeThereAndWithoutOneBringsItHome) {
  m_B.InClient(MakeIngrid);
  m_A.InClient(MakeIngrid);
  const LID b = m_A.InClient(Introduce, m_B.Port());
  ASSERT_EQ(b, m_B.Lid());
  // B keeps a block of A's meeting only while it knows A.
  m_B.InClient([](uint16_t port) { Introduce(port); }, m_A.Port());
  const DID meeting = m_A.InClient(BlockIngridHere);
  ASSERT_EQ(m_A.InClient(WhereIngridIsBlocked, b, meeting), "A A");

  m_A.InClient(IngridChoosesHerDefault, b, b);
  EXPECT_EQ(m_A.InClient(WhereIngridIsBlocked, b, meeting), "B B");
  m_A.Stop();
  m_A.Start();
  EXPECT_EQ(m_A.InClient(WhereIngridIsBlocked, b, meeting), "B B") << "as stored";

  m_A.InClient(IngridChoosesHerDefault, b, LID{0});
  EXPECT_EQ(m_A.InClient(WhereIngridIsBlocked, b, meeting), "A A");
}

}  // namespace
}  // namespace zul::test
