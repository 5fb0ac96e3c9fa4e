#include <cstdlib>
#include <filesystem>
#include <string>

#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulObjectListT.h>
#include <zul/objects/CZulTempObjectTemplate.h>
#include <zul/servers/CZulConflictTable.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/Keywords.h>

#include "platform/File.h"
#include "servers/Journal.h"
#include "support/PeerServers.h"
#include "support/Scratch.h"
#include "support/Wait.h"

namespace zul::test {
namespace {

using ReplayOrder = PeerServerTest;

/// The server program holds its first replay that has something to send while this file exists, once it has sent as
/// many entries as the file says, if it says any.
constexpr const char* kHoldVariable = "ZUL_HOLD_REPLAY";

LID Introduce(uint16_t port) {
  const CZulSystemUserScope systemUser;
  const LID lid = CZulTCPIPServer("B", kLoopback, port).GetServerLID();
  Server(lid).SetSyncEverything(true, /*updateNow=*/false);
  Server(lid).CacheRemoteObjects();
  return lid;
}

CZulStringKeyword Company(const CZulServer& server, const char* name) {
  return CZulStringKeyword(CZulKeyword::Predefined::Company, CZulString(name), server);
}

CZulObject Store(const CZulServer& server) {
  CZulTempObjectTemplate<CZulObject> draft(Scope::Object, server, CZulACL::NoACL);
  draft.AddKeywordP(Company(server, "Made"));
  return CZulObject(draft, /*saveAsNew=*/true, /*onLocalServer=*/false, /*copyTimeBlocking=*/false);
}

/// On A while B is down: two objects of B's, which go to A's log. Once the replay is held, one is deleted and the
/// other changed. Gives their DIDs.
std::pair<DID, DID> MakeThenChangeDuringTheReplay(LID b) {
  const CZulSystemUserScope systemUser;
  const CZulObject gone = Store(Server(b));
  const CZulObject changed = Store(Server(b));
  EXPECT_TRUE(Server(b).OffLine());
  Reach("made");
  Await("replay held");
  EXPECT_FALSE(Server(b).OffLine()) << "B is back";
  const std::pair<DID, DID> dids{gone.GetDataID(), changed.GetDataID()};
  gone.Delete();
  changed.ReplaceKeyword(Company(Server(b), "Changed"));
  return dids;
}

bool GoOnLine(LID b) { return Server(b).AttemptToGoOnline(); }

/// What a server holds of B's two objects, as the system user.
std::string StateOn(LID b, DID gone, DID changed) {
  const CZulSystemUserScope systemUser;
  const auto describe = [&](DID did) -> std::string {
    const CZulObject object = CZulObject::FindObject(b, did, /*mustExist=*/false);
    return object.IsNull() ? "missing" : object.GetStringKeywordValue(CZulKeyword::Predefined::Company).ToUtf8();
  };
  return describe(gone) + ", " + describe(changed);
}

std::string OwnState(DID gone, DID changed) { return StateOn(CZulServer::GetLocalLID(), gone, changed); }

TEST_F(ReplayOrder, ChangesMadeWhileTheLogIsReplayedReachTheOwnerAfterTheLoggedOnes) {
  const std::string hold = ScratchPath("hold");
  setenv(kHoldVariable, hold.c_str(), /*replace=*/1);
  m_B.Start();
  const LID b = m_A.InClient(Introduce, m_B.Port());
  m_B.Stop();
  auto client = m_A.SpawnClient(MakeThenChangeDuringTheReplay, b);
  Await("made");
  const std::string log = m_A.InClient([](LID lid) { return Journal::PathFor(JournalKind::Log, lid); }, b);
  EXPECT_GT(std::filesystem::file_size(log), kEmptyLogBytes);

  m_B.Start();
  File holder(hold, File::Mode::Update, Access::Default);
  holder.Lock(File::LockKind::Exclusive);
  auto comingBack = m_A.SpawnClient(GoOnLine, b);
  WaitUntil([&] { return PathExists(hold + ".held"); });
  Reach("replay held");
  const auto [gone, changed] = client.Wait();
  holder.Unlock();
  EXPECT_TRUE(comingBack.Wait());
  unsetenv(kHoldVariable);

  EXPECT_EQ(m_B.InClient(OwnState, gone, changed), "missing, Changed");
  EXPECT_EQ(m_A.InClient(StateOn, b, gone, changed), "missing, Changed") << "A's copy agrees";
  EXPECT_EQ(std::filesystem::file_size(log), kEmptyLogBytes) << "the replay sent what joined the log meanwhile";
}

/// Time stamps count seconds: so that the owner's version after each of these renames has a conflict time of its own,
/// they are a second apart, and the change that follows them while they are replayed comes a second later again.
constexpr const char* kRenames[] = {"First", "Second"};

/// On A while B is down: an object of B's, renamed once in each of two seconds. Gives its DID.
DID MakeAndRenameApart(LID b) {
  const CZulSystemUserScope systemUser;
  const CZulObject object = Store(Server(b));
  EXPECT_TRUE(Server(b).OffLine());
  for (const char* name : kRenames) {
    NextSecond();
    object.ReplaceKeyword(Company(Server(b), name));
  }
  return object.GetDataID();
}

void RenameThird(LID b, DID did) {
  const CZulSystemUserScope systemUser;
  CZulObject::FindObject(b, did, /*mustExist=*/true).ReplaceKeyword(Company(Server(b), "Third"));
}

/// The object's company on a server, and the conflicts that the server knows of.
std::string NameAndConflicts(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  return CZulObject::FindObject(lid, did, /*mustExist=*/true)
             .GetStringKeywordValue(CZulKeyword::Predefined::Company)
             .ToUtf8() +
         ", conflicts " + std::to_string(CZulConflictTable::GetConflictList().size());
}

/// While B is down, an object of B's is made on A's copy and renamed apart; B comes back and A's replay is held once B
/// has the insert and the first rename. There `meanwhile(b, did)` runs, and then a third rename is made on the copy in
/// a later second; the replay goes on, and must bring it to B after the others, as a change of the second rename's
/// version and no conflict.
template <class Meanwhile>
void RenameThirdWhileTheReplayIsHeld(PeerServer& a, PeerServer& bergen, Meanwhile meanwhile) {
  const std::string hold = ScratchPath("hold");
  setenv(kHoldVariable, hold.c_str(), /*replace=*/1);
  bergen.Start();
  const LID b = a.InClient(Introduce, bergen.Port());
  bergen.Stop();
  const DID did = a.InClient(MakeAndRenameApart, b);

  ReplaceFile(hold, "2");
  bergen.Start();
  {
    File holder(hold, File::Mode::Update, Access::Default);
    holder.Lock(File::LockKind::Exclusive);
    auto comingBack = a.SpawnClient(GoOnLine, b);
    WaitUntil([&] { return PathExists(hold + ".held"); });
    meanwhile(b, did);
    NextSecond();
    a.InClient(RenameThird, b, did);
    holder.Unlock();
    EXPECT_TRUE(comingBack.Wait());
  }
  unsetenv(kHoldVariable);

  EXPECT_EQ(bergen.InClient(NameAndConflicts, bergen.Lid(), did), "Third, conflicts 0");
  EXPECT_EQ(a.InClient(NameAndConflicts, b, did), "Third, conflicts 0");
}

// The change is made on our copy while the owner has the insert and the first rename only.
TEST_F(ReplayOrder, AChangeMadeInMidReplayFollowsTheLoggedOnesWithoutConflict) {
  RenameThirdWhileTheReplayIsHeld(m_A, m_B, [&](LID /*b*/, DID did) {
    EXPECT_EQ(m_B.InClient(NameAndConflicts, m_B.Lid(), did), "First, conflicts 0") << "the replay is held";
  });
}

/// On B: an object of its own. Gives its DID.
DID MakeOwn() {
  const CZulSystemUserScope systemUser;
  return Store(CZulServer::LocalServer).GetDataID();
}

/// A full run for B, not one before a replay.
void RunFor(LID b) {
  const CZulSystemUserScope systemUser;
  Server(b).CacheRemoteObjects();
}

bool IsCopied(LID lid, DID did) { return Server(lid).GetObjectDIDs(Scope::NoScope).contains(did); }

// The owner holds the insert and the first rename only. A run meanwhile, as one that another client asks for, takes
// what our copy lacks and leaves what it holds as the log left it: the owner's older version would hide the second
// rename from readers here, and a change made on it would carry its conflict time and be refused when replayed.
TEST_F(ReplayOrder, ARunWhileTheLogHoldsChangesTakesOnlyWhatTheCopyLacks) {
  RenameThirdWhileTheReplayIsHeld(m_A, m_B, [&](LID b, DID did) {
    const DID added = m_B.InClient(MakeOwn);
    m_A.InClient(RunFor, b);
    EXPECT_TRUE(m_A.InClient(IsCopied, b, added)) << "what the copy lacked came";
    EXPECT_EQ(m_A.InClient(NameAndConflicts, b, did), "Second, conflicts 0") << "the copy is as the log left it";
  });
}

}  // namespace
}  // namespace zul::test
