#pragma once

#include <zul/servers/CZulServer.h>

#include "commands/CZulCmdRepT.h"

/// Hands a request about one server to the server program's service callback, if it has one. It is only ever sent to
/// the local server, so its fields have no stream form.
class CZulServerServiceCmdRep final : public CZulCmdRepT<CZulServerServiceCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulServerServiceCmdRep", .inProcess = true};

  /// For this process; null for none.
  static void SetCallback(CZulServer::ServiceCommandCallback callback);

  CZulServerServiceCmdRep() = default;
  CZulServerServiceCmdRep(CZulServer::CommandType type, const CZulServer& server)
      : m_ServiceType(type), m_Server(server) {}

  void Execute() override;

 private:
  CZulServer::CommandType m_ServiceType{};
  CZulServer m_Server;
};
using CZulServerServiceCmd = CZulCmdT<CZulServerServiceCmdRep>;
