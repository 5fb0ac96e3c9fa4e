#include <cstdlib>
#include <filesystem>
#include <string>

#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulObjectListT.h>
#include <zul/servers/CZulConflictTable.h>
#include <zul/types/Keywords.h>

#include "platform/File.h"
#include "servers/Journal.h"
#include "support/PeerServers.h"
#include "support/Scratch.h"
#include "support/Wait.h"

namespace zul::test {
namespace {

using ReplayCrash = PeerServerTest;

/// The server program holds a replay while this file exists, once it has sent as many entries as the file says.
constexpr const char* kHoldVariable = "ZUL_HOLD_REPLAY";
/// A log much longer than a replay can resend without notice, of one object, so that a resent change meets a later
/// one on the owner.
constexpr int kRenames = 150;
constexpr int kSentBeforeTheCrash = 78;
/// Changes of one second share their time, and one that is sent again after a later one of the same second is no
/// conflict; nor is one made on a version of the same second as the owner's. So the renames that lead up to the crash,
/// and the first after it, are a second apart, and the change after the restart comes a second after the last.
constexpr int kRenamesApart = 3;

/// On A while B is down: an object of B's, renamed again and again. Gives its DID.
DID LogRenames(LID b) {
  const CZulSystemUserScope systemUser;
  const CZulObject object = StoreWithCompany(b, "0");
  EXPECT_TRUE(Server(b).OffLine());
  for (int i = 1; i <= kRenames; ++i) {
    // Entry 1 is the insert, so the entry under way at the crash is rename kSentBeforeTheCrash - 1.
    if (i >= kSentBeforeTheCrash - kRenamesApart && i <= kSentBeforeTheCrash) NextSecond();
    object.ReplaceKeyword(Company(b, std::to_string(i)));
  }
  return object.GetDataID();
}

/// A change that joins the log behind the others, which then go first.
void RenameOnceMore(LID b, DID did) {
  const CZulSystemUserScope systemUser;
  CZulObject::FindObject(b, did, /*mustExist=*/true).ReplaceKeyword(Company(b, std::to_string(kRenames + 1)));
  GoOnLine(b);
}

/// The object's name on a server, and the conflicts that it knows of.
std::string StateOn(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  const CZulObject object = CZulObject::FindObject(lid, did, /*mustExist=*/true);
  return object.GetStringKeywordValue(CZulKeyword::Predefined::Company).ToUtf8() + ", conflicts " +
         std::to_string(CZulConflictTable::GetConflictList().size());
}

TEST_F(ReplayCrash, AServerKilledInMidReplaySendsTheRestOnceAndNoConflict) {
  m_B.Start();
  const LID b = m_A.InClient(IntroduceCopyingEverything, m_B.Port());
  m_B.Stop();
  const DID did = m_A.InClient(LogRenames, b);
  const std::string log = m_A.InClient([](LID lid) { return Journal::PathFor(JournalKind::Log, lid); }, b);

  const std::string hold = ScratchPath("hold");
  ReplaceFile(hold, std::to_string(kSentBeforeTheCrash));
  setenv(kHoldVariable, hold.c_str(), /*replace=*/1);
  m_A.Stop();
  m_A.Start();
  m_B.Start();
  {
    File holder(hold, File::Mode::Update, Access::Default);
    holder.Lock(File::LockKind::Exclusive);
    auto comingBack = m_A.SpawnClient(GoOnLine, b);
    WaitUntil([&] { return PathExists(hold + ".held"); });
    EXPECT_EQ(m_B.InClient(StateOn, m_B.Lid(), did), std::to_string(kSentBeforeTheCrash - 1) + ", conflicts 0")
        << "the insert and the renames that were sent";
    comingBack.Kill();
    m_A.Kill();
  }
  unsetenv(kHoldVariable);
  RemoveFile(hold);

  NextSecond();
  m_A.InClient(RenameOnceMore, b, did);
  WaitUntil([&] { return std::filesystem::file_size(log) == kEmptyLogBytes; });
  const std::string last = std::to_string(kRenames + 1) + ", conflicts 0";
  EXPECT_EQ(m_B.InClient(StateOn, m_B.Lid(), did), last);
  EXPECT_EQ(m_A.InClient(StateOn, b, did), last);
}

}  // namespace
}  // namespace zul::test
