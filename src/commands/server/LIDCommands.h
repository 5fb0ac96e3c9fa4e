#pragma once

#include "commands/server/CZulServerSetCmdRepT.h"
#include "database/statements/ServerStatements.h"

// How a server learns the LID of another that it knows only by its address.

/// Asks the server that a record describes for its LID, name, allotment and a reserve of DIDs, and stores them. Does
/// nothing when the LID is known; raises ServerOffLine when that server is.
class CZulServerGetLIDCmdRep final : public CZulCmdRepT<CZulServerGetLIDCmdRep, CZulServerCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulServerGetLIDCmdRep", .inProcess = true};

  using CZulCmdRepT::CZulCmdRepT;

  /// Nothing at all, not even its class: it passes only to the server that holds the record, which is handed the
  /// command itself.
  void SendTo(CZulStream& /*stream*/) const override {}
  void ReceiveFrom(CZulStream& /*stream*/) override {}

  void Execute() override;

 private:
  bool Prepare(const CZulServer& server) override;
};
using CZulServerGetLIDCmd = CZulCmdT<CZulServerGetLIDCmdRep>;

namespace zul {

/// What a server says about itself.
struct ServerIntroduction {
  LID lid = 0;
  CZulString name;
  uint32_t maxDIDAllotment = 0;
  /// The asker's reserve.
  DID firstDID = 0;
  DID lastDID = 0;

  void Fields(auto& wire) { wire(lid, name, maxDIDAllotment, firstDID, lastDID); }
};

}  // namespace zul

/// The question itself, answered by whichever server it reaches.
class CZulServerGetLIDInternalCmdRep final : public CZulCmdRepT<CZulServerGetLIDInternalCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulServerGetLIDInternalCmdRep", .fromPeers = true, .inProcess = true};

  explicit CZulServerGetLIDInternalCmdRep(uint32_t requestedDIDAllotment = 0)
      : m_RequestedDIDAllotment(requestedDIDAllotment) {}

  uint32_t RequestedDIDAllotment() const { return m_RequestedDIDAllotment; }
  const zul::ServerIntroduction& Introduction() const { return m_Introduction; }

  void Request(auto& wire) { wire(m_RequestedDIDAllotment); }
  void Reply(auto& wire) { wire(m_Introduction); }

  void Execute() override;

 private:
  uint32_t m_RequestedDIDAllotment;
  zul::ServerIntroduction m_Introduction;
};
using CZulServerGetLIDInternalCmd = CZulCmdT<CZulServerGetLIDInternalCmdRep>;

/// A server's own record keeps its LID. One that another record has raises InvalidServer, and takes this record's
/// server off line with DuplicateServer.
class CZulServerSetLIDCmdRep final
    : public CZulServerSetCmdRepT<CZulServerSetLIDCmdRep, zul::LID, CZulODBCServerSetLIDStatement> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulServerSetLIDCmdRep", .fromPeers = true, .afterQueue = false};

  using CZulServerSetCmdRepT::CZulServerSetCmdRepT;

 private:
  zul::Atomic<zul::LID>& Cached(CZulServerRep& data) const override;
  void Check() const override {}
  bool Prepare(const CZulServer& server) override;
  void Apply(CZulServerRep& data) const override;
};
using CZulServerSetLIDCmd = CZulCmdT<CZulServerSetLIDCmdRep>;
