/*
 * Answers the library's service requests by starting, stopping or waking one service per server.
 * The callback captures nothing and finds the instance through a file-wide pointer, which is set
 * before the callback is registered. Handle works under the mutex, and its result decides whether
 * the callback marks the server ready.
 */
#include "Services.h"

namespace zul {
namespace {

Services* theServices = nullptr;

}  // namespace

Services::Services() {
  theServices = this;
  // The callback's type takes the server by value.
  // NOLINTNEXTLINE(performance-unnecessary-value-param)
  CZulServer::SetServiceCommandCallback([](CZulServer::CommandType type, CZulServer server) {
    if (type == CZulServer::FlushCommandCacheCommand) {
      server.FlushCommandCache(/*replaySaved=*/false);
    } else if (theServices->Handle(type, server)) {
      // Whenever that is: at the start, on a join, or when a deleted record is back.
      server.SetReady();
    }
  });
}

Services::~Services() {
  StopAll();
  CZulServer::SetServiceCommandCallback(nullptr);
}

void Services::StopAll() {
  // Declared before the lock, so the services are destroyed only after the mutex is released. A
  // request that waits for it meanwhile then finds m_Stopped set.
  std::list<CZulServerService> stopping;
  const std::lock_guard lock(m_Mutex);
  m_Stopped = true;
  stopping.swap(m_Services);
  for (CZulServerService& service : stopping) service.Stop();
}

bool Services::Handle(CZulServer::CommandType type, const CZulServer& server) {
  const std::lock_guard lock(m_Mutex);
  if (m_Stopped) return false;
  CZulServerService* service = server.GetServicePtr();
  if (!service) {
    if (type != CZulServer::StartCommand) return false;
    // The server keeps this address; a std::list leaves it valid while further services are added.
    server.SetServicePtr(&m_Services.emplace_back(server));
    return true;
  }
  switch (type) {
    case CZulServer::StopCommand:
      // With the pointer cleared, a later StartCommand makes a new service instead of meeting the
      // stopped one.
      server.SetServicePtr(nullptr);
      service->Stop();
      break;
    case CZulServer::SyncIntervalCommand: service->RereadInterval(); break;
    case CZulServer::UndeleteCommand:
    case CZulServer::CacheRemoteObjectsCommand: service->MakeRoundNow(); break;
    case CZulServer::StartCommand:
    case CZulServer::FlushCommandCacheCommand: break;
  }
  return false;
}

}  // namespace zul
