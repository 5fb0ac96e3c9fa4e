#include <zul/servers/CZulServer.h>

#include "Figure.h"
#include "commands/CZulCmdRepT.h"
#include "commands/server/ServiceCommand.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using Command = ServerTest;

TEST_F(Command, EmptyRoundTrip) {
  // The local server has its service already, so the request asks for nothing.
  const Seconds time = InClient([] {
    return TimeOf([] { CZulServerServiceCmd(CZulServer::StartCommand, CZulServer::LocalServer).SendLocal(); });
  });
  Report("an empty command through the slot", 2 * kWake, time);
}

}  // namespace
}  // namespace zul::test
