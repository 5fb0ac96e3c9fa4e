#include "CZulServerService.h"

#include <algorithm>
#include <utility>

#include "Log.h"
#include "ServerSession.h"

using namespace zul;

CZulServerService::CZulServerService(const CZulServer& server) : m_Server(server) {
  if (server != CZulServer::LocalServer) m_Thread = std::thread([this] { Run(); });
}

CZulServerService::~CZulServerService() {
  Stop();
  if (m_Thread.joinable()) m_Thread.join();
}

void CZulServerService::Ask(Request request) {
  const std::lock_guard lock(m_Mutex);
  m_Request = std::max(m_Request, request);
  m_Asked.notify_one();
}

void CZulServerService::Run() {
  const ServerSession session;
  const auto logFailureOf = [](auto step) {
    try {
      step();
    } catch (const std::exception& failure) {
      Log(Describe(failure));
    }
  };
  std::chrono::seconds interval{0};
  for (Request request = Request::Interval; request != Request::Stop; request = AwaitRequest(interval)) {
    if (request == Request::Round) logFailureOf([this] { MakeRound(); });
    logFailureOf([&] { interval = std::chrono::seconds(m_Server.GetSyncInterval()); });
  }
}

/// Without a positive interval there are rounds only on request.
CZulServerService::Request CZulServerService::AwaitRequest(std::chrono::seconds interval) {
  std::unique_lock lock(m_Mutex);
  const auto asked = [this] { return m_Request != Request::None; };
  if (interval <= std::chrono::seconds::zero()) {
    m_Asked.wait(lock, asked);
  } else if (!m_Asked.wait_for(lock, interval, asked)) {
    return Request::Round;
  }
  return std::exchange(m_Request, Request::None);
}

/// A round leaves the queue to its writer, and whatever needs the rows waits for them. Flushing the cache of one server
/// would wait for the queue of all, and would write it even while it is held.
void CZulServerService::MakeRound() const {
  if (m_Server.OffLine()) {
    m_Server.AttemptToGoOnline();
  } else {
    // What a failed replay left is sent as soon as the server is reached again.
    m_Server.Replay();
    m_Server.FillReserves();
    m_Server.TimeOutOldConnections(m_Server.GetSyncInterval());
    // Last, so that a copy that cannot be brought up to date holds up nothing else.
    m_Server.CacheRemoteObjects();
  }
}
