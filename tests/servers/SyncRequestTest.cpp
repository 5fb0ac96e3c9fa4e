#include <string>

#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulMemoryBlob.h>
#include <zul/servers/CZulTCPIPServer.h>

#include "foundation/Text.h"
#include "support/PeerServers.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using SyncRequest = PeerServerTest;

/// B, which the calling client's server then keeps a copy of in full.
LID IntroduceCopyingAll(uint16_t port) {
  const LID lid = Introduce(port);
  const CZulSystemUserScope systemUser;
  Server(lid).SetSyncEverything(true, /*updateNow=*/false);
  return lid;
}

void Synchronise(LID lid) { Server(lid).CacheRemoteObjects(); }

std::string Stamp(DID did, const CZulDateTime& time) {
  return Format("%u %04d-%02d-%02d %02d:%02d:%02d\n", did, time.GetYear(), time.GetMonth(), time.GetDayOfMonth(),
                time.GetHour(), time.GetMinute(), time.GetSecond());
}

struct Owned {
  DID contact = 0;
  DID plan = 0;
};

Owned MakeOwned() {
  const AsAdministrator administrator;
  const CZulContact contact(CZulServer::LocalServer, CZulACL::NoACL);
  const CZulMemoryBlob plan(CZulServer::LocalServer, CZulACL::NoACL);
  plan.SetData("Plan", 4);
  return {contact.GetDataID(), plan.GetDataID()};
}

void DeleteOwned(Owned owned) {
  const AsAdministrator administrator;
  const LID here = CZulServer::GetLocalLID();
  CZulOID::FindOID(here, owned.contact, /*mustExist=*/true).Delete();
  CZulOID::FindOID(here, owned.plan, Scope::MemoryBlob, /*mustExist=*/true).Delete();
}

/// On A: the data of both copies is dropped, as a refresh that failed halfway leaves it. Returns their time stamps.
std::string Collapse(LID lid, Owned owned) {
  const CZulSystemUserScope systemUser;
  std::string times;
  for (const CZulOID& copy : {CZulOID::FindOID(lid, owned.contact, /*mustExist=*/true),
                              CZulOID::FindOID(lid, owned.plan, Scope::MemoryBlob, /*mustExist=*/true)}) {
    times += Stamp(copy.GetDataID(), copy.GetLastModified(/*fetch=*/false));
    copy.Collapse();
  }
  return times;
}

/// What the next request will name of the two, with the times it will give.
std::string Requested(LID lid, Owned owned) {
  const CZulSystemUserScope systemUser;
  const CZulServer server = Server(lid);
  CZulList<DID> dids;
  CZulList<CZulDateTime> times;
  server.GetObjectDIDsAndTimes(dids, times, Scope::NoScope);
  CZulList<DID> blobDIDs;
  CZulList<CZulDateTime> blobTimes;
  server.GetBlobDIDsAndTimes(blobDIDs, blobTimes);
  std::string named;
  const auto name = [&](const CZulList<DID>& listed, const CZulList<CZulDateTime>& stamps, DID did) {
    for (int index = 0; index < listed.size(); ++index) {
      if (listed[index] == did) named += Stamp(did, stamps[index]);
    }
  };
  name(dids, times, owned.contact);
  name(blobDIDs, blobTimes, owned.plan);
  return named;
}

// The owner answers for what the request names: a copy left out is never dropped, and one listed with the owner's
// time is never refreshed.
TEST_F(SyncRequest, NamesEveryCopyHeldHereWithItsOwnTimeWhateverTheOwnerSaysOfIt) {
  const Owned owned = m_B.InClient(MakeOwned);
  const LID b = m_A.InClient(IntroduceCopyingAll, m_B.Port());
  m_A.InClient(Synchronise, b);
  const std::string held = m_A.InClient(Collapse, b, owned);
  ASSERT_EQ(m_A.InClient(Requested, b, owned), held);
  m_B.InClient(DeleteOwned, owned);
  EXPECT_EQ(m_A.InClient(Requested, b, owned), held);
}

}  // namespace
}  // namespace zul::test
