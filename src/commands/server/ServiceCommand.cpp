#include "commands/server/ServiceCommand.h"

#include <atomic>

namespace {

std::atomic<CZulServer::ServiceCommandCallback> serviceCallback = nullptr;

}  // namespace

void CZulServerServiceCmdRep::SetCallback(CZulServer::ServiceCommandCallback callback) { serviceCallback = callback; }

void CZulServerServiceCmdRep::Execute() {
  if (const auto callback = serviceCallback.load()) callback(m_ServiceType, m_Server);
}
