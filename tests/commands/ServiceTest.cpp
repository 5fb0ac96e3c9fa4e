/*
 * Registers a callback that records service requests in a shared list, then makes four requests on
 * a server without a service: only the start gets through, and once the callback is cleared not
 * even that.
 */
#include <utility>
#include <vector>

#include "commands/Probe.h"

namespace zul::test {
namespace {

class Services : public ProbeTest {
 protected:
  // The callback is static to CZulServer, so a failed ASSERT must not leave it set.
  ~Services() override { CZulServer::SetServiceCommandCallback(nullptr); }

  static inline std::vector<std::pair<CZulServer::CommandType, CZulServer>> asked;
};

TEST_F(Services, ARequestReachesTheCallbackOnlyWhenItApplies) {
  const CZulServer annex = CZulServer::FindServer(kRemote);
  CZulServer::SetServiceCommandCallback(
      [](CZulServer::CommandType type, CZulServer server) { asked.emplace_back(type, server); });
  annex.StartService();
  annex.StopService();
  annex.SyncIntervalService();
  annex.CacheRemoteObjectsService();
  ASSERT_EQ(asked.size(), 1U) << "a server without a service has nothing to stop";
  EXPECT_EQ(asked[0].first, CZulServer::StartCommand);
  EXPECT_TRUE(asked[0].second == annex);

  CZulServer::SetServiceCommandCallback(nullptr);
  annex.StartService();
  EXPECT_EQ(asked.size(), 1U);
}

}  // namespace
}  // namespace zul::test
