#pragma once

#include <zul/types/CZulType.h>

#include "commands/server/CZulServerCmdRep.h"

// A server's query types choose which of its objects are copied here.

/// Reads them, and caches them where the record is held.
class CZulServerGetQueryTypesCmdRep final : public CZulCmdRepT<CZulServerGetQueryTypesCmdRep, CZulServerCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulServerGetQueryTypesCmdRep", .fromPeers = true};

  using CZulCmdRepT::CZulCmdRepT;

  const CZulOIDListT<CZulType>& QueryTypes() const { return m_QueryTypes; }

  void Reply(auto& wire) { wire(m_QueryTypes); }

  void Execute(CZulODBCConnection& database) override;

 private:
  void Finish(const CZulServer& server) override;

  CZulOIDListT<CZulType> m_QueryTypes;
};
using CZulServerGetQueryTypesCmd = CZulCmdT<CZulServerGetQueryTypesCmdRep>;

class CZulServerRemoveQueryTypesCmdRep final : public CZulCmdRepT<CZulServerRemoveQueryTypesCmdRep, CZulServerCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulServerRemoveQueryTypesCmdRep", .fromPeers = true};

  using CZulCmdRepT::CZulCmdRepT;

  void Execute(CZulODBCConnection& database) override;

 private:
  void Finish(const CZulServer& server) override;
};
using CZulServerRemoveQueryTypesCmd = CZulCmdT<CZulServerRemoveQueryTypesCmdRep>;

/// A command about one query type. A type that does not exist raises InvalidType, and nothing changes.
class CZulServerQueryTypeCmdRep : public CZulServerCmdRep {
 public:
  CZulServerQueryTypeCmdRep() = default;
  CZulServerQueryTypeCmdRep(const CZulServer& server, const CZulType& type);

  CZulType QueryType() const { return {m_TypeLID, m_TypeDID, m_TypeScope}; }

  void Request(auto& wire) { wire(m_RecordLID, m_RecordDID, m_TypeLID, m_TypeDID, m_TypeScope); }

 protected:
  void Check() const override;

  zul::LID m_TypeLID = 0;
  zul::DID m_TypeDID = 0;
  zul::Scope m_TypeScope = zul::Scope::NoScope;
};

/// One that is there already stays, once.
class CZulServerAddQueryTypeCmdRep final : public CZulCmdRepT<CZulServerAddQueryTypeCmdRep, CZulServerQueryTypeCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulServerAddQueryTypeCmdRep", .fromPeers = true};

  using CZulCmdRepT::CZulCmdRepT;

  void Execute(CZulODBCConnection& database) override;

 private:
  void Finish(const CZulServer& server) override;
};
using CZulServerAddQueryTypeCmd = CZulCmdT<CZulServerAddQueryTypeCmdRep>;

/// With the last one, the server also stops synchronising everything.
class CZulServerRemoveQueryTypeCmdRep final
    : public CZulCmdRepT<CZulServerRemoveQueryTypeCmdRep, CZulServerQueryTypeCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulServerRemoveQueryTypeCmdRep", .fromPeers = true};

  using CZulCmdRepT::CZulCmdRepT;

  void Execute(CZulODBCConnection& database) override;

 private:
  void Finish(const CZulServer& server) override;
};
using CZulServerRemoveQueryTypeCmd = CZulCmdT<CZulServerRemoveQueryTypeCmdRep>;
