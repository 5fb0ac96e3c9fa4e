#pragma once

#include <zul/commands/CZulCmdTransport.h>
#include <zul/servers/CZulConnection.h>
#include <zul/servers/CZulServer.h>

/// A kind of connection says how a transport gets to the other end and back. It lives in the memory of its process.
class CZulConnectionRep : public CZulRep {
 public:
  enum class End { Client, Server };

  CZulConnectionRep(const CZulConnectionRep&) = delete;

  virtual void PutTransport(CZulCmdTransport& transport) = 0;
  virtual void GetTransport(CZulCmdTransport& transport) = 0;
  virtual CZulConnection::ClientConnectionType GetType() const = 0;
  virtual bool IsBroken() const { return false; }
  /// Whether one that has waited in the table of idle ones can no longer be used, since its other end has gone.
  virtual bool IsStale() const { return false; }

  /// The last one puts the connection into the table of idle ones, if it is worth keeping.
  void RemoveReference() final;

 protected:
  CZulConnectionRep(const CZulServer& server, End end);

  bool IsClient() const { return m_End == End::Client; }
  /// NoServer while the connection is idle, and at a server's end.
  const CZulServer& Server() const { return m_Server; }

  End m_End;

 private:
  friend class CZulConnection;

  bool TryToKeep() noexcept;

  /// NoServer while the connection is idle.
  CZulServer m_Server;
  bool m_IsFirst = false;
};
