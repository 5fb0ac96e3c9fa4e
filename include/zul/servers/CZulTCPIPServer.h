#pragma once

#include <zul/servers/CZulServer.h>

/// A remote server, reached at a host and a port. The port 0 stands for the setting "TCPIP Port Number".
class CZulTCPIPServer : public CZulServer {
 public:
  /// Stores a new record on `owner`. The remote server is not contacted yet.
  CZulTCPIPServer(const CZulString& name, const CZulString& address, uint16_t port = 0,
                  const CZulServer& owner = LocalServer);
  explicit CZulTCPIPServer(const CZulOID& server) : CZulServer(server) {}

  CZulString GetAddress() const;
  void SetAddress(const CZulString& address) const;
  uint16_t GetPort() const;
  void SetPort(uint16_t port) const;
  /// A note that is only cached: it is neither stored nor sent.
  CZulString GetIPAddress() const;
  void SetIPAddress(const CZulString& address) const;

 protected:
  bool CanName(Scope scope) const override;
};
