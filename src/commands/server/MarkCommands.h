/*
 * Defines the commands that set a server's synchronisation time and its three change times. The
 * mark template empties the hooks for rights, announcement and mirroring. The change template on
 * top of it takes the value from the clock and refuses to go backwards, while the synchronisation
 * command carries a value given by its caller. Each final class supplies a database statement and,
 * through Cached, the matching field in memory.
 */
#pragma once

#include "commands/server/CZulServerSetCmdRepT.h"
#include "database/statements/ServerStatements.h"

/// Sets one of the times by which two servers tell whether their tables differ. It takes no right, nobody is told, and
/// no copy follows.
template <class Derived, class Statement>
class CZulServerSetMarkCmdRepT : public CZulServerSetCmdRepT<Derived, CZulDateTime, Statement> {
 public:
  using CZulServerSetCmdRepT<Derived, CZulDateTime, Statement>::CZulServerSetCmdRepT;

 private:
  void Check() const override {}
  void Announce(const CZulServer& /*server*/) const override {}
  void Mirror(const CZulServer& /*server*/) const override {}
};

/// Sets a mark to the clock of the executing server, unless that would turn it back.
template <class Derived, class Statement>
class CZulServerSetChangedCmdRepT : public CZulServerSetMarkCmdRepT<Derived, Statement> {
 public:
  using CZulServerSetMarkCmdRepT<Derived, Statement>::CZulServerSetMarkCmdRepT;
  // Inherited constructors never include the default one, and the constructor below suppresses the
  // implicit one, so it has to be asked for here.
  CZulServerSetChangedCmdRepT() = default;
  // NoDate only fills the argument, since BeforeExecute overwrites m_Value before the command
  // runs.
  explicit CZulServerSetChangedCmdRepT(const CZulServer& server)
      : CZulServerSetChangedCmdRepT(server, CZulDateTime::NoDate) {}

  // The value stays out of the request, so a server that receives it uses the time from its own
  // BeforeExecute and not the sender's clock.
  void Request(auto& wire) { wire(this->m_RecordLID, this->m_RecordDID, this->m_Timestamp); }

  bool BeforeExecute(bool firstHop, bool direct) override {
    // This must come before the base call, so that whatever the base does there already sees the
    // new time and not NoDate.
    this->m_Value = CZulDateTime();
    return CZulServerChangeCmdRep::BeforeExecute(firstHop, direct);
  }

 private:
  // The comparison is strict: with a cached mark of 10:00:05, a clock at 10:00:05 or 10:00:04
  // gives false, and one at 10:00:06 gives true.
  bool Changes(CZulServerRep& data) const override { return this->Cached(data) < this->m_Value; }
};

class CZulServerSetTablesSyncedCmdRep final
    : public CZulServerSetMarkCmdRepT<CZulServerSetTablesSyncedCmdRep, CZulODBCServerSetLastTableSyncStatement> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulServerSetTablesSyncedCmdRep", .fromPeers = true, .afterQueue = false};

  using CZulServerSetMarkCmdRepT::CZulServerSetMarkCmdRepT;

  // Unlike the change marks, this one sends m_Value, because the time is the caller's and the
  // receiver could not work it out.
  void Request(auto& wire) { wire(m_RecordLID, m_RecordDID, m_Timestamp, m_Value); }

 private:
  CZulDateTime& Cached(CZulServerRep& data) const override;
};
using CZulServerSetTablesSyncedCmd = CZulCmdT<CZulServerSetTablesSyncedCmdRep>;

// The statement and Cached must stand for the same mark, or the stored time would be judged
// against another mark's cached time.
class CZulServerSetUserChangedCmdRep final
    : public CZulServerSetChangedCmdRepT<CZulServerSetUserChangedCmdRep, CZulODBCServerSetLastUserChangeStatement> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulServerSetUserChangedCmdRep", .fromPeers = true, .afterQueue = false};

  using CZulServerSetChangedCmdRepT::CZulServerSetChangedCmdRepT;

 private:
  CZulDateTime& Cached(CZulServerRep& data) const override;
};
using CZulServerSetUserChangedCmd = CZulCmdT<CZulServerSetUserChangedCmdRep>;

class CZulServerSetGroupChangedCmdRep final
    : public CZulServerSetChangedCmdRepT<CZulServerSetGroupChangedCmdRep, CZulODBCServerSetLastGroupChangeStatement> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulServerSetGroupChangedCmdRep", .fromPeers = true, .afterQueue = false};

  using CZulServerSetChangedCmdRepT::CZulServerSetChangedCmdRepT;

 private:
  CZulDateTime& Cached(CZulServerRep& data) const override;
};
using CZulServerSetGroupChangedCmd = CZulCmdT<CZulServerSetGroupChangedCmdRep>;

class CZulServerSetTypeChangedCmdRep final
    : public CZulServerSetChangedCmdRepT<CZulServerSetTypeChangedCmdRep, CZulODBCServerSetLastTypeChangeStatement> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulServerSetTypeChangedCmdRep", .fromPeers = true, .afterQueue = false};

  using CZulServerSetChangedCmdRepT::CZulServerSetChangedCmdRepT;

 private:
  CZulDateTime& Cached(CZulServerRep& data) const override;
};
using CZulServerSetTypeChangedCmd = CZulCmdT<CZulServerSetTypeChangedCmdRep>;
