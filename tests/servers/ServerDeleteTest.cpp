#include <string>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulSimpleEventRepeatSpec.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulMemoryBlob.h>
#include <zul/servers/CZulServer.h>

#include "support/Dates.h"
#include "support/PeerServers.h"
#include "support/Sessions.h"

namespace zul::test {
namespace {

using ServerDeletion = PeerServerTest;

/// On B: a weekly series, a blob and a contact; the contact's DID.
DID StoreSeriesBlobAndContact() {
  const CZulSystemUserScope systemUser;
  const CZulEvent event(CZulEvent::Meeting, CZulServer::LocalServer, CZulACL::NoACL);
  event.SetDateTime(Between("2031-03-04 09:00", "2031-03-04 10:00"));
  CZulSimpleEventRepeatSpec(event, 3).RepeatWeekly();
  const CZulMemoryBlob blob(CZulServer::LocalServer, CZulACL::NoACL);
  return CZulContact(CZulServer::LocalServer, CZulACL::NoACL).GetDataID();
}

/// On A: Ann, whose default remote server is B, and whose home contact is that contact of B's. She has no user on B,
/// so the default alone would take her home back.
void AnnLivesOn(LID b, DID contact) {
  const AsAdministrator administrator;
  const CZulUser ann = CZulUser::MakeUser(CZulServer::LocalServer, "Ann Lee", /*orExisting=*/false);
  ann.SetDefaultRemoteServer(Server(b));
  ann.SetHomeContact(CZulContact(CZulObject::FindObject(b, contact, /*mustExist=*/true)));
  ASSERT_EQ(ann.GetHomeContact().GetLocationID(), b);
}

TEST_F(ServerDeletion, TakesTheCopiesOfItsSeriesAndBlobsAndTheDefaultOfThoseWhoLiveThere) {
  m_B.Start();
  const DID contact = m_B.InClient(StoreSeriesBlobAndContact);
  const LID b = m_A.InClient(IntroduceCopyingEverything, m_B.Port());
  m_A.InClient(AnnLivesOn, b, contact);
  const std::string lid = std::to_string(b);
  const std::string counts = "select (select count(*) from ZULEventRepeats where RepeatLID = " + lid +
                             "), (select count(*) from ZULBlobs where Blob_LID = " + lid +
                             "), (select count(*) from ZULEntities where Name = 'Ann Lee' and DefaultServer_DID <> 0)";
  m_A.Stop();
  ASSERT_EQ(m_A.Query(counts), Rows({"1|1|1"}));
  m_A.Start();

  m_A.InClient(
      [](LID server) {
        const AsAdministrator administrator;
        Server(server).Delete();
      },
      b);
  m_A.Stop();
  EXPECT_EQ(m_A.Query(counts), Rows({"0|0|0"}));
}

}  // namespace
}  // namespace zul::test
