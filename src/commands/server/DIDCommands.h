#pragma once

#include "commands/server/CZulServerSetCmdRepT.h"

// No DID is ever given twice. While a server runs, its rows say that every block is used up, and only the cached data
// knows better; so a crash loses the rest of a block, and repeats none of it.

/// Grants a block of a server's DIDs: `count` of them, or as many as that server allots. While it is off line the block
/// is our whole reserve, and ServerOffLine when there is none.
///
/// Raises InvalidCommand for a count of 0, when the DIDs have run out, and inside a transaction, which could undo the
/// grant.
class CZulServerGetMoreDIDsCmdRep final : public CZulCmdRepT<CZulServerGetMoreDIDsCmdRep, CZulServerCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulServerGetMoreDIDsCmdRep", .fromPeers = true, .afterQueue = false};

  CZulServerGetMoreDIDsCmdRep() = default;
  CZulServerGetMoreDIDsCmdRep(const CZulServer& server, uint32_t count);

  zul::LID ServerLID() const { return m_ServerLID; }
  uint32_t Count() const { return m_Count; }
  zul::DID FirstDID() const { return m_FirstDID; }
  zul::DID LastDID() const { return m_LastDID; }

  void Request(auto& wire) { wire(m_ServerLID, m_Count); }
  void Reply(auto& wire) { wire(m_LastDID, m_FirstDID); }

  void Execute(CZulODBCConnection& database) override;

 private:
  CZulServer Record() const override;
  void Check() const override;
  bool Prepare(const CZulServer& server) override;
  void GrantReserve(const CZulServer& server);

  zul::LID m_ServerLID = 0;
  uint32_t m_Count = 0;
  zul::DID m_FirstDID = 0;
  zul::DID m_LastDID = 0;
};
using CZulServerGetMoreDIDsCmd = CZulCmdT<CZulServerGetMoreDIDsCmdRep>;

/// Stores the block of another server's DIDs that is kept for when it is off line.
class CZulServerSetReservesCmdRep final : public CZulCmdRepT<CZulServerSetReservesCmdRep, CZulServerChangeCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulServerSetReservesCmdRep", .afterQueue = false};

  CZulServerSetReservesCmdRep() = default;
  CZulServerSetReservesCmdRep(const CZulServer& server, zul::DID current, zul::DID max,
                              const CZulDateTime& timestamp = CZulDateTime::NoDate);

  /// The reserve: its current and its last DID.
  zul::DID ReserveCurrentDID() const { return m_ReserveCurrentDID; }
  zul::DID ReserveMaxDID() const { return m_ReserveMaxDID; }

  void Request(auto& wire) { wire(m_RecordLID, m_RecordDID, m_ReserveCurrentDID, m_ReserveMaxDID, m_Timestamp); }

  void Execute(CZulODBCConnection& database) override;

 private:
  void Check() const override {}
  bool Changes(CZulServerRep& /*data*/) const override { return true; }
  void Apply(CZulServerRep& data) const override;
  void Announce(const CZulServer& /*server*/) const override {}
  void Mirror(const CZulServer& server) const override;

  zul::DID m_ReserveCurrentDID = 0;
  zul::DID m_ReserveMaxDID = 0;
};
using CZulServerSetReservesCmd = CZulCmdT<CZulServerSetReservesCmdRep>;

/// At a clean stop, leaves what remains of a server's block to the next start. The cached block is used up afterwards,
/// so that a client that outlives the server cannot draw from it too.
class CZulServerSetDIDsCmdRep final : public CZulCmdRepT<CZulServerSetDIDsCmdRep, CZulServerCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulServerSetDIDsCmdRep", .afterQueue = false};

  using CZulCmdRepT::CZulCmdRepT;

  /// The block: its current and its last DID.
  zul::DID CurrentDID() const { return m_CurrentDID; }
  zul::DID MaxDID() const { return m_MaxDID; }

  void Request(auto& wire) { wire(m_RecordLID, m_RecordDID, m_CurrentDID, m_MaxDID); }

  void Execute(CZulODBCConnection& database) override;

 private:
  bool Prepare(const CZulServer& server) override;
  void Finish(const CZulServer& server) override;

  zul::DID m_CurrentDID = 0;
  zul::DID m_MaxDID = 0;
};
using CZulServerSetDIDsCmd = CZulCmdT<CZulServerSetDIDsCmdRep>;
