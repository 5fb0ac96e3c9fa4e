// A change for another server that is made on our copy, because that server is off line, is logged here and reaches
// it later; what its log refuses is reported with the change and the object.

#include <cstdlib>
#include <string>

#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/Keywords.h>

#include "platform/File.h"
#include "support/PeerServers.h"
#include "support/Scratch.h"
#include "support/Wait.h"

namespace zul::test {
namespace {

/// The server program holds its first change for another server that it makes on its copy while this file exists.
constexpr const char* kHoldVariable = "ZUL_HOLD_DISPATCH";

LID Introduce(uint16_t port) {
  const CZulSystemUserScope systemUser;
  const CZulTCPIPServer peer("B", kLoopback, port);
  peer.LoadRemoteTables(/*force=*/true);
  return peer.GetServerLID();
}

DID MakeContact(LID lid) {
  const CZulSystemUserScope systemUser;
  const CZulContact contact(Server(lid), CZulACL::NoACL);
  contact.ReplaceKeyword(Company(lid, "Made"));
  return contact.GetDataID();
}

void Delete(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  CZulObject::FindObject(lid, did, /*mustExist=*/true).Delete();
}

void Replay(LID lid) {
  const CZulSystemUserScope systemUser;
  Server(lid).Replay();
}

bool Exists(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  return !CZulObject::FindObject(lid, did, /*mustExist=*/false).IsNull();
}

/// Holds the first change for another server that A's server program makes, at the point that a test names, while
/// the test brings B back on line.
class LoggedHere : public PeerServerTest {
 protected:
  void SetUp() override {
    setenv(kHoldVariable, m_Hold.c_str(), /*replace=*/1);
    m_B.Start();
    m_BLID = m_A.InClient(Introduce, m_B.Port());
  }

  void TearDown() override { unsetenv(kHoldVariable); }

  /// `where` is "" for a change made on A's copy, once its connection is chosen, and "before" for a change before it
  /// chooses one.
  template <class Start>
  void BringBBackWhileHeld(const std::string& where, Start change) {
    ReplaceFile(m_Hold, where);
    File holder(m_Hold, File::Mode::Update);
    holder.Lock(File::LockKind::Exclusive);
    auto held = change();
    WaitUntil([&] { return PathExists(m_Hold + ".held"); });
    m_A.InClient(MarkOffLine, m_BLID, false);
    holder.Unlock();
    held.Wait();
  }

  const std::string m_Hold = ScratchPath("hold");
  LID m_BLID = 0;
};

// B comes back on line while A's change of B's contact, made on A's copy, is still under way: it must be logged all
// the same, or B would never have it.
TEST_F(LoggedHere, AChangeMadeOnTheCopyIsLoggedWhenItsServerComesBackMeanwhile) {
  const LID b = m_BLID;
  const DID contact = m_A.InClient(MakeContact, b);
  m_A.InClient(MarkOffLine, b, true);
  BringBBackWhileHeld("", [&] { return m_A.SpawnClient(Rename, b, contact, std::string("Renamed")); });

  m_A.InClient(Replay, b);
  EXPECT_EQ(m_B.InClient(CompanyOf, b, contact), "Renamed");
}

// A made B's contact while B was away, and deletes it while B comes back: the delete must go behind the insert that
// A's log holds. Straight to B it would find nothing there, count as done, and the replay would then make the contact.
TEST_F(LoggedHere, AChangeThatStartsWhileItsServerIsAwayFollowsTheLogWhenTheServerComesBackMeanwhile) {
  const LID b = m_BLID;
  m_A.InClient(MarkOffLine, b, true);
  const DID contact = m_A.InClient(MakeContact, b);
  BringBBackWhileHeld("before", [&] { return m_A.SpawnClient(Delete, b, contact); });

  m_A.InClient(Replay, b);
  EXPECT_FALSE(m_B.InClient(Exists, b, contact));
  EXPECT_FALSE(m_A.InClient(Exists, b, contact));
}

// B has deleted its contact meanwhile. The refusal names the change and its object, so that a reader can tell which
// acknowledged change it undid.
TEST_F(LoggedHere, AReplayedChangeThatIsRefusedIsReportedWithItsObject) {
  const LID b = m_BLID;
  const DID contact = m_A.InClient(MakeContact, b);
  m_A.InClient(MarkOffLine, b, true);
  m_A.InClient(Rename, b, contact, std::string("On A's copy"));
  m_B.InClient(Delete, b, contact);
  m_A.InClient(MarkOffLine, b, false);
  m_A.InClient(Replay, b);

  EXPECT_THAT(m_A.Log(), testing::HasSubstr("ReplayLog failure: \n"));
  EXPECT_THAT(m_A.Log(), testing::HasSubstr("Refused: ReplaceKeyword of " + std::to_string(contact) + "@" +
                                            std::to_string(b) + "\n"));
}

}  // namespace
}  // namespace zul::test
