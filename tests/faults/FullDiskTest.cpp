#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulODBCException.h>
#include <zul/foundation/CZulOSException.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulFileBlob.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulType.h>

#include "faults/SmallDisk.h"
#include "platform/File.h"
#include "platform/Instance.h"
#include "servers/Journal.h"
#include "support/Cluster.h"
#include "support/ServerTest.h"
#include "types/Types.h"

namespace zul::test {
namespace {

constexpr uint32_t kSmallDiskKilobytes = 512;
constexpr uint32_t kDatabaseDiskKilobytes = 16 * 1024;
/// Enough renames to fill what a full disk still has in the last page of a file.
constexpr int kMostRenames = 400;
constexpr int kQueuedRenames = 5;
constexpr uintmax_t kEmptyQueueBytes = 29;

const CZulServer& local = CZulServer::LocalServer;

CZulLogEntry Entry(std::string_view bytes) { return CZulLogEntry::OfKind(CZulLogEntryRep::kClassInfo, bytes); }

std::string Name(int step) { return "Name " + std::to_string(step); }

DID MakeContact() {
  const AsAdministrator administrator;
  const CZulContact contact(local, CZulACL::NoACL);
  contact.SetCompany(Name(0));
  return contact.GetDataID();
}

CZulContact Contact(DID did) {
  return CZulContact(CZulObject::FindObject(local.GetServerLID(), did, /*mustExist=*/true));
}

/// The code of what `action` raises and the system's or the database's own error, or nothing.
std::string FailureOf(auto&& action) {
  try {
    action();
  } catch (const CZulOSException& failure) {
    return "code " + std::to_string(static_cast<int>(failure.GetType())) + ", " +
           std::strerror(failure.GetOSErrorValue());
  } catch (const CZulODBCException& failure) {
    return "code " + std::to_string(static_cast<int>(failure.GetType())) + ", " + std::string(failure.GetSQLState());
  } catch (const CZulException& failure) {
    return "code " + std::to_string(static_cast<int>(failure.GetType()));
  }
  return "";
}

/// Renames the contact up to `count` times, until a rename fails. Gives the last name that it took, and the failure.
std::pair<int, std::string> Rename(DID did, int first, int count) {
  const AsAdministrator administrator;
  const CZulContact contact = Contact(did);
  for (int step = first; step < first + count; ++step) {
    if (std::string failure = FailureOf([&] { contact.SetCompany(Name(step)); }); !failure.empty()) {
      return {step - 1, failure};
    }
  }
  return {first + count - 1, ""};
}

std::string CompanyOf(DID did) {
  const AsAdministrator administrator;
  return Contact(did).GetCompany().ToUtf8();
}

/// An own type is committed at once, after all that was queued before it.
std::string MakeType(const std::string& name) {
  return FailureOf([&] { LocalType(name.c_str(), Scope::StringType); });
}

/// A blob of the bytes of a file of the test's own, whose name says what they are.
DID MakeBlob(const std::string& bytes) {
  const AsAdministrator administrator;
  const CZulFileBlob blob(local, CZulACL::NoACL);
  const std::string source = ScratchPath(bytes.substr(0, 1));
  ReplaceFile(source, bytes);
  blob.GetDataFromFile(CZulString(source.c_str()));
  return blob.GetDataID();
}

/// The blob's data saved anew from a file of those bytes.
std::string Replace(DID did, const std::string& bytes) {
  const AsAdministrator administrator;
  const CZulFileBlob blob(CZulOID::FindOID(local.GetServerLID(), did, Scope::FileBlob, /*mustExist=*/true));
  const std::string source = ScratchPath(bytes.substr(0, 1));
  ReplaceFile(source, bytes);
  return FailureOf([&] { blob.GetDataFromFile(CZulString(source.c_str())); });
}

/// The blob's bytes, or why they cannot be read.
std::string BlobBytes(DID did) {
  const AsAdministrator administrator;
  const CZulFileBlob blob(CZulOID::FindOID(local.GetServerLID(), did, Scope::FileBlob, /*mustExist=*/true));
  const std::string target = ScratchPath("target");
  const std::string failure = FailureOf([&] { blob.SaveDataToFile(CZulString(target.c_str())); });
  return failure.empty() ? ReadFile(target).value() : failure;
}

/// Those of `names` that name types of the local server.
std::vector<std::string> TypesNamed(const std::vector<std::string>& names) {
  const AsAdministrator administrator;
  std::vector<std::string> found;
  for (const CZulType& type : CZulType::GetTypes(local)) {
    const std::string name = type.GetName().ToUtf8();
    if (std::ranges::find(names, name) != names.end()) found.push_back(name);
  }
  return found;
}

class FullDisk : public ServerTest {
 protected:
  /// The disk is at `path`, below the instance.
  void Mount(const std::string& path, uint32_t kilobytes) {
    m_Disk = m_Server.PathOf(path);
    m_Refusal = MountSmallDisk(m_Disk, kilobytes);
  }

  Rows StoredCompany(DID did) const {
    return Query("select _Company from ZULObjects where OID_DID = " + std::to_string(did));
  }

  /// SQLite keeps its journal and its shared memory beside the file that a link leads to. The server makes no file
  /// through a link.
  void MountUnderTheDatabase() {
    if (Cluster()) {
      m_Refusal = "a full disk under the PostgreSQL cluster is out of the tests' reach";
      return;
    }
    Mount("disk", kDatabaseDiskKilobytes);
    if (m_Refusal) return;
    ReplaceFile(JoinPath(m_Disk, "zul.db"), "");
    std::filesystem::create_symlink(JoinPath(m_Disk, "zul.db"), m_Server.PathOf("zul.db"));
  }

  std::string Filler() const { return JoinPath(m_Disk, "filler"); }

  std::string m_Disk;
  std::optional<std::string> m_Refusal;
};

// The log directory holds the queues. A change whose entry does not fit is refused with the system's error, and what
// it would have changed stays as it was. With room again the next change works, and the writer moves on by itself.
TEST_F(FullDisk, UnderTheQueueRefusesTheChangeAndWorksAgainOnceThereIsRoom) {
  Mount("Logfiles", kSmallDiskKilobytes);
  if (m_Refusal) GTEST_SKIP() << *m_Refusal;
  const DID did = InClient(MakeContact);
  FillDisk(Filler());

  const auto [last, error] = InClient(Rename, did, 1, kMostRenames);
  EXPECT_EQ(error, "code 84, No space left on device");
  EXPECT_EQ(InClient(CompanyOf, did), Name(last));

  RemoveFile(Filler());
  const auto [later, none] = InClient(Rename, did, last + 1, 3);
  EXPECT_EQ(none, "");
  WaitUntil([&] { return StoredCompany(did) == Rows{Name(later)}; });
  KillServer();
  EXPECT_EQ(InClient(CompanyOf, did), Name(later));
}

/// Renames the contact `count` times, while the disk has room, and keeps the renames in the queue.
int RenameAndHoldTheQueue(DID did, int first, int count) {
  CZulRegistry::Set(CZulRegistry::ReplayQueuedCommands, false);
  const auto [last, error] = Rename(did, first, count);
  EXPECT_EQ(error, "");
  return last;
}

/// Lets the writer move the queue by itself again, and renames the contact once.
std::pair<int, std::string> RenameAndLetTheQueueGo(DID did, int step) {
  CZulRegistry::Set(CZulRegistry::ReplayQueuedCommands, true);
  return Rename(did, step, 1);
}

std::string QueuePath() { return Journal::PathFor(JournalKind::Cache, local.GetServerLID()); }

// It writes its queue before it serves anybody. The entries leave the file through its front, which is written in
// place, and the file is compacted once there is room; a server that stops does the same.
TEST_F(FullDisk, UnderTheQueueLetsAServerStartAndServeAndCompactsOnceThereIsRoom) {
  Mount("Logfiles", kSmallDiskKilobytes);
  if (m_Refusal) GTEST_SKIP() << *m_Refusal;
  const DID did = InClient(MakeContact);
  const std::string queue = InClient(QueuePath);
  int last = 0;
  for (void (TestServer::*end)() : {&TestServer::Kill, &TestServer::Stop}) {
    last = InClient(RenameAndHoldTheQueue, did, last + 1, kQueuedRenames);
    FillDisk(Filler());
    (m_Server.*end)();

    StartServer();
    EXPECT_EQ(StoredCompany(did), Rows{Name(last)}) << "the start wrote the queue";
    EXPECT_EQ(InClient(CompanyOf, did), Name(last));
    EXPECT_GT(std::filesystem::file_size(queue), kEmptyQueueBytes) << "no room to compact";

    RemoveFile(Filler());
    const auto [later, none] = InClient(RenameAndLetTheQueueGo, did, last + 1);
    EXPECT_EQ(none, "");
    last = later;
    WaitUntil([&] {
      return StoredCompany(did) == Rows{Name(last)} && std::filesystem::file_size(queue) == kEmptyQueueBytes;
    });
  }
  KillServer();
  EXPECT_EQ(InClient(CompanyOf, did), Name(last));
}

// A blob's data waits in the transfer directory until the queue's writer has stored it, and a local client reads it
// through a file there too.
TEST_F(FullDisk, UnderTheTransferDirectoryRefusesABlobAndLeavesNoPartOfIt) {
  Mount("Transfer", kSmallDiskKilobytes);
  if (m_Refusal) GTEST_SKIP() << *m_Refusal;
  const std::string first(100'000, 'a');
  const std::string second(100'000, 'b');
  const DID did = InClient(MakeBlob, first);
  WaitUntil([&] { return ListDirectory(m_Disk).empty(); });
  FillDisk(Filler());

  EXPECT_EQ(InClient(Replace, did, second), "code 84, No space left on device");
  EXPECT_EQ(ListDirectory(m_Disk), std::vector<std::string>{"filler"});
  EXPECT_EQ(InClient(BlobBytes, did), "code 84, No space left on device");
  EXPECT_EQ(ListDirectory(m_Disk), std::vector<std::string>{"filler"});

  RemoveFile(Filler());
  EXPECT_TRUE(InClient(BlobBytes, did) == first);
  EXPECT_EQ(InClient(Replace, did, second), "");
  KillServer();
  EXPECT_TRUE(InClient(BlobBytes, did) == second);
  WaitUntil([&] { return ListDirectory(m_Disk).empty(); });
}

// A refused append leaves bytes past the count. Cutting them off at the next start takes no room.
TEST_F(FullDisk, AJournalThatARefusedAppendLeftLongerIsReadOnAFullDisk) {
  Mount("journals", kSmallDiskKilobytes);
  if (m_Refusal) GTEST_SKIP() << *m_Refusal;
  const std::string path = JoinPath(m_Disk, "1_cache.log");
  InChild(
      [](const std::string& journalPath, const std::string& filler) {
        Journal journal(JournalKind::Cache, journalPath);
        for (const char* text : {"one", "two"}) journal.Append(Entry(text));
        FillDisk(filler);
        EXPECT_EQ(ErrorOf([&] { journal.Append(Entry(std::string(64 * 1024, 'x'))); }), Error::OperatingSystem);
      },
      path, Filler());
  const size_t whole = 29 + 2 * (4 + 4 + 3);
  EXPECT_GT(ReadFile(path)->size(), whole);
  EXPECT_EQ(
      InChild([](const std::string& journalPath) { return Journal(JournalKind::Cache, journalPath).Size(); }, path),
      2u);
  EXPECT_EQ(ReadFile(path)->size(), whole);
}

// The database cannot take the queue's entries; they stay queued and acknowledged, and whoever must wait for them
// hears why. With room again the writer moves on by itself.
TEST_F(FullDisk, UnderTheDatabaseKeepsTheQueueAndWritesItOnceThereIsRoom) {
  MountUnderTheDatabase();
  if (m_Refusal) GTEST_SKIP() << *m_Refusal;
  const DID did = InClient(MakeContact);
  FillDisk(Filler());

  const auto [last, error] = InClient(Rename, did, 1, 3);
  EXPECT_EQ(error, "") << "the queue is elsewhere";
  EXPECT_EQ(InClient(MakeType, std::string("Refused")), "code 12, 53100");
  EXPECT_EQ(InClient(CompanyOf, did), Name(last));

  EXPECT_THAT(ServerLog(), testing::HasSubstr("Queued changes are kept, and will be tried again: ODBC error "
                                              "database or disk is full"));

  RemoveFile(Filler());
  WaitUntil([&] { return StoredCompany(did) == Rows{Name(last)}; });
  EXPECT_EQ(InClient(MakeType, std::string("Accepted")), "");
  KillServer();
  EXPECT_EQ(InClient(CompanyOf, did), Name(last));
  EXPECT_EQ(InClient(TypesNamed, std::vector<std::string>{"Refused", "Accepted"}),
            std::vector<std::string>{"Accepted"});
}

// Opening the database makes its journal, and SQLite calls the lack of room a disk I/O error.
TEST_F(FullDisk, UnderTheDatabaseKeepsAServerFromStartingAndSaysWhy) {
  MountUnderTheDatabase();
  if (m_Refusal) GTEST_SKIP() << *m_Refusal;
  const DID did = InClient(MakeContact);
  StopServer();
  FillDisk(Filler());

  EXPECT_THAT([&] { StartServer(); }, testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr("status 12")));
  EXPECT_THAT(ServerLog(), testing::HasSubstr("The server cannot go on: ODBC error Make room on the disk that holds "
                                              "zul.db: disk I/O error"));
  RemoveFile(Filler());
  EXPECT_EQ(InClient(CompanyOf, did), Name(0));
}

}  // namespace
}  // namespace zul::test
