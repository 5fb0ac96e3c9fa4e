#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulConnection.h>
#include <zul/servers/CZulTCPIPServer.h>

#include "commands/server/LIDCommands.h"
#include "commands/server/ServiceCommand.h"
#include "servers/CZulTCPIPConnection.h"
#include "support/PeerServers.h"

namespace zul::test {
namespace {

using Remote = PeerServerTest;

LID Introduce(const std::string& name, uint16_t port) {
  const CZulSystemUserScope systemUser;
  return CZulTCPIPServer(CZulString(name.c_str()), "127.0.0.1", port).GetServerLID();
}

std::string NameOf(LID lid) { return CZulServer::FindServer(lid).GetName().ToUtf8(); }

TEST_F(Remote, AServerLearnsAnotherByItsAddress) {
  m_B.InClient([] {
    const CZulSystemUserScope systemUser;
    CZulServer::LocalServer.SetName("Bergen");
  });
  EXPECT_EQ(m_A.InClient(Introduce, std::string("B"), m_B.Port()), m_B.Lid());
  EXPECT_EQ(m_A.InClient(NameOf, m_B.Lid()), "Bergen");
  m_A.Stop();
  m_A.Start();
  EXPECT_EQ(m_A.InClient(NameOf, m_B.Lid()), "Bergen");
}

}  // namespace
}  // namespace zul::test
