#include <zul/servers/CZulServer.h>

#include "Figure.h"
#include "support/ServerTest.h"

namespace zul::test {
namespace {

using Identifiers = ServerTest;

TEST_F(Identifiers, LookUps) {
  InClient([] {
    const CZulServer& local = CZulServer::LocalServer;
    const OIDKey record = local.GetKey();
    Measure("the local LID", 1 * kLock, [&] { DoNotOptimize(local.GetServerLID()); });
    Measure("find a server by LID", 3 * kLock, [&] { DoNotOptimize(CZulServer::FindServer(record.lid)); });
    Measure("find a loaded identifier", 10 * kLock, [&] { DoNotOptimize(CZulOID::FindOID(record.lid, record.did)); });
    Measure("read cached data", 10 * kLock, [&] { DoNotOptimize(local.GetName()); });
  });
}

}  // namespace
}  // namespace zul::test
