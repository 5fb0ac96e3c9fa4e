/*
 * Exercises a process's table of blobs, which it fills, searches, lists and clears through the
 * local server object and in places through CZulBlobTable itself. Claiming builds blobs whose data
 * IDs the test picks, so the first three cases need no stored blob. Listed copies the server's IDs
 * into a plain vector for comparison. The last case stores a blob in one client and lists it from
 * another.
 */
#include <vector>

#include <zul/directory/CZulACL.h>
#include <zul/objects/CZulMemoryBlob.h>
#include <zul/servers/CZulServer.h>

#include "objects/MemoryBlobRep.h"
#include "servers/CZulBlobTable.h"
#include "support/ServerTest.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using BlobTable = ServerTest;

const CZulServer& local = CZulServer::LocalServer;

/// A blob of this process alone that claims `did` on the local server.
CZulBlob Claiming(DID did) {
  auto* rep = new CZulMemoryBlobOIDRep(local.GetServerLID(), did, Scope::MemoryBlob);
  const CZulBlob blob{CZulOID(static_cast<CZulOIDRep*>(rep))};
  auto* data = new CZulMemoryBlobRep;
  data->m_Temporary = true;
  rep->SetData(data);
  return blob;
}

std::vector<DID> Listed() {
  std::vector<DID> dids;
  for (const DID did : local.GetBlobDIDs()) dids.push_back(did);
  return dids;
}

TEST_F(BlobTable, ListsAServersBlobsInTheTextOrderOfTheirKeys) {
  InClient([] {
    for (const DID did : {9u, 10u, 100u, 2u}) EXPECT_TRUE(local.AddBlob(Claiming(did)));
    // IDs are ordered as text, so 2 comes after 100 and 10. Bare "10" would sort before "100", so
    // the order is that of whole keys and not of the digits alone.
    EXPECT_EQ(Listed(), (std::vector<DID>{100, 10, 2, 9}));
    const CZulOIDListT<CZulBlob> blobs = local.GetBlobs();
    ASSERT_EQ(blobs.size(), 4);
    EXPECT_EQ(blobs[0].GetDataID(), 100u);
  });
}

TEST_F(BlobTable, KeepsTheFirstEntryOfADIDAndRefusesABlobWithoutOne) {
  InClient([] {
    const CZulBlob first = Claiming(5);
    EXPECT_TRUE(local.AddBlob(first));
    EXPECT_FALSE(local.AddBlob(Claiming(5)));
    // Compared as handles, since the blobs' own equality can also hold for two blobs with the same
    // content.
    EXPECT_TRUE(CZulHandle(local.FindBlob(5)) == CZulHandle(first));
    EXPECT_EQ(ErrorOf([] { local.AddBlob(Claiming(0)); }), Error::InvalidObject);
    EXPECT_EQ(Listed(), (std::vector<DID>{5}));
  });
}

TEST_F(BlobTable, ForgetsRemovedBlobsAndThoseOfARemovedServer) {
  InClient([] {
    for (const DID did : {1u, 2u, 3u}) local.AddBlob(Claiming(did));
    local.RemoveBlob(2);
    // No blob has the ID 7; removing it must neither fail nor touch the others.
    local.RemoveBlob(7);
    EXPECT_TRUE(local.FindBlob(2).IsNull());
    EXPECT_EQ(Listed(), (std::vector<DID>{1, 3}));
    CZulBlobTable::RemoveServerBlobs(local.GetServerLID() + 1000);
    EXPECT_EQ(Listed(), (std::vector<DID>{1, 3}));
    CZulBlobTable::RemoveServerBlobs(local.GetServerLID());
    EXPECT_TRUE(Listed().empty());
    EXPECT_TRUE(CZulBlobTable::FindBlob(CZulServer::NoServer, 1).IsNull());
  });
}

TEST_F(BlobTable, ListsTheBlobsThatTheServerStoredInEveryProcess) {
  const DID did = InClient([] {
    const AsAdministrator administrator;
    return CZulMemoryBlob(local, CZulACL::NoACL).GetDataID();
  });
  InClient(
      [](DID stored) {
        EXPECT_EQ(Listed(), (std::vector<DID>{stored}));
        // Destroy drops the process's table, so the second listing cannot rest on what the first
        // one gathered.
        CZulBlobTable::Destroy();
        EXPECT_EQ(Listed(), (std::vector<DID>{stored}));
      },
      did);
}

}  // namespace
}  // namespace zul::test
