#include <atomic>
#include <csignal>
#include <thread>

#include <zul/foundation/CZulConflictFreeZone.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulSession.h>

#include "database/DatabaseTest.h"
#include "database/FirstRows.h"
#include "foundation/Text.h"
#include "servers/CZulCommandCache.h"
#include "servers/CZulCommandLog.h"
#include "servers/CZulLogEntryRepT.h"
#include "servers/CommandQueue.h"
#include "servers/Journal.h"
#include "servers/QueueWriter.h"
#include "support/CapturedLog.h"
#include "support/ServerTest.h"
#include "support/Streams.h"

namespace zul::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr LID kHere = 1;
constexpr LID kThere = 2;
constexpr size_t kEmptyCacheSize = 29;
constexpr size_t kEmptyLogSize = 21;

// A kind of entry for these tests. Its records fail as `failure` says, when they come to the note `failingNote`.

std::atomic<int32_t> failingNote = -1;
std::atomic<Error> failure;
/// The writer stays in the record of this note while `held` is set, and says so in `holding`.
std::atomic<int32_t> holdingNote = -1;
std::atomic<bool> held = false;
std::atomic<bool> holding = false;

void Release() {
  held = false;
  held.notify_all();
}
std::vector<int32_t> delivered;
DID replayingUser = 0;

void FailAt(int32_t note, Error error) {
  failure = error;
  failingNote = note;
}

enum class NoteOp : int32_t { Add = 7, AddFromFile = 8 };

struct NoteHead : LogHead {
  NoteOp op{};
  uint8_t form = 0;
  int32_t note = 0;

  void Fields(auto& wire) { wire(op, form, note); }
};

struct QueuedAdd {
  static constexpr NoteOp kOp = NoteOp::Add;

  void Fields(auto& /*wire*/) {}
  void Write(const NoteHead& head, CZulODBCConnection& database) const {
    database.Run(Format("insert into Notes select %d, count(*) from Notes", head.note));
    holding = head.note == holdingNote;
    if (holding) held.wait(true);
    if (head.note == failingNote) throw CZulException(failure);
  }
};

/// Set in a child, which then dies when the file of a dropped entry is about to go: the journal asks first whether
/// the entry names one, and then for the file.
bool dieAtRemoval = false;

struct QueuedAddFromFile : QueuedAdd {
  static constexpr NoteOp kOp = NoteOp::AddFromFile;
  CZulString path;

  void Fields(auto& wire) { wire(path); }
  std::string FileToRemove() const {
    static int asked = 0;
    if (dieAtRemoval && ++asked == 2) raise(SIGKILL);
    return path.ToUtf8();
  }
};

struct LoggedAdd {
  static constexpr NoteOp kOp = NoteOp::Add;
  bool asSystemUser = false;

  void Fields(auto& wire) { wire(asSystemUser); }
  void Replay(const NoteHead& head) const {
    EXPECT_EQ(CZulSystemUserScope::IsSystemUser(), asSystemUser);
    EXPECT_TRUE(CZulCommandLog::IsReplaying(head.destination));
    replayingUser = CZulSession::GetEffectiveUser(kHere).GetDataID();
    if (head.note == failingNote) throw CZulException(failure);
    delivered.push_back(head.note);
  }
};

class NoteLogEntryRep final
    : public CZulLogEntryRepT<NoteLogEntryRep, NoteHead, QueuedAdd, QueuedAddFromFile, LoggedAdd> {
 public:
  static constexpr const char* kClassName = "NoteLogEntryRep";
};

NoteHead HeadOf(int32_t note) { return {LogHead::For(kThere, kHere), {}, {}, note}; }

void Queue(int32_t note, LID lid = kHere) {
  CZulCommandCache::Load(lid).CacheCommand(NoteLogEntryRep::Queued(HeadOf(note), QueuedAdd{}));
}

void Log(int32_t note) {
  const LoggedAdd record{.asSystemUser = CZulSystemUserScope::IsSystemUser()};
  CZulCommandLog::Load(kThere).AddEntry(NoteLogEntryRep::Logged(HeadOf(note), record));
}

size_t FileSize(JournalKind kind, LID lid) { return ReadFile(Journal::PathFor(kind, lid)).value().size(); }

TEST(LogEntry, HoldsTheHeadAndTheRecordWithoutPadding) {
  const CZulConflictFreeZone zone;
  const std::string nobody = " 00 00 00 00 00 00 00 00 00 00 00 00";
  EXPECT_EQ(Streamed(NoteLogEntryRep::Logged(HeadOf(5), LoggedAdd{true})),
            std::string("E2 B7 CF 29 37 00 00 00 ") + kStreamHeader + " 02 00 00 00" + nobody + nobody +
                " 00 00 01 00 07 00 00 00 00 05 00 00 00 01");
}

class Queueing : public DatabaseTest {
 protected:
  Queueing() { m_Database.Run("create table Notes (Note integer primary key, Place integer)"); }
  ~Queueing() override { CommandQueue::StopWriter(); }

  std::vector<std::string> Notes() { return Column("select Note from Notes order by Place"); }

  CapturedLog m_Log;
};

TEST_F(Queueing, TheWriterEmptiesTheQueueUnasked) {
  CommandQueue::StartWriter();
  Queue(3);
  Queue(1, kThere);
  Queue(2);
  WaitUntil([] { return CZulCommandCache::Load(kHere).CacheLength() == 0; });
  EXPECT_THAT(Notes(), ElementsAre("3", "1", "2"));
  EXPECT_EQ(FileSize(JournalKind::Cache, kHere), kEmptyCacheSize);
}

TEST_F(Queueing, FlushingOneTakesTheOldestAndClearingOnlyThatServers) {
  for (const int32_t note : {1, 2, 3}) Queue(note);
  Queue(4, kThere);
  CZulCommandCache& cache = CZulCommandCache::Load(kHere);
  cache.FlushOneCommand();
  EXPECT_THAT(Notes(), ElementsAre("1"));
  cache.Save();
  EXPECT_THAT(m_Log.Take(), ElementsAre("Saved 2 queued commands."));

  cache.Clear();
  EXPECT_EQ(FileSize(JournalKind::Cache, kHere), kEmptyCacheSize);
  CommandQueue::WaitUntilWritten();
  EXPECT_THAT(Notes(), ElementsAre("1", "4"));
}

TEST_F(Queueing, ARefusedEntryIsUndoneAloneAndLogged) {
  FailAt(2, Error::Conflict);
  for (const int32_t note : {1, 2, 3}) Queue(note);
  CZulCommandCache::Load(kHere).CacheCommand(NoteLogEntryRep::Logged(HeadOf(4), LoggedAdd{}));
  CZulCommandCache::Load(kHere).CacheCommand(CZulLogEntry::OfKind(NoteLogEntryRep::kClassInfo, "short"));
  CommandQueue::WaitUntilWritten();
  EXPECT_THAT(Notes(), ElementsAre("1", "3"));
  EXPECT_THAT(m_Log.Take(), ElementsAre("ReplayLog failure: ", "The object has already been changed by someone else.",
                                        "ReplayLog failure: ", "Invalid or unsupported command",
                                        "ReplayLog failure: ", "Error reading from stream."));
}

TEST_F(Queueing, AStuckWriterKeepsItsEntriesAndTheirFilesAndTellsWhoWaits) {
  const std::string path = ScratchPath("contents");
  ReplaceFile(path, "");
  FailAt(2, Error::DeadLock);
  CommandQueue::StartWriter();
  Queue(1);
  CZulCommandCache::Load(kHere).CacheCommand(
      NoteLogEntryRep::Queued(HeadOf(2), QueuedAddFromFile{{}, CZulString(path.c_str())}));
  Queue(3);
  EXPECT_EQ(ErrorOf(CommandQueue::WaitUntilWritten), Error::DeadLock);
  EXPECT_THAT(Notes(), testing::Not(Contains("3")));
  EXPECT_TRUE(PathExists(path));

  failingNote = -1;
  WaitUntil([] { return !ErrorOf(CommandQueue::WaitUntilWritten); });
  EXPECT_THAT(Notes(), ElementsAre("1", "2", "3"));
  EXPECT_FALSE(PathExists(path));
}

// While the queue is held only a caller who waits has it written; one who waited while the writer was busy
// anyway hurries nothing after it has gone.
TEST_F(Queueing, AHeldQueueIsWrittenOnlyForThoseWhoWait) {
  holdingNote = 1;
  held = true;
  CommandQueue::StartWriter();
  Queue(1);
  WaitUntil([] { return holding.load(); });
  CZulRegistry::Set(CZulRegistry::ReplayQueuedCommands, false);
  std::jthread waiter([] { CommandQueue::WaitUntilWritten(); });
  WaitUntil([] { return QueueWriter::Get().Waiting() > 0; });
  Release();
  waiter.join();

  Queue(2);
  // The round that wrote note 1 may count only now; the one after it has seen note 2.
  const uint64_t rounds = QueueWriter::Get().Rounds();
  WaitUntil([&] { return QueueWriter::Get().Rounds() > rounds + 1; });
  EXPECT_THAT(Notes(), ElementsAre("1"));
  CommandQueue::WaitUntilWritten();
  EXPECT_THAT(Notes(), ElementsAre("1", "2"));
  CZulRegistry::Set(CZulRegistry::ReplayQueuedCommands, true);
}

void QueueAndDropAnEntryOfAFile(const std::string& journalPath, const std::string& filePath) {
  Journal queue(JournalKind::Cache, journalPath);
  queue.Append(NoteLogEntryRep::Queued(HeadOf(1), QueuedAddFromFile{{}, CZulString(filePath.c_str())}));
  dieAtRemoval = true;
  queue.DropOldest(1);
}

// Whenever the process dies, an entry that is gone from the journal has no file left, and one that stays has its file.
TEST(Journal, ADeathAsAnEntryGoesLeavesNoFileThatNothingNames) {
  const std::string journal = ScratchPath("1_cache.log");
  const std::string file = ScratchPath("contents");
  ReplaceFile(file, "");
  ASSERT_EQ(Spawn(QueueAndDropAnEntryOfAFile, journal, file).Join(), -SIGKILL);
  EXPECT_EQ(Journal(JournalKind::Cache, journal).Size(), 0U);
  EXPECT_FALSE(PathExists(file));
}

TEST_F(Queueing, RecoveryRepeatsTheFileAndSkipsWhatIsThere) {
  Child killed = Spawn([] {
    for (const int32_t note : {1, 2, 3}) Queue(note);
    Reach("queued");
    WaitForever();
  });
  Await("queued");
  killed.Kill();
  m_Database.Run("insert into Notes values (1, 0)");

  Queue(4);
  EXPECT_THAT(m_Log.Take(), ElementsAre("Requeued 3 saved commands."));
  CZulCommandCache::Load(kHere).Flush();
  EXPECT_THAT(m_Log.Take(), Contains("Processing 4 saved commands."));
  EXPECT_THAT(Notes(), ElementsAre("1", "2", "3", "4"));
}

TEST_F(Queueing, EachThreadFindsItsOwnChangesAfterWaiting) {
  constexpr int kThreads = 4;
  constexpr int kEach = 300;
  constexpr int kBetweenReads = 50;
  CommandQueue::StartWriter();
  std::vector<std::jthread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([thread] {
      for (int done = 1; done <= kEach; ++done) {
        Queue(done * kThreads + thread, thread % 2 ? kHere : kThere);
        CommandQueue::SyncAppended();
        if (done % kBetweenReads != 0) continue;
        CommandQueue::WaitUntilWritten();
        CZulODBCConnection database;
        EXPECT_EQ(ValueOf(database, Format("select count(*) from Notes where Note %% %d = %d", kThreads, thread)),
                  std::to_string(done));
      }
    });
  }
  threads.clear();
  EXPECT_THAT(m_Log.Take(), IsEmpty());
  EXPECT_EQ(FileSize(JournalKind::Cache, kHere), kEmptyCacheSize);
}

TEST(CommandLog, ReplaysWhatAnEarlierProcessLoggedWithTheRecordedRights) {
  InChild([] {
    Log(1);
    Log(2);
    const CZulSystemUserScope systemUser;
    Log(3);
  });
  FailAt(2, Error::Conflict);
  const CZulSystemUserScope replayersOwn;
  EXPECT_TRUE(CZulCommandLog::Load(kThere).Replay());
  EXPECT_THAT(delivered, ElementsAre(1, 3));
  EXPECT_EQ(FileSize(JournalKind::Log, kThere), kEmptyLogSize);
  EXPECT_TRUE(CZulSystemUserScope::IsSystemUser());
  EXPECT_FALSE(CZulCommandLog::IsReplaying(kThere));
}

TEST(CommandLog, AnEntryThatDoesNotArriveStaysInFront) {
  constexpr int32_t kCount = 200;
  for (int32_t note = 0; note < kCount; ++note) Log(note);
  FailAt(5, Error::ConnectionBroken);
  EXPECT_FALSE(CZulCommandLog::Load(kThere).Replay());
  EXPECT_THAT(delivered, ElementsAre(0, 1, 2, 3, 4));

  InChild([] {
    CZulCommandLog::Load(kThere).Replay();
    ASSERT_EQ(delivered.size(), kCount - 5);
    EXPECT_EQ(delivered.front(), 5);
    EXPECT_TRUE(std::ranges::is_sorted(delivered));
  });
}

TEST(CommandLog, ClearingAlsoDropsWhatWasSaved) {
  InChild([] { Log(1); });
  CZulCommandLog::Load(kThere).Clear();
  EXPECT_EQ(FileSize(JournalKind::Log, kThere), kEmptyLogSize);
}

using Journals = ServerTest;

TEST_F(Journals, AReplayHasTheRecordedUsersAndLeavesTheCallersAlone) {
  InClient([] {
    const CZulUser administrator(CZulOID::MakeOID(kHere, kAdministratorDID, Scope::User));
    const CZulLogEntry byNobody = NoteLogEntryRep::Logged(HeadOf(1), LoggedAdd{});
    {
      const PrivateSession session(administrator, administrator);
      Log(1);
    }
    FailAt(1, Error::NoModifyAccess);
    EXPECT_FALSE(CZulCommandLog::Load(kThere).Replay());
    EXPECT_EQ(replayingUser, kAdministratorDID);
    EXPECT_EQ(CZulSession::GetEffectiveUser(kHere), CZulUser::Nobody);

    const PrivateSession callers(administrator, administrator);
    CZulCommandLog::Load(kThere).AddEntry(byNobody);
    CZulCommandLog::Load(kThere).Replay();
    EXPECT_EQ(replayingUser, 0u);
    EXPECT_EQ(CZulSession::GetEffectiveUser(kHere), administrator);
  });
}

TEST_F(Journals, WhatAKilledServerHadQueuedIsWrittenAtTheNextStart) {
  InClient([] {
    CZulRegistry::Set(CZulRegistry::ReplayQueuedCommands, false);
    const CZulLogEntry entry(new CZulLogEntryRep);
    CZulServer::NoServer.CacheCommand(entry);
    CZulServer::LocalServer.CacheCommand(entry);
    EXPECT_EQ(CZulServer::LocalServer.CacheLength(), 1);
  });
  KillServer();
  InClient([] {
    EXPECT_EQ(CZulServer::LocalServer.CacheLength(), 0);
    EXPECT_EQ(FileSize(JournalKind::Cache, kHere), kEmptyCacheSize);
  });
  EXPECT_THAT(ServerLog(), testing::HasSubstr("Requeued one saved command."));
}

}  // namespace
}  // namespace zul::test
