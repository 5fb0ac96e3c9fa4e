#pragma once

#include "support/Test.h"
#include "support/TestServer.h"

namespace zul::test {

/// For tests with a real server and database. The server starts with the first client; see TestServer, of which a test
/// may have more.
///
///     TEST_F(Servers, KeepTheirName) {
///       InClient([] { CZulServer::LocalServer.SetName("Hall"); });
///       RestartServer();
///       InClient([] { EXPECT_EQ(CZulServer::LocalServer.GetName(), "Hall"); });
///     }
class ServerTest : public testing::Test {
 protected:
  auto SpawnClient(PlainFunction auto function, const auto&... arguments) {
    return m_Server.SpawnClient(function, arguments...);
  }
  auto InClient(PlainFunction auto function, const auto&... arguments) {
    return m_Server.InClient(function, arguments...);
  }

  void StartServer() { m_Server.Start(); }
  void StopServer() { m_Server.Stop(); }
  void KillServer() { m_Server.Kill(); }
  void RestartServer() {
    StopServer();
    StartServer();
  }

  Rows Query(const std::string& sql) const { return m_Server.Query(sql); }
  std::string ServerLog() const { return m_Server.Log(); }

  TestServer m_Server;
};

}  // namespace zul::test
