#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulEventRepeatSpec.h>
#include <zul/calendar/CZulSimpleEventRepeatSpec.h>
#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulMemoryBlock.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulBlob.h>
#include <zul/objects/CZulFileBlob.h>
#include <zul/objects/CZulMemoryBlob.h>
#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulTempObjectTemplate.h>
#include <zul/types/Keywords.h>

#include "commands/object/FetchCommands.h"
#include "platform/File.h"
#include "servers/Journal.h"
#include "support/Child.h"
#include "support/Dates.h"
#include "support/PeerServers.h"
#include "support/Scratch.h"
#include "support/Wait.h"

namespace zul::test {
namespace {

/// What a client of A made for B while B was down.
struct Made {
  DID object = 0;
  DID blob = 0;
  DID series = 0;
  DID memoryBlob = 0;
};

/// A's clients, which cannot see A's log, must learn from the server's data that changes for B still wait in it.
class DrainState : public PeerServerTest {
 protected:
  void SetUp() override { setenv(kHoldVariable, m_Hold.c_str(), /*replace=*/1); }
  void TearDown() override { unsetenv(kHoldVariable); }

  /// B is introduced to A, and then down while a client of A makes an object, a file blob, a series and a memory blob
  /// of B's.
  Made MakeWhileBIsDown() {
    m_B.Start();
    m_LID = m_A.InClient(IntroduceAndCopy, m_B.Port());
    m_B.Stop();
    const Made made = m_A.InClient(MakeThings, m_LID);
    EXPECT_GT(std::filesystem::file_size(LogOfB()), kEmptyLogBytes);
    return made;
  }

  /// B is back, and the replay that a client of A starts waits for the hold.
  Child<bool> HoldTheReplay() {
    m_B.Start();
    m_Holder.emplace(m_Hold, File::Mode::Update, Access::Default);
    m_Holder->Lock(File::LockKind::Exclusive);
    auto comingBack = m_A.SpawnClient(GoOnLine, m_LID);
    WaitUntil([&] { return PathExists(m_Hold + ".held"); });
    return comingBack;
  }

  std::string LogOfB() {
    return m_A.InClient([](LID lid) { return Journal::PathFor(JournalKind::Log, lid); }, m_LID);
  }

  /// The server program holds its first replay that has something to send while this file exists.
  static constexpr const char* kHoldVariable = "ZUL_HOLD_REPLAY";
  const std::string m_Hold = ScratchPath("hold");
  std::optional<File> m_Holder;
  LID m_LID = 0;

 private:
  /// A holds B's types from then on.
  static LID IntroduceAndCopy(uint16_t port) {
    const LID lid = Introduce(port);
    const CZulSystemUserScope systemUser;
    Server(lid).SetSyncEverything(true, /*updateNow=*/false);
    Server(lid).CacheRemoteObjects();
    return lid;
  }

  static Made MakeThings(LID b) {
    const CZulSystemUserScope systemUser;
    CZulTempObjectTemplate<CZulObject> draft(Scope::Object, Server(b), CZulACL::NoACL);
    draft.AddKeywordP(CZulStringKeyword(CZulKeyword::Predefined::Company, CZulString("Made"), Server(b)));
    const CZulObject object(draft, /*saveAsNew=*/true, /*onLocalServer=*/false, /*copyTimeBlocking=*/false);
    const CZulFileBlob blob(Server(b), CZulACL::NoACL);
    const CZulEvent first(CZulEvent::Meeting, Server(b), CZulACL::NoACL);
    first.SetDateTime(Between("2031-03-04 09:00", "2031-03-04 10:00"));
    const CZulSimpleEventRepeatSpec weekly(first, 3);
    weekly.RepeatWeekly();
    first.SetRepeat(weekly, /*async=*/false);
    weekly.SetDescription("Weekly");
    const CZulMemoryBlob note(Server(b), CZulACL::NoACL);
    note.SetData("note", 4);
    EXPECT_TRUE(Server(b).OffLine());
    return {object.GetDataID(), blob.GetDataID(), weekly.GetDataID(), note.GetDataID()};
  }

  static bool GoOnLine(LID b) { return Server(b).AttemptToGoOnline(); }
};

/// What a client finds of them, as the system user: whether B is on line, and for each of the four its verdict and
/// what it holds, the memory blob's contents read anew.
std::string Found(LID b, Made made) {
  const CZulSystemUserScope systemUser;
  const auto verdict = [](bool exists) { return exists ? ", verified: " : ", missing: "; };
  std::string found = Server(b).OffLine() ? "off line" : "on line";
  const CZulObject object = CZulObject::FindObject(b, made.object, /*mustExist=*/true);
  found += verdict(CZulObject::Verify(b, made.object)) +
           object.GetStringKeywordValue(CZulKeyword::Predefined::Company).ToUtf8();
  const CZulFileBlob blob(CZulOID::FindOID(b, made.blob, Scope::FileBlob, /*mustExist=*/true));
  const std::string copy = ScratchPath("contents");
  blob.SaveDataToFile(CZulString(copy));
  found += verdict(CZulBlob::Verify(b, made.blob)) + std::to_string(std::filesystem::file_size(copy)) + " bytes";
  const CZulEventRepeatSpec series = CZulEventRepeatSpec::FindEventRepeatSpec(b, made.series, /*mustExist=*/true);
  found += verdict(CZulEventRepeatSpec::Verify(b, made.series)) + series.GetDescription().ToUtf8();
  const CZulMemoryBlob note(CZulOID::FindOID(b, made.memoryBlob, Scope::MemoryBlob, /*mustExist=*/true));
  note.Collapse();
  return found + verdict(CZulBlob::Verify(b, made.memoryBlob)) + std::string(note.GetData().View());
}

/// The error of giving the blob contents; 0 for none.
int SaveContents(LID b, DID blob) {
  const CZulSystemUserScope systemUser;
  const std::string source = ScratchPath("source");
  ReplaceFile(source, "contents");
  try {
    CZulFileBlob(CZulOID::FindOID(b, blob, Scope::FileBlob, /*mustExist=*/true)).GetDataFromFile(CZulString(source));
  } catch (const CZulException& failure) {
    return static_cast<int>(failure.GetType());
  }
  return 0;
}

bool HoldsOwnBlob(DID did) {
  const CZulSystemUserScope systemUser;
  return CZulBlob::Verify(CZulServer::GetLocalLID(), did);
}

/// Deletes one of its own objects, on B.
void DeleteOwn(DID did) {
  const CZulSystemUserScope systemUser;
  CZulObject::FindObject(CZulServer::GetLocalLID(), did, /*mustExist=*/true).Delete();
}

/// Whether A's copy holds B's object, and what B itself answers.
std::string CopyAndOwner(LID b, DID did) {
  const CZulSystemUserScope systemUser;
  const bool copy = CZulObjectVerifyCmd(b, did).Send(CZulServer::GetLocalLID())->Exists();
  return std::string(copy ? "copy holds it" : "copy lacks it") +
         (CZulObject::Verify(b, did) ? ", verified" : ", missing");
}

TEST_F(DrainState, WhileTheLogIsHeldTheLocalCopyAnswersForWhatTheOwnerLacks) {
  const Made made = MakeWhileBIsDown();
  auto comingBack = HoldTheReplay();

  EXPECT_EQ(m_A.InClient(Found, m_LID, made),
            "on line, verified: Made, verified: 0 bytes, verified: Weekly, verified: note");
  EXPECT_EQ(m_A.InClient(SaveContents, m_LID, made.blob), static_cast<int>(Error::NotWhileOffLine))
      << "the save would be made on the local copy, which takes no transfer";

  m_Holder->Unlock();
  EXPECT_TRUE(comingBack.Wait());
  EXPECT_EQ(std::filesystem::file_size(LogOfB()), kEmptyLogBytes);
  EXPECT_TRUE(m_B.InClient(HoldsOwnBlob, made.blob)) << "under the DID that A gave it";
  EXPECT_EQ(m_A.InClient(SaveContents, m_LID, made.blob), 0) << "the contents go to B again";

  // Once the log is empty, B answers alone: what it has deleted is gone, though A's copy still holds it.
  m_B.InClient(DeleteOwn, made.object);
  EXPECT_EQ(m_A.InClient(CopyAndOwner, m_LID, made.object), "copy holds it, missing");
}

TEST_F(DrainState, ALogLeftFromBeforeARestartIsSeenAtOnce) {
  const Made made = MakeWhileBIsDown();
  // A dies with B on line and its log full. The client goes first, so that it cannot see A die.
  HoldTheReplay().Kill();
  m_A.Kill();
  RemoveFile(m_Hold + ".held");
  m_A.Start();
  EXPECT_EQ(m_A.InClient(Found, m_LID, made),
            "on line, verified: Made, verified: 0 bytes, verified: Weekly, verified: note");

  m_Holder->Unlock();
  m_A.InClient([](LID b) { Server(b).Replay(); }, m_LID);
  EXPECT_EQ(std::filesystem::file_size(LogOfB()), kEmptyLogBytes);
  m_B.InClient(DeleteOwn, made.object);
  EXPECT_EQ(m_A.InClient(CopyAndOwner, m_LID, made.object), "copy holds it, missing");
}

}  // namespace
}  // namespace zul::test
