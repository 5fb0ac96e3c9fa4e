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
    } else {
      theServices->Handle(type, server);
    }
  });
}

Services::~Services() {
  StopAll();
  CZulServer::SetServiceCommandCallback(nullptr);
}

void Services::StopAll() {
  std::list<CZulServerService> stopping;
  const std::lock_guard lock(m_Mutex);
  m_Stopped = true;
  stopping.swap(m_Services);
  for (CZulServerService& service : stopping) service.Stop();
}

void Services::Handle(CZulServer::CommandType type, const CZulServer& server) {
  const std::lock_guard lock(m_Mutex);
  if (m_Stopped) return;
  CZulServerService* service = server.GetServicePtr();
  if (!service) {
    if (type == CZulServer::StartCommand) server.SetServicePtr(&m_Services.emplace_back(server));
    return;
  }
  switch (type) {
    case CZulServer::StopCommand:
      server.SetServicePtr(nullptr);
      service->Stop();
      break;
    case CZulServer::SyncIntervalCommand: service->RereadInterval(); break;
    case CZulServer::UndeleteCommand:
    case CZulServer::CacheRemoteObjectsCommand: service->MakeRoundNow(); break;
    case CZulServer::StartCommand:
    case CZulServer::FlushCommandCacheCommand: break;
  }
}

}  // namespace zul
