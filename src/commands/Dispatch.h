#pragma once

#include <zul/commands/CZulCmdTransport.h>
#include <zul/servers/CZulConnection.h>
#include <zul/servers/CZulServer.h>

namespace zul {

/// A server's handling of one request, from receiving it to the reply.
class Dispatch {
 public:
  /// A request that has passed more connections than this is going in circles.
  static constexpr int32_t kMaxHops = 16;

  explicit Dispatch(const CZulConnection& inbound);
  Dispatch(const Dispatch&) = delete;
  ~Dispatch();

  /// See CZulCmd::HandleCommand.
  CZulCmd Run();
  /// Receives a request and rebuilds its command as Run would, checks and all, and acts on nothing.
  static CZulCmd ReadRequest(const CZulConnection& inbound);

 private:
  void Receive();
  void ReceiveTransport();
  void Deliver();
  void Attempt();
  bool IsForThisServer() const { return m_LID == CZulServer::GetLocalLID(); }
  bool ShouldRetry(const CZulException& failure) const;
  bool IsFirstHopForAnotherServer() const;
  void RebuildChangeForAnotherServer();
  bool IsChangeForAnotherServer() const;
  bool MustFollowLog() const;

  void RunPhases(const CZulConnection& straight);
  void Execute(const CZulConnection& straight);
  void MakeRoom(const CZulCmdRep& command) const;
  void Forward(const CZulConnection& straight);
  void Relay(const CZulConnection& straight);
  void FollowUp(bool done);
  void FollowUpFailure(const CZulException& failure);
  /// Whether a change that the command makes is kept here for its destination, which is off line.
  bool IsLoggedHere(const CZulCmdRep& command) const;
  void RefreshTablesAfter(const CZulException& failure) const;
  void Trace() const;

  void Fail(const CZulException& failure);
  CZulCmd Reply();

  const CZulConnection& m_Inbound;
  /// The request. It stays as it was received until it becomes the reply.
  CZulCmdTransport m_Transport;
  /// Empty until it is rebuilt.
  CZulCmd m_Command;
  LID m_LID = 0;
  CZulServer m_Destination;
  bool m_FirstHop = true;
  bool m_Direct = false;
};

}  // namespace zul
