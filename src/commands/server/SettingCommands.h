#pragma once

#include "commands/server/CZulServerSetCmdRepT.h"
#include "database/statements/ServerStatements.h"

/// Anyone may rename the record of another server.
class CZulServerSetNameCmdRep final
    : public CZulServerSetCmdRepT<CZulServerSetNameCmdRep, CZulString, CZulODBCServerSetNameStatement> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulServerSetNameCmdRep", .login = true, .fromPeers = true, .afterQueue = false};

  using CZulServerSetCmdRepT::CZulServerSetCmdRepT;

 private:
  CZulString& Cached(CZulServerRep& data) const override;
  void Check() const override;
};
using CZulServerSetNameCmd = CZulCmdT<CZulServerSetNameCmdRep>;

/// A change to where a TCP/IP server is found, which only such a server has. It closes the idle connections to it.
class CZulServerMoveCmdRep : public CZulServerChangeCmdRep {
 public:
  using CZulServerChangeCmdRep::CZulServerChangeCmdRep;

 protected:
  void Check() const override;
  void Announce(const CZulServer& server) const override;
};

class CZulServerSetAddressCmdRep final
    : public CZulServerSetCmdRepT<CZulServerSetAddressCmdRep, CZulString, CZulODBCServerSetAddressStatement,
                                  CZulServerMoveCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulServerSetAddressCmdRep", .login = true, .fromPeers = true, .afterQueue = false};

  using CZulServerSetCmdRepT::CZulServerSetCmdRepT;

 private:
  CZulString& Cached(CZulServerRep& data) const override;
};
using CZulServerSetAddressCmd = CZulCmdT<CZulServerSetAddressCmdRep>;

class CZulServerSetPortCmdRep final
    : public CZulServerSetCmdRepT<CZulServerSetPortCmdRep, uint16_t, CZulODBCServerSetPortStatement,
                                  CZulServerMoveCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulServerSetPortCmdRep", .login = true, .fromPeers = true, .afterQueue = false};

  using CZulServerSetCmdRepT::CZulServerSetCmdRepT;

 private:
  zul::Atomic<uint16_t>& Cached(CZulServerRep& data) const override;
};
using CZulServerSetPortCmd = CZulCmdT<CZulServerSetPortCmdRep>;

class CZulServerSetSyncIntervalCmdRep final
    : public CZulServerSetCmdRepT<CZulServerSetSyncIntervalCmdRep, int32_t, CZulODBCServerSetSyncIntervalStatement> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulServerSetSyncIntervalCmdRep", .login = true, .fromPeers = true, .afterQueue = false};

  using CZulServerSetCmdRepT::CZulServerSetCmdRepT;

 private:
  zul::Atomic<int32_t>& Cached(CZulServerRep& data) const override;
};
using CZulServerSetSyncIntervalCmd = CZulCmdT<CZulServerSetSyncIntervalCmdRep>;

class CZulServerSetSyncEverythingCmdRep final
    : public CZulServerSetCmdRepT<CZulServerSetSyncEverythingCmdRep, bool, CZulODBCServerSetSyncEverythingStatement> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulServerSetSyncEverythingCmdRep", .login = true, .fromPeers = true, .afterQueue = false};

  using CZulServerSetCmdRepT::CZulServerSetCmdRepT;

 private:
  zul::Atomic<bool>& Cached(CZulServerRep& data) const override;
};
using CZulServerSetSyncEverythingCmd = CZulCmdT<CZulServerSetSyncEverythingCmdRep>;

class CZulServerSetOffLineCmdRep final
    : public CZulServerSetCmdRepT<CZulServerSetOffLineCmdRep, bool, CZulODBCServerSetOnlineStatement> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulServerSetOffLineCmdRep", .afterQueue = false};

  using CZulServerSetCmdRepT::CZulServerSetCmdRepT;

  /// Nothing at all, not even its class, as CZulServerGetLIDCmdRep.
  void SendTo(CZulStream& /*stream*/) const override {}
  void ReceiveFrom(CZulStream& /*stream*/) override {}

  void Execute(CZulODBCConnection& database) override;

 private:
  zul::Atomic<bool>& Cached(CZulServerRep& data) const override;
  void Check() const override {}
};
using CZulServerSetOffLineCmd = CZulCmdT<CZulServerSetOffLineCmdRep>;
