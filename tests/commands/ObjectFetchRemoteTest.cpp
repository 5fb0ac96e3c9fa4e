/*
 * Runs two servers, A and B, and checks what each of them stores when an object of B is fetched,
 * inserted or made from A. MakeBergen and MakeArendal set up the two sides, and LogInAsReader
 * opens the sessions through which A's client then works. In the tables, Local is 1 at the server
 * that owns an object and 0 for a copy elsewhere. The tests restart a server before they query it,
 * because rows may still wait in its command caches. The DIDs that the clients return tie the
 * steps together.
 */
#include <filesystem>
#include <string>

#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulTempObjectTemplate.h>
#include <zul/servers/CZulSession.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/Keywords.h>

#include "commands/object/FetchCommands.h"
#include "commands/object/InsertCommands.h"
#include "objects/CZulObjectRep.h"
#include "servers/Journal.h"
#include "servers/SessionStore.h"
#include "support/PeerServers.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using ObjectFetchRemote = PeerServerTest;
using Predefined = CZulKeyword::Predefined;

constexpr const char* kPassword = "Nine Lighthouses";

/// On B, Ingrid, who may log in from elsewhere, with an object of hers.
DID MakeBergen(bool mayCreateMore) {
  // The order matters: the types are made by the administrator, the object by Ingrid, and only
  // then may her right to create be taken away, since the object could not be stored without it.
  const CZulUser ingrid = MakeTrustedUser("Ingrid", kPassword);
  CZulType note;
  CZulType diary;
  {
    const AsAdministrator administrator;
    // The types are declared outside this block and bound in it, so they can still be used once
    // the administrator's scope has ended.
    note.Rebind(LocalType("Note", Scope::StringType));
    diary.Rebind(CZulType("Diary", Scope::StringType, CZulServer::LocalServer, CZulType::NoType, CZulACL::NoACL,
                          /*isInternal=*/false, /*isLocal=*/false, /*isPrivate=*/true));
  }
  SessionStore::Open({{ingrid, ingrid}});
  CZulTempObjectTemplate<CZulObject> draft(Scope::Object, CZulServer::LocalServer, CZulACL::NoACL);
  draft.AddKeywordP(CZulStringKeyword(Predefined::Company, "Fjord", CZulServer::LocalServer));
  draft.AddKeywordP(CZulStringKeyword(note, "Herring"));
  // A value of the private type, which B keeps to itself: the first test checks that it is missing
  // from A's copy.
  draft.AddKeywordP(CZulStringKeyword(diary, "Only here"));
  const DID did =
      CZulObject(draft, /*saveAsNew=*/true, /*onLocalServer=*/false, /*copyTimeBlocking=*/false).GetDataID();
  const AsAdministrator administrator;
  if (!mayCreateMore) ingrid.DenyCreateObject();
  return did;
}

/// On A, B, and Reader, who may create nothing either.
void MakeArendal(uint16_t port) {
  const AsAdministrator administrator;
  ASSERT_FALSE(CZulTCPIPServer("B", kLoopback, port).GetServerLID() == 0);
  CZulUser::MakeUser(CZulServer::LocalServer, "Reader", /*orExisting=*/false).DenyCreateObject();
}

void LogInAsReader(LID bergen) {
  const CZulUser reader = CZulUser::FindUser("Reader", CZulServer::LocalServer);
  // Two identities are in play: on A the client is Reader, while B sees Ingrid and judges by her
  // rights.
  SessionStore::Open({{reader, reader}});
  ASSERT_FALSE(CZulSession::AddServer(Server(bergen), "Ingrid", kPassword).IsNull());
}

/// A copy of an object's data under other numbers, as a peer may send it. Without a DID it keeps the original's as its
/// original DID, as a deleted object does.
struct Forged : CZulObject {
  Forged(const CZulObject& original, LID lid, DID did)
      : CZulObject(static_cast<CZulObjectOIDRep*>(original.GetObjectOIDRep().Clone())) {
    // The rep is a clone, so the new numbers do not touch the original.
    SetLocationID(lid);
    // With a did of 0, the first call sets the original's number and the second clears it, which
    // leaves that number as the original DID. With any other did, both calls set the same number.
    SetDataID(did != 0 ? did : original.GetDataID());
    SetDataID(did);
  }
};

std::string CompanyOf(const CZulObject& object) {
  // Serves only to say which type is wanted: the keyword that is found has its own value, such as
  // "Fjord". The type is looked for at the object's own server.
  const CZulKeyword company = CZulStringKeyword(Predefined::Company, "", Server(object.GetLocationID()));
  return CZulStringKeyword(object.GetFirstKeyword(company)).GetValue().ToUtf8();
}

TEST_F(ObjectFetchRemote, AnObjectOfAnotherServerIsCopiedHereAlsoForAUserWhoMayCreateNothing) {
  const DID did = m_B.InClient(MakeBergen, /*mayCreateMore=*/false);
  m_A.InClient(MakeArendal, m_B.Port());
  m_A.InClient(
      [](LID bergen, DID object) {
        LogInAsReader(bergen);
        // Reading the object is what brings the copy to A, although Reader may not create objects
        // there.
        EXPECT_EQ(CompanyOf(CZulObject::FindObject(bergen, object, /*mustExist=*/true)), "Fjord");
      },
      m_B.Lid(), did);
  // At its start a server writes what its command caches hold.
  m_A.Stop();
  m_A.Start();
  // The 0 marks the row as a copy.
  EXPECT_EQ(m_A.Query("select Local || ' ' || _Company from ZULObjects where OID_DID = " + std::to_string(did)),
            Rows{"0 Fjord"});
  EXPECT_EQ(m_A.Query("select Local || ' ' || StringValue from ZULValues where Column_Type = 3 and Record_DID = " +
                      std::to_string(did)),
            Rows{"0 Herring"})
      << "and nothing of a private type";

  // With B down, A has to answer from its own copy.
  m_B.Stop();
  m_A.InClient(
      [](LID bergen, DID object) {
        LogInAsReader(bergen);
        EXPECT_EQ(CompanyOf(CZulObject::FindObject(bergen, object, /*mustExist=*/true)), "Fjord") << "our copy";
        // A number that was never fetched, so A has no copy to offer, and B can't be asked.
        const CZulObject never(bergen, object + 1000, Scope::Object);
        EXPECT_EQ(ErrorOf([&] { CZulObjectFetchCmd(never, /*returnData=*/true, false).SendLocal(); }),
                  Error::InvalidObject);
      },
      m_B.Lid(), did);
}

// An insert of what exists is one repeated after its reply was lost: it is answered as done, and changes nothing.
TEST_F(ObjectFetchRemote, AnotherServerMayNotStoreOverAnObjectThatExists) {
  // Ingrid keeps her right to create, so the outcome can't be put down to a lack of it.
  const DID did = m_B.InClient(MakeBergen, /*mayCreateMore=*/true);
  m_A.InClient(MakeArendal, m_B.Port());
  m_A.InClient(
      [](LID bergen, DID stored) {
        LogInAsReader(bergen);
        const CZulObject object = CZulObject::FindObject(bergen, stored, /*mustExist=*/true);
        // No error comes back, although nothing is stored. Whether anything changed can be seen
        // only in B's table.
        EXPECT_EQ(ErrorOf([&] { CZulObjectInsertCmd(object, Locality::Local, CZulDateTime::NoDate).Send(bergen); }),
                  std::nullopt);
      },
      m_B.Lid(), did);
  m_B.Stop();
  m_B.Start();
  EXPECT_EQ(m_B.Query("select _Company from ZULObjects where OID_DID = " + std::to_string(did)), Rows{"Fjord"});
}

TEST_F(ObjectFetchRemote, AnotherServerMayNotStoreOverAnObjectThroughItsOriginalDIDNorStoreForAThirdServer) {
  const DID did = m_B.InClient(MakeBergen, /*mayCreateMore=*/true);
  m_A.InClient(MakeArendal, m_B.Port());
  m_A.InClient(
      [](LID bergen, DID stored) {
        LogInAsReader(bergen);
        // Without a DID, an object takes its original one when it is stored.
        const CZulObject object = CZulObject::FindObject(bergen, stored, /*mustExist=*/true);
        // Sent without a DID, but with the stored object's number as its original one, and with
        // another company. If B stored it under that number, "Fjord" would become "Forged".
        const Forged forged(object, bergen, 0);
        forged.RemoveKeywordsP(CZulStringKeyword(Predefined::Company, "", Server(bergen)));
        forged.AddKeywordP(CZulStringKeyword(Predefined::Company, "Forged", Server(bergen)));
        EXPECT_EQ(ErrorOf([&] { CZulObjectInsertCmd(forged, Locality::Local, CZulDateTime::NoDate).Send(bergen); }),
                  std::nullopt);

        // Carries A's own LID but is sent to B, which stores no objects of other servers and
        // answers InvalidServer.
        const Forged ours(object, CZulServer::GetLocalLID(), stored + 1000);
        EXPECT_EQ(ErrorOf([&] { CZulObjectInsertCmd(ours, Locality::Local, CZulDateTime::NoDate).Send(bergen); }),
                  Error::InvalidServer);

        // B's LID with an unused DID, so this one is really stored. Its sender calls it a conflict
        // copy, which would be a Local of 2 in the table.
        const Forged fresh(object, bergen, stored + 2000);
        CZulObjectInsertCmd(fresh, Locality::ConflictCopy, CZulDateTime::NoDate).Send(bergen);
      },
      m_B.Lid(), did);
  m_B.InClient(
      [](DID stored) {
        const CZulSystemUserScope systemUser;
        // Looks at the object as the running server has it; the query after the restart looks at
        // the row.
        EXPECT_EQ(CompanyOf(CZulObject::FindObject(CZulServer::GetLocalLID(), stored, /*mustExist=*/true)), "Fjord");
      },
      did);
  m_B.Stop();
  m_B.Start();
  EXPECT_EQ(m_B.Query("select _Company from ZULObjects where OID_DID = " + std::to_string(did)), Rows{"Fjord"});
  // The object that was refused must have left no row.
  EXPECT_EQ(m_B.Query("select count(*) from ZULObjects where OID_DID = " + std::to_string(did + 1000)), Rows{"0"});
  const std::string fresh = std::to_string(did + 2000);
  EXPECT_EQ(m_B.Query("select Local from ZULObjects where OID_DID = " + fresh), Rows{"1"})
      << "a server's own object is no copy there, whatever the sender says";
  EXPECT_EQ(m_B.Query("select distinct Local from ZULValues where Record_DID = " + fresh), Rows{"1"});
}

TEST_F(ObjectFetchRemote, AnObjectStoredOnAnotherServerFromHereIsCopiedHereToo) {
  m_B.InClient(MakeBergen, /*mayCreateMore=*/true);
  m_A.InClient(MakeArendal, m_B.Port());
  const DID did = m_A.InClient(
      [](LID bergen) {
        LogInAsReader(bergen);
        CZulTempObjectTemplate<CZulObject> draft(Scope::Object, Server(bergen), CZulACL::NoACL);
        draft.AddKeywordP(CZulStringKeyword(Predefined::Company, "Skerry", Server(bergen)));
        // Made on A, but for B: the draft names B as its server, and the object that comes back
        // has B's LID.
        const CZulObject stored(draft, /*saveAsNew=*/true, /*onLocalServer=*/false, /*copyTimeBlocking=*/false);
        EXPECT_EQ(stored.GetLocationID(), bergen);
        EXPECT_EQ(CompanyOf(stored), "Skerry");
        return stored.GetDataID();
      },
      m_B.Lid());
  // A DID of 0 would mean that nothing was stored, and the queries below would look for the wrong
  // row.
  ASSERT_NE(did, 0U);
  // Both servers, as the row is looked up on each.
  for (PeerServer* server : {&m_A, &m_B}) {
    server->Stop();
    server->Start();
  }
  // One query for both tables: the same DID must be B's own object there and a copy here.
  const std::string row = "select Local || ' ' || _Company from ZULObjects where OID_DID = " + std::to_string(did);
  EXPECT_EQ(m_B.Query(row), Rows{"1 Skerry"});
  EXPECT_EQ(m_A.Query(row), Rows{"0 Skerry"});
}

TEST_F(ObjectFetchRemote, AnObjectStoredWhileItsServerIsDownIsACopyHereAndReachesItsServerOnceItIsBack) {
  m_B.InClient(MakeBergen, /*mayCreateMore=*/true);
  m_A.InClient(MakeArendal, m_B.Port());
  const std::string log = m_A.InClient(
      [](LID bergen) {
        const CZulSystemUserScope systemUser;
        // The log is sent every second, so the wait at the end stays short.
        Server(bergen).SetSyncInterval(1);
        // Else a synchronisation drops the copy once the object has reached its server.
        Server(bergen).SetSyncEverything(true, /*updateNow=*/false);
        // Done while B still runs; the draft below is made when it no longer does.
        Server(bergen).LoadTypes();
        return Journal::PathFor(JournalKind::Log, bergen);
      },
      m_B.Lid());
  m_B.Stop();
  const DID did = m_A.InClient(
      [](LID bergen) {
        const CZulSystemUserScope systemUser;
        CZulTempObjectTemplate<CZulObject> draft(Scope::Object, Server(bergen), CZulACL::NoACL);
        draft.AddKeywordP(CZulStringKeyword(Predefined::Company, "Lighthouse", Server(bergen)));
        // B can't be reached, yet the object gets its DID at once. The last query finds it on B
        // under this same number.
        return CZulObject(draft, /*saveAsNew=*/true, /*onLocalServer=*/false, /*copyTimeBlocking=*/false).GetDataID();
      },
      m_B.Lid());
  ASSERT_NE(did, 0U);
  // Larger than an empty log, so the insert is waiting in it for B.
  EXPECT_GT(std::filesystem::file_size(log), kEmptyLogBytes);
  // Killed, not stopped, so the object and its log entry have to come through without an orderly
  // end.
  m_A.Kill();
  m_A.Start();
  m_B.Start();
  // The log shrinks to its empty size once the entry has been sent, which happens some time after
  // B is up again.
  WaitUntil([&] { return std::filesystem::file_size(log) == kEmptyLogBytes; });
  for (PeerServer* server : {&m_A, &m_B}) {
    server->Stop();
    server->Start();
  }
  const std::string row = "select Local || ' ' || _Company from ZULObjects where OID_DID = " + std::to_string(did);
  EXPECT_EQ(m_A.Query(row), Rows{"0 Lighthouse"});
  EXPECT_EQ(m_B.Query(row), Rows{"1 Lighthouse"});
}

}  // namespace
}  // namespace zul::test
