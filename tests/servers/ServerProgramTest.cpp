#include <csignal>

#include <zul/foundation/CZulRegistry.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulServer.h>

#include "foundation/Messages.h"
#include "platform/File.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using testing::HasSubstr;
using testing::Not;

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; ++at) ++count;
  return count;
}

std::string LocalName() { return CZulServer::LocalServer.GetName().ToUtf8(); }

void Rename(const std::string& name) {
  const CZulSystemUserScope systemUser;
  CZulServer::LocalServer.SetName(name);
}

/// What the user is told when Start fails, as it must, twice.
std::string FailedStart() {
  static std::string told;
  SetMessageHook([](const Message& message) {
    told += message.text;
    return false;
  });
  EXPECT_EQ(ErrorOf(CZulAPI::Start), Error::InvalidLocalServerUse);
  EXPECT_EQ(ErrorOf(CZulAPI::Start), Error::InvalidLocalServerUse);
  return told;
}

class ServerProgramTest : public ServerTest {
 protected:
  /// The status and the output.
  static std::pair<int, std::string> RunServer(const std::vector<std::string>& arguments) {
    const std::string output = ScratchPath("output");
    RemoveFile(output);
    const int status =
        Process::Spawn({.program = ServerProgram(), .arguments = arguments, .outputFile = output}).Join();
    return {status, ReadFile(output).value()};
  }
};

TEST_F(ServerProgramTest, TwoClientsOfAnEmptyInstanceStartOneServer) {
  const auto client = [](std::string me, std::string other) {
    Reach(me);
    Await(other);
    CZulAPI::Start();
    return LocalName();
  };
  auto first = Spawn(client, "first", "second");
  auto second = Spawn(client, "second", "first");
  EXPECT_EQ(first.Wait(), "Local Server");
  EXPECT_EQ(second.Wait(), "Local Server");
  WaitUntil([&] { return Occurrences(ServerLog(), "The server is ready.") == 1; });
  EXPECT_THAT(ServerLog(), Not(HasSubstr("Another server")));
}

TEST_F(ServerProgramTest, AChangeReachesTheDatabaseAndSurvivesAStopAndAKill) {
  InClient(Rename, "Hall");
  EXPECT_EQ(Query("select ServerName, LocationID from ZULServers"), Rows{"Hall|1"});
  RestartServer();
  EXPECT_EQ(InClient(LocalName), "Hall");

  InClient(Rename, "Annex");
  KillServer();
  EXPECT_EQ(InClient(LocalName), "Annex");
}

TEST_F(ServerProgramTest, AServerSideExceptionArrivesAsItsOwnClass) {
  InClient([] {
    EXPECT_THROW(CZulServer::LocalServer.SetName("Hall"), CZulSecurityException);
    EXPECT_EQ(LocalName(), "Local Server");
  });
}

TEST_F(ServerProgramTest, AClientLearnsWhyTheServerDidNotStart) {
  InChild([] {
    CZulRegistry::Set(CZulRegistry::ServerExecutableFilename, "missing");
    EXPECT_THAT(FailedStart(), HasSubstr("bin/missing"));

    CZulRegistry::Set(CZulRegistry::ServerExecutableFilename, "Server.Exe");
    CZulRegistry::Set(CZulRegistry::ODBCDataSource, "Nowhere");
    EXPECT_THAT(FailedStart(), HasSubstr("The server cannot go on"));
  });
}

TEST_F(ServerProgramTest, AServiceIsOnlyWaitedFor) {
  InChild([] {
    CZulRegistry::Set(CZulRegistry::RunAsService, true);
    CZulRegistry::Set(CZulRegistry::LocalServerTimeout, 0);
    EXPECT_THAT(FailedStart(), HasSubstr("has not responded"));
  });
  EXPECT_EQ(ServerLog(), "");

  auto client = Spawn([] {
    SetMessageHook([](const Message&) {
      Reach("asked");
      Await("started");
      return true;
    });
    CZulAPI::Start();
    return LocalName();
  });
  Await("asked");
  StartServer();
  Reach("started");
  EXPECT_EQ(client.Wait(), "Local Server");
}

TEST_F(ServerProgramTest, ItExplainsItselfAndLeavesARunningServerAlone) {
  using testing::Pair;
  EXPECT_THAT(RunServer({"--version"}), Pair(0, "zulserver 4.0 (build 484, commands 12.0, schema 39)\n"));
  EXPECT_THAT(RunServer({"--help"}), Pair(0, HasSubstr("Usage")));
  EXPECT_THAT(RunServer({"--fast"}), Pair(2, HasSubstr("unknown option --fast")));

  StartServer();
  EXPECT_THAT(RunServer({}), Pair(67, HasSubstr("Another server is running")));
  InClient(Rename, "Hall");
}

}  // namespace
}  // namespace zul::test
