#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include <zul/servers/CZulServer.h>

/// Looks after one server. For a remote one a thread makes a round at each sync interval; the local one needs none.
/// Requests return at once: their senders may hold locks that a round is waiting for.
class CZulServerService {
 public:
  explicit CZulServerService(const CZulServer& server);
  CZulServerService(const CZulServerService&) = delete;
  /// Lets a round end.
  ~CZulServerService();

  void RereadInterval() { Ask(Request::Interval); }
  void MakeRoundNow() { Ask(Request::Round); }
  void Stop() { Ask(Request::Stop); }

 private:
  /// A later one includes the earlier ones.
  enum class Request { None, Interval, Round, Stop };

  void Ask(Request request);
  void Run();
  Request AwaitRequest(std::chrono::seconds interval);
  void MakeRound() const;

  const CZulServer m_Server;
  std::mutex m_Mutex;
  std::condition_variable m_Asked;
  Request m_Request = Request::None;
  std::thread m_Thread;
};
