// PostgreSQL stopped at once and started again while clients work: each caller that needs the database gets a clear
// error meanwhile, changes are still acknowledged, and afterwards the same server answers again and has lost nothing.
// The cluster is the test's own, since the one of `make test-postgresql` serves the other tests meanwhile.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <zul/directory/CZulACL.h>
#include <zul/objects/CZulContact.h>
#include <zul/query/CZulQuery.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/Keywords.h>

#include "platform/File.h"
#include "platform/SettingsStore.h"
#include "support/Cluster.h"
#include "support/ServerTest.h"
#include "types/Types.h"

namespace zul::test {
namespace {

using Predefined = CZulKeyword::Predefined;

void Run(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("Failed: " + command);
}

/// A throw-away cluster of the newest PostgreSQL installed, which listens only on a socket in its own directory, with
/// the user and password that the library takes by default.
class OwnCluster {
 public:
  OwnCluster() {
    std::string path = "/tmp/zul-cluster-XXXXXX";
    if (mkdtemp(path.data()) == nullptr) throw std::runtime_error("Cannot make " + path);
    m_Directory = path;
    const bool root = getuid() == 0;
    if (root) Run("chown postgres " + m_Directory);
    m_AsOwner = std::string(root ? "setpriv --reuid=postgres --regid=postgres --init-groups " : "") + "\"$(ls -d " +
                "/usr/lib/postgresql/*/bin | sort -V | tail -n 1)\"/";
    Run(m_AsOwner + "initdb --pgdata=" + Data() +
        " --encoding=UTF8 --locale=C.UTF-8 --auth=trust --no-sync >/dev/null");
    Run("printf 'local all dba md5\\nlocal all all trust\\n' >" + Data() + "/pg_hba.conf");
    Run("printf \"listen_addresses = ''\\nunix_socket_directories = '" + m_Directory +
        "'\\nport = 5432\\npassword_encryption = md5\\n\" >>" + Data() + "/postgresql.conf");
    Start();
    Run(m_AsOwner + "psql --quiet --no-psqlrc --host=" + m_Directory +
        " --dbname=postgres --command=\"create role dba login createdb password 'pqx'\" --command=\"create database "
        "zul owner dba\"");
  }
  OwnCluster(const OwnCluster&) = delete;
  ~OwnCluster() {
    std::system((m_AsOwner + "pg_ctl stop --silent --mode=immediate --pgdata=" + Data() + " 2>/dev/null").c_str());
    RemoveTree(m_Directory);
  }

  std::string DataSource() const {
    return "Driver=PostgreSQL Unicode;Servername=" + m_Directory + ";Port=5432;Database=zul";
  }
  void Start() const {
    Run(m_AsOwner + "pg_ctl start --silent --wait --pgdata=" + Data() + " --log=" + m_Directory + "/log");
  }
  /// As a crash: the open connections simply break.
  void StopAtOnce() const { Run(m_AsOwner + "pg_ctl stop --silent --wait --mode=immediate --pgdata=" + Data()); }

 private:
  std::string Data() const { return m_Directory + "/data"; }

  std::string m_Directory;
  std::string m_AsOwner;
};

/// What the clients give when their call returned.
constexpr int32_t kDone = -1;

/// Makes a contact of that company, and gives its DID or the code by which that failed.
std::pair<int32_t, DID> Store(std::string company) {
  DID did = 0;
  const auto failure = ErrorOf([&] {
    const AsAdministrator administrator;
    const CZulContact contact(CZulServer::LocalServer, CZulACL::NoACL);
    did = contact.GetDataID();
    contact.ReplaceKeyword(CZulStringKeyword(Predefined::Company, company.c_str(), CZulServer::LocalServer));
  });
  return {failure ? static_cast<int32_t>(*failure) : kDone, did};
}

/// Gives the contact another company, or the code by which that failed.
int32_t Rename(DID did, std::string company) {
  const auto failure = ErrorOf([&] {
    const AsAdministrator administrator;
    CZulObject::FindObject(CZulServer::LocalServer.GetServerLID(), did, /*mustExist=*/true)
        .ReplaceKeyword(CZulStringKeyword(Predefined::Company, company.c_str(), CZulServer::LocalServer));
  });
  return failure ? static_cast<int32_t>(*failure) : kDone;
}

/// Logs in while the database is up, and renames the contact once it is down.
int32_t RenameWhenDown(DID did) {
  const AsAdministrator administrator;
  Reach("logged in");
  Await("down");
  return Rename(did, "C renamed by one who was in");
}

/// The companies that a query finds, or the code by which it failed.
std::pair<int32_t, std::vector<std::string>> Companies() {
  std::vector<std::string> companies;
  const auto failure = ErrorOf([&] {
    const AsAdministrator administrator;
    for (const CZulObject& found : CZulQuery("contacts [_Company like 'C%']", CZulServer::LocalServer).Execute()) {
      companies.push_back(
          CZulStringKeyword(found.GetFirstKeyword(CZulStringKeyword(Predefined::Company, "", CZulServer::LocalServer)))
              .GetValue()
              .ToUtf8());
    }
  });
  std::sort(companies.begin(), companies.end());
  return {failure ? static_cast<int32_t>(*failure) : kDone, companies};
}

class DatabaseRestart : public ServerTest {
 protected:
  void SetUp() override {
    if (!Cluster()) GTEST_SKIP() << "Needs PostgreSQL, as in `make test-postgresql`.";
    m_Cluster.emplace();
    InChild(
        m_Server.GetEnvironment(),
        [](std::string source) {
          SettingsStore::Update(SettingsStore::Root::Machine,
                                [&](SettingsStore& settings) { settings.Set("ODBC", "ODBC Data Source", source); });
        },
        m_Cluster->DataSource());
  }

  std::optional<OwnCluster> m_Cluster;
};

// A change just before the stop may still be in the queue. While the database is down a client cannot log in, and
// says so with code 12; one that is in may go on.
TEST_F(DatabaseRestart, CallersGetAnErrorMeanwhileAndTheSameServerAnswersAfterwardsWithNothingLost) {
  const DID did = InClient(Store, std::string("C made")).second;
  const DID other = InClient(Store, std::string("C other")).second;
  auto loggedIn = SpawnClient(RenameWhenDown, other);
  Await("logged in");
  ASSERT_EQ(InClient(Rename, did, std::string("C renamed")), kDone);
  m_Cluster->StopAtOnce();
  Reach("down");
  const int32_t stored = InClient(Store, std::string("C meanwhile")).first;
  const int32_t renamed = InClient(Rename, did, std::string("C renamed meanwhile"));
  const int32_t renamedByOneWhoWasIn = loggedIn.Wait();
  for (const int32_t outcome : {stored, renamed, renamedByOneWhoWasIn, InClient(Companies).first}) {
    EXPECT_THAT(outcome, testing::AnyOf(kDone, static_cast<int32_t>(Error::ODBC)));
  }
  EXPECT_EQ(InClient(Companies).first, static_cast<int32_t>(Error::ODBC)) << "a query needs the database";

  m_Cluster->Start();
  const uint32_t server = m_Server.Id();
  WaitUntil([&] { return InClient(Companies).first == kDone; });
  EXPECT_EQ(InClient(Store, std::string("C after")).first, kDone);
  std::vector<std::string> expected = {"C after", renamed == kDone ? "C renamed meanwhile" : "C renamed",
                                       renamedByOneWhoWasIn == kDone ? "C renamed by one who was in" : "C other"};
  if (stored == kDone) expected.emplace_back("C meanwhile");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(InClient(Companies).second, expected);
  EXPECT_EQ(m_Server.Id(), server) << "is the server that ran all along";
  StopServer();
  EXPECT_EQ(Query("select _Company from ZULObjects where _Company like 'C%' order by _Company"), expected);
}

}  // namespace
}  // namespace zul::test
