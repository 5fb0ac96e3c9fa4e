/*
 * Runs a server A against a peer B and checks how A records, keeps and ends conflicts over its
 * copies of B's objects. Most tests introduce B to A, plant or read copies on A, note conflicts
 * from a client process of A, then bring B up or down and ask again. What a client is told is
 * compared with the rows that A has stored, often across a stop or kill. The order of B's starts
 * and stops matters, because asking about a conflict can also end it once B can answer. The first
 * test stands apart and compares the streamed bytes of log entries, with no server.
 */
#include <string>
#include <vector>

#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulObjectListT.h>
#include <zul/objects/CZulTempObjectTemplate.h>
#include <zul/servers/CZulConflictTable.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/Keywords.h>

#include "commands/conflict/ConflictTableCommands.h"
#include "servers/CZulConflictTableLogEntry.h"
#include "support/PeerServers.h"
#include "support/Streams.h"
#include "support/Wait.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using Conflicts = PeerServerTest;

TEST(ConflictLogEntry, HoldsTheHeadTheOperationAndTheObject) {
  const ConflictHead head{LogHead::For(2102, 2101), {}};
  const std::string nobody = " 00 00 00 00 00 00 00 00 00 00 00 00";
  // The class, the length, and the common head: the destination, two users and two depths.
  const auto start = [&](const char* length) {
    return std::string("41 0B F2 CF ") + length + " 00 00 00 " + kStreamHeader + " 36 08 00 00" + nobody + nobody +
           " 00 00 00 00";
  };
  // After the common head comes the kind of change, 0, 1 or 2, then its payload, integers low byte
  // first: 2102 is 0x836, hence 36 08 00 00, and 5001 is 0x1389, hence 89 13 00 00. The length
  // grows with the payload: this entry has a DID and a scope more than the remove-all entry, so
  // 0x3D is 8 above 0x35.
  EXPECT_EQ(Streamed(CZulConflictTableLogEntryRep::Queued(head, QueuedConflictAdd{2102, 5001, Scope::Contact})),
            start("3D") + " 00 00 00 00 36 08 00 00 89 13 00 00 0F 00 00 00");
  // The contact as a streamed copy: LID, DID, original DID, scope, "CZulBlockableOIDRep", no time and no data.
  const CZulObject contact(CZulOID::MakeOID(2102, 5001, Scope::Contact));
  EXPECT_EQ(Streamed(CZulConflictTableLogEntryRep::Queued(head, QueuedConflictRemove{contact})),
            start("4D") + " 01 00 00 00 36 08 00 00 89 13 00 00 89 13 00 00 0F 00 00 00 DC 07 03 99 00 00 00 00" +
                " 00 00 00 00");
  EXPECT_EQ(Streamed(CZulConflictTableLogEntryRep::Queued(head, QueuedConflictRemoveAll{2102})),
            start("35") + " 02 00 00 00 36 08 00 00");
}

/// Copies on A of B's objects 5001 and 5002, each with a value; B itself has neither.
void InsertCopies(TestServer& server, LID b) {
  const std::string lid = std::to_string(b);
  // The rows go straight into A's database, so B never hears of these objects. Local starts at 0
  // here and in the values below; the 2 that a test reads later is therefore the mark left by
  // noting the conflict.
  server.Query(
      "insert into ZULObjects (OID_Type, OID_LID, OID_DID, Owner_DID, ACL, xTimestamp, Local, _Last_Name) "
      "values (1, " +
      lid + ", 5001, 37, '', '2027-01-05 10:00:00.000', 0, 'One'), (1, " + lid +
      ", 5002, 37, '', '2027-01-05 10:00:00.000', 0, 'Two')");
  server.Query(
      "insert into ZULValues (Record_LID, Record_DID, Column_LID, Column_DID, SequenceNumber, Column_Type, "
      "StringValue, NumberValue, Local) values (" +
      lid + ", 5001, " + lid + ", 6, 1, 3, 'x', 0, 0), (" + lid + ", 5002, " + lid + ", 6, 1, 3, 'y', 0, 0)");
}

CZulObject CopyOf(LID b, DID did) { return CZulObject(CZulOID::FindOID(b, did, Scope::Object, /*mustExist=*/true)); }

// Copied into a vector so that a test can compare the DIDs and their order in one step.
std::vector<DID> Listed(LID b) {
  const CZulList<DID> dids = CZulConflictTable::GetConflictDIDList(b);
  return {dids.begin(), dids.end()};
}

// Needs both copies in place, no conflict on A yet, and B down. With B up, the question about 5001
// near the end would reach a server that lacks the object.
void NoteBoth(LID b) {
  const AsAdministrator administrator;
  EXPECT_FALSE(CZulConflictTable::Conflicts());
  EXPECT_FALSE(CZulConflictTable::HasConflict(CZulObject::NoObject));
  CZulConflictTable::NoteConflict(CopyOf(b, 5001));
  CZulConflictTable::NoteConflict(CopyOf(b, 5002));
  // Noting the same object twice must not add a second entry: the list below still holds 5001 and
  // 5002 once.
  CZulConflictTable::NoteConflict(CopyOf(b, 5001));
  EXPECT_TRUE(CZulConflictTable::Conflicts());
  EXPECT_EQ(Listed(b), std::vector<DID>({5001, 5002}));
  EXPECT_TRUE(CZulConflictTable::HasConflict(b, 5002));
  EXPECT_FALSE(CZulConflictTable::HasConflict(b, 5003));
  // B is off line, so it is not asked.
  EXPECT_TRUE(CZulConflictTable::HasConflict(CopyOf(b, 5001)));
  // A LID without conflicts gives an empty list, not an error.
  EXPECT_TRUE(Listed(b + 1).empty());
}

TEST_F(Conflicts, AreKeptInTheirRowsWithTheConflictCopyAndAnUnknownObjectDoesNotStopTheLoad) {
  m_B.Start();
  const LID b = m_A.InClient(Introduce, m_B.Port());
  m_B.Stop();
  InsertCopies(m_A, b);
  m_A.InClient(NoteBoth, b);
  const std::string lid = std::to_string(b);
  // The rows may reach the database after NoteConflict has returned, so this polls. The Local
  // marks are then read without another wait, so they must be stored no later than the conflict
  // rows.
  WaitUntil([&] { return m_A.Query("select count(*) from ZULConflicts") == Rows({"2"}); });
  EXPECT_EQ(m_A.Query("select OID_DID, Local from ZULObjects where OID_LID = " + lid + " order by 1"),
            Rows({"5001|2", "5002|2"}));
  EXPECT_EQ(m_A.Query("select Record_DID, Local from ZULValues where Record_LID = " + lid + " order by 1"),
            Rows({"5001|2", "5002|2"}));

  // A conflict of an object that nobody has any more, and one of a server that nobody knows.
  m_A.Query("insert into ZULConflicts values (1, " + lid + ", 5999), (1, 77, 5001)");
  // The two rows were added behind the server's back, so A has to restart to load them.
  m_A.Stop();
  m_A.Start();
  m_A.InClient(
      [](LID remote) {
        // 5999 has a row but no object on A, so it is left out while its neighbours still load.
        EXPECT_EQ(Listed(remote), std::vector<DID>({5001, 5002}));
        CZulConflictTableRemoveAllCmd(remote).SendLocal();
        EXPECT_TRUE(Listed(remote).empty());
        // The row of server 77 is still stored at this point, yet it does not count as a conflict.
        EXPECT_FALSE(CZulConflictTable::Conflicts());
      },
      b);
  // This count covers the row of 5999 too, so the row of an unknown object must also be gone by
  // now.
  WaitUntil([&] { return m_A.Query("select count(*) from ZULConflicts where OID_LID = " + lid) == Rows({"0"}); });
  EXPECT_EQ(m_A.Query("select OID_LID, OID_DID from ZULConflicts"), Rows({"77|5001"})) << "only B's go";
}

TEST_F(Conflicts, EndOnlyWhenTheServerHasNoSuchObject) {
  m_B.Start();
  const LID b = m_A.InClient(Introduce, m_B.Port());
  m_B.Stop();
  InsertCopies(m_A, b);
  m_A.InClient(NoteBoth, b);

  // B is back, and has neither object. It is down again by the second question, and the conflict stays.
  m_B.Start();
  m_A.InClient(
      [](LID remote) {
        const AsAdministrator administrator;
        CZulServer::FindServer(remote).AttemptToGoOnline();
        // This question has a side effect: B is on line and answers that it lacks 5001, which ends
        // that conflict. The list on the next line is down to 5002.
        EXPECT_FALSE(CZulConflictTable::HasConflict(CopyOf(remote, 5001)));
        EXPECT_EQ(Listed(remote), std::vector<DID>({5002}));
        // Starts as the opposite of the expected answer, so the check fails if the call leaves it
        // untouched.
        bool removed = false;
        // The other way to end a conflict: looking for B's version finds none, so the result is
        // null, the flag is set and the last entry goes.
        EXPECT_TRUE(CZulConflictTable::FindRemoteEquivalant(CopyOf(remote, 5002), removed).IsNull());
        EXPECT_TRUE(removed);
        EXPECT_FALSE(CZulConflictTable::Conflicts());
      },
      b);
  WaitUntil([&] { return m_A.Query("select count(*) from ZULConflicts") == Rows({"0"}); });
}

TEST_F(Conflicts, StayWhileTheServerCannotAnswer) {
  m_B.Start();
  const LID b = m_A.InClient(Introduce, m_B.Port());
  m_B.Stop();
  InsertCopies(m_A, b);
  m_A.InClient(NoteBoth, b);
  m_B.Start();
  // The client runs beside the test, and the two take turns: it reports "online", the test kills B
  // and reports "down", and the client asks after that. Without this order B might still answer
  // that it lacks the objects, and the conflicts would end.
  auto client = m_A.SpawnClient(
      [](LID remote) {
        const AsAdministrator administrator;
        CZulServer::FindServer(remote).AttemptToGoOnline();
        Reach("online");
        Await("down");
        EXPECT_EQ(CZulConflictTable::GetConflictList().size(), 2);
        // No answer from B is not the same as B lacking the object, so the conflict stays.
        EXPECT_TRUE(CZulConflictTable::HasConflict(CopyOf(remote, 5001)));
        EXPECT_EQ(Listed(remote), std::vector<DID>({5001, 5002}));
      },
      b);
  Await("online");
  m_B.Kill();
  Reach("down");
  client.Wait();
}

TEST_F(Conflicts, ThatEndedStayEndedWhenTheServerIsKilledAtOnce) {
  m_B.Start();
  const LID b = m_A.InClient(Introduce, m_B.Port());
  m_B.Stop();
  InsertCopies(m_A, b);
  m_A.InClient(NoteBoth, b);
  m_B.Start();
  m_A.InClient(
      [](LID remote) {
        const AsAdministrator administrator;
        CZulServer::FindServer(remote).AttemptToGoOnline();
        EXPECT_FALSE(CZulConflictTable::HasConflict(CopyOf(remote, 5001))) << "B has no such object";
      },
      b);
  // Killed with no wait in between, so the end of the conflict must already be kept durably when
  // HasConflict returns. 5002 was never asked about and has to survive.
  m_A.Kill();
  m_A.Start();
  EXPECT_EQ(m_A.Query("select OID_DID from ZULConflicts"), Rows({"5002"}));
  EXPECT_FALSE(m_A.InClient([](LID remote) { return CZulConflictTable::HasConflict(remote, 5001); }, b));
}

TEST_F(Conflicts, AreResolvedOnlyWithATemporaryOfAnObjectInConflict) {
  m_B.Start();
  const LID b = m_A.InClient(Introduce, m_B.Port());
  m_B.Stop();
  InsertCopies(m_A, b);
  m_A.InClient(
      [](LID remote) {
        const AsAdministrator administrator;
        const CZulObject copy = CopyOf(remote, 5001);
        // The copy exists, but nothing has been noted for it yet, so there is no conflict to
        // resolve.
        EXPECT_EQ(ErrorOf([&] { CZulConflictTable::RemoveConflict(CZulTempObjectTemplate<CZulObject>(copy, false)); }),
                  Error::ConflictNotRecorded)
            << "not in conflict";
        CZulConflictTable::NoteConflict(copy);
        // Now the conflict is noted, but the result would have to be written back to B, which is
        // down. The same error comes back, and the entry must remain so that the user can try
        // again.
        EXPECT_EQ(ErrorOf([&] { CZulConflictTableRemoveCmd(copy, /*writeBack=*/true).SendLocal(); }),
                  Error::ConflictNotRecorded)
            << "B is off line";
        EXPECT_TRUE(CZulConflictTable::HasConflict(remote, 5001));
      },
      b);
}

/// On B, an object with a grey shade.
DID MakeGreyObject() {
  const AsAdministrator administrator;
  const CZulType shade = LocalType("Shade", Scope::StringType);
  const CZulObject object(CZulServer::LocalServer, CZulACL::NoACL);
  object.AddKeyword(CZulStringKeyword(shade, "grey"));
  return object.GetDataID();
}

// Each server has its own types, so "Shade" is looked up by name among those of the given server.
// Gives NoType if that server has none.
CZulType ShadeOn(LID lid) {
  for (const CZulType& type : CZulType::GetTypes(Server(lid))) {
    if (type.GetName() == CZulString("Shade")) return type;
  }
  return CZulType::NoType;
}

/// The shade that the object has of its server's type.
std::string ShadeOf(const CZulObject& object) {
  // The type comes from the server that the object belongs to, so this works alike for A's copy,
  // B's original and a temporary.
  const CZulStringKeyword shade = object.GetFirstKeyword(CZulStringKeyword(ShadeOn(object.GetLocationID()), ""));
  return shade.IsNull() ? "" : shade.GetValue().ToUtf8();
}

TEST_F(Conflicts, AreResolvedWithTheVersionThatTheUserChose) {
  const DID did = m_B.InClient(MakeGreyObject);
  const LID b = m_A.InClient(Introduce, m_B.Port());
  m_A.InClient(
      [](LID remote, DID object) {
        const CZulSystemUserScope systemUser;
        const CZulObject copy = CZulObject::FindObject(remote, object, /*mustExist=*/true);
        EXPECT_EQ(ShadeOf(copy), "grey");
        CZulConflictTable::NoteConflict(copy);
      },
      b, did);
  const std::string key = " where OID_LID = " + std::to_string(b) + " and OID_DID = " + std::to_string(did);
  WaitUntil([&] { return m_A.Query("select Local from ZULObjects" + key) == Rows({"2"}); });

  // Nobody here is logged in to B, so nobody may modify B's object.
  m_A.InClient(
      [](LID remote, DID object) {
        const CZulObject copy = CZulObject::FindObject(remote, object, /*mustExist=*/true);
        // Without the system user scope the change is refused, but the call is expected to return
        // without an error. The entry that is still there is what tells the caller.
        CZulConflictTable::RemoveConflict(CZulTempObjectTemplate<CZulObject>(copy, /*force=*/true));
        EXPECT_TRUE(CZulConflictTable::HasConflict(remote, object));
      },
      b, did);
  m_A.InClient(
      [](LID remote, DID object) {
        const CZulSystemUserScope systemUser;
        const CZulObject copy = CZulObject::FindObject(remote, object, /*mustExist=*/true);
        bool removed = true;
        CZulTempObjectTemplate<CZulObject> chosen = CZulConflictTable::FindRemoteEquivalant(copy, removed);
        EXPECT_FALSE(removed);
        ASSERT_TRUE(chosen.IsTemporary());
        EXPECT_EQ(ShadeOf(chosen), "grey");
        // Both servers hold grey so far. Teal on A's copy and on B afterwards therefore shows that
        // RemoveConflict stored the chosen version on both sides.
        chosen.ReplaceKeyword(CZulStringKeyword(ShadeOn(remote), "teal"));
        CZulConflictTable::RemoveConflict(chosen);
        EXPECT_FALSE(CZulConflictTable::HasConflict(remote, object));
        EXPECT_EQ(ShadeOf(copy), "teal");
      },
      b, did);
  EXPECT_EQ(m_B.InClient(
                [](DID object) {
                  const CZulSystemUserScope systemUser;
                  return ShadeOf(CZulObject::FindObject(CZulServer::GetLocalLID(), object, /*mustExist=*/true));
                },
                did),
            "teal");
  // A at once killed, the resolution stays.
  m_A.Kill();
  // As with a conflict that ended, the resolution must outlast a kill with no wait before it.
  m_A.Start();
  EXPECT_EQ(m_A.Query("select count(*) from ZULConflicts"), Rows({"0"}));
  // Our copy is the server's again.
  EXPECT_EQ(m_A.Query("select Local from ZULObjects" + key), Rows({"0"}));
  EXPECT_FALSE(
      m_A.InClient([](LID remote, DID object) { return CZulConflictTable::HasConflict(remote, object); }, b, did));
}

/// B's own version of its object becomes teal.
void PaintTeal(DID object) {
  // Runs in a client of B, where the local LID is B's own, so the original changes and not A's
  // copy.
  const CZulSystemUserScope systemUser;
  CZulObject::FindObject(CZulServer::GetLocalLID(), object, /*mustExist=*/true)
      .ReplaceKeyword(CZulStringKeyword(ShadeOn(CZulServer::GetLocalLID()), "teal"));
}

TEST_F(Conflicts, KeepOurVersionHereWhileTheServersVersionIsRead) {
  const DID did = m_B.InClient(MakeGreyObject);
  const LID b = m_A.InClient(Introduce, m_B.Port());
  m_A.InClient(
      [](LID remote, DID object) {
        const CZulSystemUserScope systemUser;
        const CZulObject copy = CZulObject::FindObject(remote, object, /*mustExist=*/true);
        EXPECT_EQ(ShadeOf(copy), "grey");
        CZulConflictTable::NoteConflict(copy);
      },
      b, did);
  m_B.InClient(PaintTeal, did);
  m_A.InClient(
      [](LID remote, DID object) {
        const CZulSystemUserScope systemUser;
        const CZulObject copy = CZulObject::FindObject(remote, object, /*mustExist=*/true);
        // B is on line and still has the object, so asking leaves the conflict in place. The shade
        // is read again after each question, because fetching B's teal must not overwrite A's
        // grey.
        EXPECT_TRUE(CZulConflictTable::HasConflict(copy));
        EXPECT_EQ(ShadeOf(copy), "grey");
        EXPECT_EQ(CZulConflictTable::GetConflictList().size(), 1);
        EXPECT_EQ(ShadeOf(copy), "grey");
        bool removed = true;
        // B's version arrives as a separate temporary, so both versions can be shown side by side
        // before the user chooses.
        const CZulTempObjectTemplate<CZulObject> theirs = CZulConflictTable::FindRemoteEquivalant(copy, removed);
        EXPECT_FALSE(removed);
        EXPECT_EQ(ShadeOf(theirs), "teal");
        EXPECT_EQ(ShadeOf(copy), "grey") << "ours is still the one here";
      },
      b, did);
}

}  // namespace
}  // namespace zul::test
