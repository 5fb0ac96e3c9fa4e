/*
 * Commands that each set one numeric limit of a server share a template, which settles how the
 * server is named, what is sent and which right is asked for. The sender puts in the server's LID,
 * and the receiver turns it back into its own record with ServerOf. A derived class adds the
 * statement that stores the value and the cached field that takes it.
 */
#pragma once

#include "commands/server/CZulServerSetCmdRepT.h"
#include "database/statements/ServerStatements.h"

/// Sets a limit. It names a server by that server's own LID, so that it means the server's own record there, and the
/// record that describes it anywhere else.
template <class Derived, class Statement>
class CZulServerSetLimitCmdRepT : public CZulServerSetCmdRepT<Derived, uint32_t, Statement> {
 public:
  CZulServerSetLimitCmdRepT() = default;
  // The LID is requested with `fetch` set, because Record and Check have nothing else to go by.
  CZulServerSetLimitCmdRepT(const CZulServer& server, uint32_t value,
                            const CZulDateTime& timestamp = CZulDateTime::NoDate)
      : CZulServerSetCmdRepT<Derived, uint32_t, Statement>(server, value, timestamp),
        m_ServerLID(server.GetServerLID(/*fetch=*/true)) {}

  zul::LID ServerLID() const { return m_ServerLID; }

  // `this->` is needed because these members belong to a base that depends on the template's
  // parameters.
  void Request(auto& wire) { wire(m_ServerLID, this->m_Value, this->m_Timestamp); }

 protected:
  CZulServer Record() const override { return zul::ServerOf(m_ServerLID); }
  void Check() const override { zul::RequireServerRight(m_ServerLID); }

  zul::LID m_ServerLID = 0;
};

/// Takes a right only at the server whose limit it is.
class CZulServerSetMaxBlobSizeCmdRep final
    : public CZulServerSetLimitCmdRepT<CZulServerSetMaxBlobSizeCmdRep, CZulODBCServerSetMaxBlobSizeStatement> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulServerSetMaxBlobSizeCmdRep", .login = true, .fromPeers = true, .afterQueue = false};

  using CZulServerSetLimitCmdRepT::CZulServerSetLimitCmdRepT;

 private:
  zul::Atomic<uint32_t>& Cached(CZulServerRep& data) const override;
  void Check() const override;
};
using CZulServerSetMaxBlobSizeCmd = CZulCmdT<CZulServerSetMaxBlobSizeCmdRep>;

// Caps a single grant of DIDs: CZulServerGetMoreDIDsCmdRep takes the smaller of this and the count
// asked for, and raises InvalidCommand if that is 0.
class CZulServerSetMaxDIDAllotmentCmdRep final
    : public CZulServerSetLimitCmdRepT<CZulServerSetMaxDIDAllotmentCmdRep, CZulODBCServerSetMaxDIDAllotmentStatement> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulServerSetMaxDIDAllotmentCmdRep", .login = true, .fromPeers = true, .afterQueue = false};

  using CZulServerSetLimitCmdRepT::CZulServerSetLimitCmdRepT;

 private:
  zul::Atomic<uint32_t>& Cached(CZulServerRep& data) const override;
};
using CZulServerSetMaxDIDAllotmentCmd = CZulCmdT<CZulServerSetMaxDIDAllotmentCmdRep>;

// How many DIDs we ask for as a reserve when another server introduces itself. It is only a wish:
// 500 asked of a server that allots 100 brings 100.
class CZulServerSetRequestedDIDAllotmentCmdRep final
    : public CZulServerSetLimitCmdRepT<CZulServerSetRequestedDIDAllotmentCmdRep,
                                       CZulODBCServerSetReqDIDAllotmentStatement> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulServerSetRequestedDIDAllotmentCmdRep", .login = true, .fromPeers = true, .afterQueue = false};

  using CZulServerSetLimitCmdRepT::CZulServerSetLimitCmdRepT;

 private:
  zul::Atomic<uint32_t>& Cached(CZulServerRep& data) const override;
};
using CZulServerSetRequestedDIDAllotmentCmd = CZulCmdT<CZulServerSetRequestedDIDAllotmentCmdRep>;
