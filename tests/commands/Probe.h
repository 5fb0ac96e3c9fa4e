#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <zul/commands/CZulCmdTransport.h>
#include <zul/servers/CZulConnection.h>
#include <zul/servers/CZulServer.h>

#include "commands/CZulCmdRepT.h"
#include "support/Test.h"

namespace zul::test {

/// A command that doubles its number, and notes each of its phases as "after done first direct".
class ProbeRep : public CZulCmdRep {
 public:
  explicit ProbeRep(int32_t number = 0) : m_Number(number) {}

  static inline std::vector<std::string> phases;
  /// Run in the phase of that name.
  static inline std::map<std::string, std::function<void()>> actions;
  static inline bool proceeds = true;
  static inline bool queues = false;

  int32_t Number() const { return m_Number; }
  int32_t Result() const { return m_Result; }

  void Request(auto& wire) { wire(m_Number); }
  void Reply(auto& wire) { wire(m_Result); }

  bool BeforeExecute(bool firstHop, bool direct) override;
  bool QueueRequest() override { return queues; }
  void Execute() override;
  void Execute(CZulODBCConnection& database) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;
  void Log() override;

 private:
  int32_t m_Number;
  int32_t m_Result = 0;
};

struct CZulProbeCmdRep final : CZulCmdRepT<CZulProbeCmdRep, ProbeRep> {
  static constexpr CommandTraits kTraits{.name = "CZulProbeCmdRep", .fromPeers = true};
  using CZulCmdRepT::CZulCmdRepT;
};
using Probe = CZulCmdT<CZulProbeCmdRep>;

struct CZulLocalProbeCmdRep final : CZulCmdRepT<CZulLocalProbeCmdRep, ProbeRep> {
  static constexpr CommandTraits kTraits{.name = "CZulLocalProbeCmdRep", .login = true, .inProcess = true};
  using CZulCmdRepT::CZulCmdRepT;
};
using LocalProbe = CZulCmdT<CZulLocalProbeCmdRep>;

std::string BytesOf(const CZulCmdTransport& transport, bool request);
void ReadInto(CZulCmdTransport& transport, const std::string& bytes, bool request);

/// Answers the bytes of a request.
using Answerer = std::function<std::string(const std::string& request)>;

/// The test's own process is the server 1, which knows the server 2. Sockets are played by functions.
class ProbeTest : public testing::Test {
 protected:
  static constexpr LID kLocal = 1;
  static constexpr LID kRemote = 2;

  ProbeTest();

  /// The server's end of a socket.
  static std::string Serve(const std::string& request);
  /// The client's end, for one use.
  static CZulConnection SocketTo(LID lid, Answerer answerer);
  /// Makes it the next straight connection to the server 2.
  static void RemoteAnswers(Answerer answerer);
  /// Sends the command to this process as a peer would.
  static void SendAsPeer(CZulCmd& command, LID destination, int hops);
};

}  // namespace zul::test
