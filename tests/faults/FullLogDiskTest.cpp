#include <cstring>
#include <filesystem>
#include <string>

#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulOSException.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObject.h>
#include <zul/servers/CZulTCPIPServer.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/CZulType.h>
#include <zul/types/Keywords.h>

#include "faults/SmallDisk.h"
#include "platform/File.h"
#include "servers/Journal.h"
#include "support/PeerServers.h"
#include "types/Types.h"

namespace zul::test {
namespace {

constexpr uint32_t kDiskKilobytes = 512;
constexpr int kMostNotes = 400;

CZulObject Find(LID lid, DID did) { return CZulObject::FindObject(lid, did, /*mustExist=*/true); }

CZulStringKeyword Note(LID lid, const std::string& text) {
  for (const CZulType& known : CZulType::GetTypes(Server(lid))) {
    if (known.GetName() == CZulString("Note")) return CZulStringKeyword(known, CZulString(text.c_str()));
  }
  ADD_FAILURE() << "Note is not known here";
  return {};
}

std::string NotesOf(LID lid, DID did) {
  const CZulSystemUserScope systemUser;
  std::string texts;
  for (const CZulKeyword& value : Find(lid, did).GetKeywords(Note(lid, ""))) {
    texts += CZulStringKeyword(value).GetValue().ToUtf8() + " ";
  }
  return texts;
}

DID MakeOnB() {
  const AsAdministrator administrator;
  LocalType("Note", Scope::StringType);
  return CZulObject(CZulServer::LocalServer, CZulACL::NoACL).GetDataID();
}

/// Knows B, copies its object, and replays to B as soon as it is back. Gives the path of its log for B.
std::string CopyHere(uint16_t port, DID did) {
  const CZulSystemUserScope systemUser;
  const CZulServer b = CZulTCPIPServer("B", kLoopback, port);
  b.LoadRemoteTables(/*force=*/true);
  b.SetSyncInterval(1);
  EXPECT_EQ(NotesOf(b.GetServerLID(), did), "");
  return Journal::PathFor(JournalKind::Log, b.GetServerLID());
}

/// Adds up to `count` notes, until one is refused, and gives the notes that were taken and the system's error.
std::pair<std::string, std::string> AddNotes(LID lid, DID did, int first, int count) {
  const CZulSystemUserScope systemUser;
  const CZulObject object = Find(lid, did);
  std::string added;
  for (int number = first; number < first + count; ++number) {
    const std::string text = "n" + std::to_string(number);
    try {
      object.AddKeyword(Note(lid, text));
    } catch (const CZulOSException& failure) {
      return {added, std::strerror(failure.GetOSErrorValue())};
    }
    added += text + " ";
  }
  return {added, ""};
}

using FullLogDisk = PeerServerTest;

// A change of another server's object, while that server is off line, goes to its queue here and to its log. When
// either has no room, neither the copy here nor the owner gets the change.
TEST_F(FullLogDisk, RefusesAChangeForAServerOffLineAndSendsWhatWasTakenOnceItIsBack) {
  const std::string disk = m_A.PathOf("Logfiles");
  if (const auto refusal = MountSmallDisk(disk, kDiskKilobytes)) GTEST_SKIP() << *refusal;
  const DID did = m_B.InClient(MakeOnB);
  const std::string log = m_A.InClient(CopyHere, m_B.Port(), did);
  m_B.Stop();
  const std::string before = m_A.InClient(AddNotes, m_B.Lid(), did, 1, 1).first;
  FillDisk(JoinPath(disk, "filler"));

  const auto [during, failure] = m_A.InClient(AddNotes, m_B.Lid(), did, 2, kMostNotes);
  EXPECT_EQ(failure, "No space left on device");
  const std::string added = before + during;
  EXPECT_EQ(m_A.InClient(NotesOf, m_B.Lid(), did), added);

  RemoveFile(JoinPath(disk, "filler"));
  m_B.Start();
  WaitUntil([&] { return std::filesystem::file_size(log) == kEmptyLogBytes; });
  EXPECT_EQ(m_B.InClient(NotesOf, m_B.Lid(), did), added);
  m_A.Kill();
  EXPECT_EQ(m_A.InClient(NotesOf, m_B.Lid(), did), added);
}

}  // namespace
}  // namespace zul::test
