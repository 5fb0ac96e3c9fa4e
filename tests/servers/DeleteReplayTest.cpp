// Deletes that a server makes on its copy while the object's server is away, and sends once that server is back.

#include <string>

#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulServer.h>

#include "platform/File.h"
#include "support/PeerServers.h"
#include "support/Scratch.h"
#include "support/Wait.h"

namespace zul::test {
namespace {

/// A contact of B's, made by the calling client's server: on A while B is away, A makes it on its copy and logs it.
DID ContactOf(LID lid) {
  const CZulSystemUserScope systemUser;
  return CZulContact(Server(lid), CZulACL::NoACL).GetDataID();
}

/// Deletes it, and keeps a handle of it, as a client that still shows it would, until it may take the lock of `hold`;
/// "<hold>.held" says that the delete is made.
void DeleteKeepingAHandle(LID lid, DID did, std::string hold) {
  const CZulSystemUserScope systemUser;
  const CZulObject shown = CZulObject::FindObject(lid, did, /*mustExist=*/true);
  shown.Delete();
  EXPECT_TRUE(Server(lid).OffLine());
  File holder(hold, File::Mode::Update);
  ReplaceFile(hold + ".held", "");
  holder.Lock(File::LockKind::Exclusive);
}

/// B's rows of the object, once its queue is written.
Rows RowsOf(PeerServer& owner, DID did) {
  owner.InClient([] { Server(CZulServer::GetLocalLID()).FlushCommandCache(/*replaySaved=*/false); });
  return owner.Query("select count(*) from ZULObjects where OID_DID = " + std::to_string(did));
}

struct Case {
  const char* name;
  /// Whether A makes the contact while B is away, so that A's log holds its insert before the delete.
  bool madeWhileAway;
};

class DeleteReplay : public PeerServerTest, public testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    m_B.Start();
    m_LID = m_A.InClient(Introduce, m_B.Port());
    m_A.InClient(CopyEverything, m_LID);
  }

  LID m_LID = 0;
};

// The copy's handle of a deleted object names no object any longer; the delete that A logged names B's.
TEST_P(DeleteReplay, ADeleteMadeOnTheCopyWhileItsServerIsAwayDeletesItOnThatServer) {
  const LID b = m_LID;
  DID contact = 0;
  if (GetParam().madeWhileAway) {
    m_B.Stop();
    contact = m_A.InClient(ContactOf, b);
  } else {
    contact = m_B.InClient(ContactOf, b);
    m_A.InClient(CopyEverything, b);
    m_B.Stop();
  }
  const std::string hold = ScratchPath("hold");
  File holder(hold, File::Mode::Update, Access::Default);
  holder.Lock(File::LockKind::Exclusive);
  auto showing = m_A.SpawnClient(DeleteKeepingAHandle, b, contact, hold);
  WaitUntil([&] { return PathExists(hold + ".held"); });

  m_B.Start();
  EXPECT_TRUE(m_A.InClient(GoOnLine, b));
  holder.Unlock();
  showing.Join();
  EXPECT_EQ(RowsOf(m_B, contact), Rows{"0"});
}

INSTANTIATE_TEST_SUITE_P(, DeleteReplay,
                         testing::Values(Case{"OfItsOwnObject", false}, Case{"OfAnObjectMadeHereMeanwhile", true}),
                         [](const testing::TestParamInfo<Case>& named) { return std::string(named.param.name); });

}  // namespace
}  // namespace zul::test
