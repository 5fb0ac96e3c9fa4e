#pragma once

#include <optional>
#include <string>
#include <vector>

#include <zul/servers/CZulAPI.h>

#include "support/Child.h"

namespace zul::test {

/// What a query selects: one string for each row, with "|" between the columns and "NULL" for no value.
using Rows = std::vector<std::string>;

std::string ServerProgram();

namespace detail {

template <class Result, class... Parameters>
Result AsClient(Result (*function)(Parameters...), std::decay_t<Parameters>... arguments) {
  struct Api {
    Api() { CZulAPI::Start(); }
    ~Api() { CZulAPI::Stop(); }
  } api;
  return function(arguments...);
}

template <class Result, class... Parameters>
Child<Result> StartClient(const Environment& environment, Result (*function)(Parameters...), const auto&... arguments) {
  return Spawn(environment, &AsClient<Result, Parameters...>, function, arguments...);
}

}  // namespace detail

/// An instance with its server program. The test's own process stays off the heap, so that it can outlive a server;
/// whatever uses the library runs in clients. When the test has failed, destruction prints the server's log.
class TestServer {
 public:
  /// The test's own instance.
  TestServer();
  /// A further one.
  explicit TestServer(const std::string& name);
  TestServer(const TestServer&) = delete;
  ~TestServer();

  /// Returns when the server is ready. Does nothing while it runs.
  void Start();
  /// SIGTERM; expects the exit code 0.
  void Stop();
  /// `kill -9`; returns when the server is gone.
  void Kill();
  /// Waits for an end of any kind: the exit code, or minus the signal.
  int Join();
  uint32_t Id() const { return m_Process.value().Id(); }

  /// Like Spawn and InChild, between CZulAPI::Start and Stop. They start the server if it is not running.
  auto SpawnClient(PlainFunction auto function, const auto&... arguments) {
    Start();
    return detail::StartClient(m_Environment, +function, arguments...);
  }
  auto InClient(PlainFunction auto function, const auto&... arguments) {
    return SpawnClient(function, arguments...).Wait();
  }

  /// Runs SQL on the instance's database, past the server and its queue, whether or not the server runs.
  Rows Query(const std::string& sql) const;
  /// Returns when all that the server has acknowledged is in its database, as a query through it waits for that
  /// before it reads; Query then sees it.
  void AwaitWritten();
  /// All that its servers have logged.
  std::string Log() const;
  std::string PathOf(const std::string& name) const;
  /// For a child that is no client, such as one that changes settings before the start.
  const Environment& GetEnvironment() const { return m_Environment; }

 private:
  Environment m_Environment;
  std::optional<Process> m_Process;
};

}  // namespace zul::test
