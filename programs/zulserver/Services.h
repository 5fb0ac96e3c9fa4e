#pragma once

#include <list>
#include <mutex>

#include "CZulServerService.h"

namespace zul {

/// Answers the library's service requests, and owns the services. There is only one.
class Services {
 public:
  Services();
  Services(const Services&) = delete;
  ~Services();

  /// Returns when their rounds have ended. Later requests are ignored.
  void StopAll();

 private:
  /// True when it started the server's service.
  bool Handle(CZulServer::CommandType type, const CZulServer& server);

  std::mutex m_Mutex;
  /// A stopped one stays until the end, since nobody can wait for its thread.
  std::list<CZulServerService> m_Services;
  bool m_Stopped = false;
};

}  // namespace zul
