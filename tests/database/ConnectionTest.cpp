/*
 * Tests the database layer: transactions and their nesting, the pool that threads share, what a
 * failed connection reports, and, given a cluster, how PostgreSQL connections are renewed. Rows of
 * ZulSessions serve as the probe. AddSession and Sessions open a connection for themselves, but
 * within one thread a nested use shares the connection already held, and so its open transaction.
 * To see what is really committed, the tests therefore look from another thread or a child
 * process. Settings, files and the pool outlast a single step, so tests that spoil them put them
 * right or destroy the pool before they connect again.
 */
#include <atomic>
#include <filesystem>
#include <latch>
#include <thread>

#include "database/CZulODBCStaticEnv.h"
#include "database/DataSource.h"
#include "database/DatabaseTest.h"
#include "database/Failure.h"
#include "database/statements/SessionStatements.h"
#include "platform/File.h"
#include "platform/Instance.h"
#include "platform/SettingsStore.h"
#include "support/Cluster.h"

namespace zul::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Raises on a duplicate key, whereas TryInsert returns false.
void AddSession(DID did) { CZulODBCConnection().Borrow<CZulODBCSessionInsertStatement>().Execute(did, 1, 1); }

std::vector<std::string> Sessions() {
  CZulODBCConnection database;
  return ColumnOf(database, "select SessionDID from ZulSessions order by 1");
}

void Prepare() {
  CZulODBCConnection database;
  PrepareDatabase(database);
}

void Configure(const char* name, const std::string& value) {
  SettingsStore::Update(SettingsStore::Root::Machine, [&](SettingsStore& store) { store.Set("ODBC", name, value); });
}

// Besides returning the text, checks that the failure counts as transient, which here holds even
// for a wrong password or an absent driver.
std::string ReasonForNotConnecting() {
  const CZulODBCException failure = FailureOf(Prepare);
  EXPECT_EQ(failure.GetType(), Error::ODBC);
  EXPECT_EQ(Classify(failure), Failure::Transient);
  return std::string(failure.GetSQLError());
}

using Transactions = DatabaseTest;

TEST_F(Transactions, GoOnAfterADuplicateKey) {
  Transaction transaction(m_Database);
  AddSession(1);
  // PostgreSQL refuses every further statement of a transaction after an error unless it goes back
  // to a savepoint. That the next insert succeeds shows that the refused one was undone alone.
  EXPECT_FALSE(m_Database.Borrow<CZulODBCSessionInsertStatement>().TryInsert(1, 2, 2));
  EXPECT_TRUE(m_Database.Borrow<CZulODBCSessionInsertStatement>().TryInsert(2, 2, 2));
  const CZulODBCException duplicate = FailureOf([] { AddSession(2); });
  EXPECT_EQ(duplicate.GetSQLState(), "23000");
  EXPECT_EQ(Classify(duplicate), Failure::DuplicateKey);
  // Nulls break a constraint as well, but must not be taken for a duplicate key.
  EXPECT_EQ(Classify(FailureOf([&] { m_Database.Run("insert into ZulSessions values (3, null, null)"); })),
            Failure::Other);
  transaction.Commit();
  // Another process sees only committed rows, here 1 and 2.
  EXPECT_THAT(InChild([] { return Sessions().size(); }), 2U);
}

TEST_F(Transactions, ThatFailLeaveNoRowAndAUsableConnection) {
  FailureOf([&] {
    Transaction transaction(m_Database);
    AddSession(1);
    // The duplicate raises, so Commit is not reached and the transaction's end takes back the
    // first row too.
    AddSession(1);
    transaction.Commit();
  });
  EXPECT_FALSE(m_Database.InTransaction());
  AddSession(2);
  // The temporary thread is joined at the end of the statement. It has a connection of its own and
  // so sees only what is committed.
  std::jthread([] { EXPECT_THAT(Sessions(), ElementsAre("2")); });
}

TEST_F(Transactions, InnerOnesAreUndoneAloneAndLastOnlyWithTheOuter) {
  // Adds did and did + 1 with a refused duplicate between them, which must spoil neither. Without
  // the commit, both go when `inner` ends.
  const auto nest = [&](DID did, bool commit) {
    Transaction inner(m_Database);
    AddSession(did);
    EXPECT_FALSE(m_Database.Borrow<CZulODBCSessionInsertStatement>().TryInsert(did, 1, 1));
    AddSession(did + 1);
    if (commit) inner.Commit();
  };
  {
    // Is not committed, so rows 1 and 2 vanish with it although their inner transaction was
    // committed. Likewise 30 and 31 below, while 20 and 21 are already undone by their own.
    const Transaction undone(m_Database);
    nest(1, /*commit=*/true);
  }
  Transaction outer(m_Database);
  nest(10, /*commit=*/true);
  {
    const Transaction undone(m_Database);
    nest(20, /*commit=*/false);
    nest(30, /*commit=*/true);
  }
  nest(40, /*commit=*/true);
  std::jthread([] { EXPECT_THAT(Sessions(), IsEmpty()); });
  outer.Commit();
  std::jthread([] { EXPECT_THAT(Sessions(), ElementsAre("10", "11", "40", "41")); });
}

TEST_F(Transactions, ARefusedCommitIsReported) {
  // SQLite checks foreign keys only on connections that ask for it.
  if (!Cluster()) m_Database.Run("pragma foreign_keys = on");
  m_Database.Run("create table Late (DID integer references ZulSessions deferrable initially deferred)");
  FailureOf([&] {
    Transaction transaction(m_Database);
    AddSession(1);
    // There is no session 2, but the deferred constraint lets the insert pass and is checked at
    // the commit, which therefore is what fails.
    m_Database.Run("insert into Late values (2)");
    transaction.Commit();
  });
  EXPECT_THAT(Sessions(), IsEmpty());
}

TEST_F(Transactions, AFullDatabaseIsTransientAndCommitsNoPart) {
  if (Cluster()) GTEST_SKIP() << "Only SQLite has a quota.";
  // With SQLite's default pages of 4096 bytes this is about 400 kB, too little for the blob of 1e6
  // bytes below.
  Value("pragma max_page_count = 100");
  {
    Transaction transaction(m_Database);
    AddSession(1);
    const auto fill = [&] {
      m_Database.Run(
          "insert into ZULBlobs (Blob_LID, Blob_DID, Blob_Type, Blob_Value) values (1, 1, 1, zeroblob(1e6))");
    };
    EXPECT_EQ(Classify(FailureOf(fill)), Failure::Transient);
    // This row alone is small, but it must fail as well: if it were accepted, the commit could
    // keep it without row 1.
    EXPECT_EQ(Classify(FailureOf([] { AddSession(2); })), Failure::Transient);
    EXPECT_EQ(Classify(FailureOf([&] { transaction.Commit(); })), Failure::Transient);
  }
  AddSession(3);
  EXPECT_THAT(Sessions(), ElementsAre("3"));
}

TEST(Pool, SixThreadsReadThenWriteWithoutALockError) {
  Prepare();
  CZulODBCStaticEnv::Destroy();  // so that they also meet during the set-up
  std::vector<std::jthread> threads;
  for (DID thread = 0; thread < 6; ++thread) {
    threads.emplace_back([thread] {
      for (DID round = 0; round < 20; ++round) {
        CZulODBCConnection database;
        Transaction transaction(database);
        // The read before the write matters: in SQLite a transaction that has read cannot go on to
        // write if another has written meanwhile, and this order would provoke that.
        Sessions();
        // The keys cannot meet, as a round stays below 100: thread 5 in round 19 adds 519.
        AddSession(thread * 100 + round);
        transaction.Commit();
      }
    });
  }
  // Joins all the threads, so that the count below sees 6 * 20 = 120 rows.
  threads.clear();
  EXPECT_EQ(Sessions().size(), 120U);
}

TEST(Pool, TheSeventhThreadWaitsButTheWriterDoesNot) {
  Prepare();
  // Declared before the threads, as `released` is, so that both outlive them: locals are destroyed
  // in reverse order, and each jthread joins then.
  std::latch taken(6);
  std::atomic<bool> released = false;
  std::vector<std::jthread> holders;
  for (int i = 0; i < 6; ++i) {
    holders.emplace_back([&] {
      const CZulODBCConnection outer;
      Sessions();  // a nested use needs no second connection, and does not give this one back
      taken.count_down();
      released.wait(false);
    });
  }
  taken.wait();
  const std::jthread seventh([&] {
    Reach("asking");
    const CZulODBCConnection database;
    // The flag is set before the holders let go, so a connection got earlier would find it still
    // false.
    EXPECT_TRUE(released);
  });
  Await("asking");
  {
    // All six holders still have their connections here. If this one had to wait too, the test
    // would hang, since they are released only below.
    const CZulODBCConnection writer(CZulODBCConnection::Kind::Reserved);
    AddSession(1);
  }
  released = true;
  released.notify_all();
}

TEST(Connecting, FailuresSayWhatToDoAndTheNextTryStartsAfresh) {
  const std::string notADatabase = ScratchPath("letter.txt");
  ReplaceFile(notADatabase, std::string(4096, 'x'));
  const std::pair<std::string, const char*> cases[] = {
      {"Driver=NoSuchDriver;PWD=sesame", "Install the driver"},
      {"No Such Source", "define the DSN"},
      {"Driver=SQLite3;Database=/no/such/directory/x.db", "correct \"ODBC Data Source\""},
      {"Driver=SQLite3;Database=" + notADatabase, "correct \"ODBC Data Source\""},
  };
  Configure("ODBC Password", "sesame");
  for (const auto& [source, advice] : cases) {
    Configure("ODBC Data Source", source);
    EXPECT_THAT(ReasonForNotConnecting(), AllOf(HasSubstr(advice), Not(HasSubstr("sesame")))) << source;
  }

  Configure("ODBC Data Source", "");
  // With this content the file is no SQLite database. Reading it again afterwards shows that the
  // failed attempt left it as it was.
  ReplaceFile(Instance::PathOf("zul.db"), "This is no database, and it must not be overwritten.");
  EXPECT_THAT(ReasonForNotConnecting(), HasSubstr("Restore zul.db"));
  EXPECT_EQ(ReadFile(Instance::PathOf("zul.db")), "This is no database, and it must not be overwritten.");
  // Out of the way, so that the same process can set up a new database after all these failures.
  RemoveFile(Instance::PathOf("zul.db"));
  Prepare();
}

TEST(Connecting, APasswordThatTheDriverRepeatsIsLeftOut) {
  Configure("ODBC Password", "sesame");
  // In a connection string, braces enclose a value and "}}" stands for one "}". The second
  // password is thus "se;s}ame", and the "PWD=b" within the braces of Database is no password.
  const std::pair<const char*, const char*> cases[] = {
      {"Driver=NoSuchDriver", "sesame"},
      {"Driver=NoSuchDriver;Database={a;PWD=b}; Password = {se;s}}ame}", "se;s}ame"},
  };
  for (const auto& [source, password] : cases) {
    Configure("ODBC Data Source", source);
    const std::string text = "unknown attribute " + std::string(password) + "; PWD=" + password;
    // The driver's text is made up, so no connection is needed. The words "unknown attribute" must
    // survive, which shows that the password alone is cut out.
    EXPECT_THAT(DataSource::FromSettings().Explain({.state = "IM002", .text = text}),
                AllOf(HasSubstr("Install the driver"), HasSubstr("unknown attribute"), Not(HasSubstr(password))))
        << source;
  }
}

TEST(Connecting, TheDefaultDatabaseIsAPrivateDurableFileWhereverTheInstanceLies) {
  // These characters have a meaning in connection strings or in SQLite's URIs, where "%41" would
  // turn into "A". The child process keeps the changed instance to itself.
  InChild({{Instance::kVariable, ScratchPath("a; b%41?=c")}}, [] {
    CZulODBCConnection database;
    PrepareDatabase(database);
    EXPECT_EQ(ValueOf(database, "pragma journal_mode"), "wal");
    // SQLite reports FULL as 2: it syncs the log at each commit.
    EXPECT_EQ(ValueOf(database, "pragma synchronous"), "2");
    for (const char* file : {"zul.db", "zul.db-wal"}) {
      using std::filesystem::perms;
      EXPECT_EQ(std::filesystem::status(Instance::PathOf(file)).permissions(), perms::owner_read | perms::owner_write);
    }
  });
}

class PostgreSQL : public testing::Test {
 protected:
  void SetUp() override {
    if (!Cluster()) GTEST_SKIP() << "Needs `make test-postgresql`.";
  }

  static std::string DatabaseName() {
    CZulODBCConnection database;
    return ValueOf(database, "select current_database()");
  }

  // Given a timeout, here 30000 ms, pg_terminate_backend waits until the session is gone, so the
  // next statement does meet a dead connection.
  static void DropConnections(const std::string& database) {
    Administer("select pg_terminate_backend(pid, 30000) from pg_stat_activity where datname = '" + database + "'");
  }
};

TEST_F(PostgreSQL, AWrongPasswordAndAnUnreachableServerSayWhatToDo) {
  // Unquoted, the ";" would end the password and make the rest an attribute of its own.
  Configure("ODBC Password", "ses;Database=x}ame");
  EXPECT_THAT(ReasonForNotConnecting(), AllOf(HasSubstr("the password in odbc-password"), Not(HasSubstr("ses;"))));
  EXPECT_EQ(ReadFile(Instance::PathOf("odbc-password")), "ses;Database=x}ame\n");
  Configure("ODBC Data Source", "Driver=PostgreSQL Unicode;Servername=" + ScratchPath("nowhere"));
  EXPECT_THAT(ReasonForNotConnecting(), HasSubstr("Start the database"));
}

TEST_F(PostgreSQL, ThePasswordComesFromAFileThatOnlyTheOwnerReads) {
  const std::string path = Instance::PathOf("odbc-password");
  ReplaceFile(path, "not it\n");
  EXPECT_THAT(ReasonForNotConnecting(), HasSubstr("the password in odbc-password"));
  ReplaceFile(path, "pqx\n");
  // Widens the access on purpose; the check after Prepare shows that it is narrowed again to the
  // owner.
  std::filesystem::permissions(path, std::filesystem::perms::others_read, std::filesystem::perm_options::add);
  Prepare();
  EXPECT_EQ(std::filesystem::status(path).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(PostgreSQL, DroppedConnectionsAreMadeAgain) {
  Prepare();
  const std::string name = DatabaseName();
  AddSession(1);
  DropConnections(name);
  // A read outside a transaction is repeated on a new connection without the caller noticing.
  EXPECT_THAT(Sessions(), ElementsAre("1"));

  DropConnections(name);
  // A write is not repeated but raises, and it is the caller who tries again, as on the next line.
  EXPECT_EQ(Classify(FailureOf([] { AddSession(2); })), Failure::Transient);
  AddSession(2);
  {
    const CZulODBCConnection writer(CZulODBCConnection::Kind::Reserved);
    AddSession(3);  // one loss is enough to renew them all
  }

  CZulODBCConnection database;
  DropConnections(name);
  {
    Transaction transaction(database);
    AddSession(4);
    DropConnections(name);
    // Within a transaction even a read must raise: repeated on a new connection, it would go on
    // without row 4, which was lost with the old one.
    EXPECT_EQ(Classify(FailureOf(Sessions)), Failure::Transient);
    EXPECT_EQ(Classify(FailureOf([] { AddSession(5); })), Failure::Transient);
    EXPECT_EQ(Classify(FailureOf([&] { transaction.Commit(); })), Failure::Transient);
  }
  EXPECT_THAT(Sessions(), ElementsAre("1", "2", "3"));
}

TEST_F(PostgreSQL, FewerConnectionsWillDo) {
  const std::string name = DatabaseName();
  CZulODBCStaticEnv::Destroy();
  // PostgreSQL applies a connection limit only to new connections, so the existing ones have to go
  // before it is set.
  DropConnections(name);
  Administer("alter database \"" + name + "\" connection limit 2");
  Prepare();
  EXPECT_THAT(Sessions(), IsEmpty());
}

}  // namespace
}  // namespace zul::test
