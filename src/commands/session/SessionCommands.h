#pragma once

#include "commands/CZulCmdRepT.h"
#include "servers/CZulSessionShared.h"
#include "values/OIDWire.h"

// These keep sessions and their aliases in the local server's database. No queued change writes those rows, so they do
// not wait for the queue.

/// Gives a session its row and its stored aliases. A pair of users that logs in for the first time gets a new row.
class CZulSessionFetchOrInsertCmdRep final : public CZulCmdRepT<CZulSessionFetchOrInsertCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulSessionFetchOrInsertCmdRep", .login = true, .afterQueue = false};

  CZulSessionFetchOrInsertCmdRep() = default;
  explicit CZulSessionFetchOrInsertCmdRep(const CZulSessionShared& session) : m_Session(session) {}

  void Request(auto& wire) { wire(m_Session); }
  void Reply(auto& wire) { wire(m_Session); }

  void Execute(CZulODBCConnection& database) override;

 private:
  void LoadAliases(CZulODBCConnection& database, zul::DID id);

  CZulSessionShared m_Session;
};

/// Stores who a session is on the server of the real user, in place of what was stored.
class CZulSessionAddAliasCmdRep final : public CZulCmdRepT<CZulSessionAddAliasCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulSessionAddAliasCmdRep", .login = true, .afterQueue = false};

  CZulSessionAddAliasCmdRep() = default;
  CZulSessionAddAliasCmdRep(const CZulSessionShared& session, const zul::SessionUsers& alias)
      : m_Session(session), m_Alias(alias) {}

  void Request(auto& wire) { wire(m_Session, zul::ById(m_Alias.real), zul::ById(m_Alias.effective)); }

  void Execute(CZulODBCConnection& database) override;

 private:
  CZulSessionShared m_Session;
  zul::SessionUsers m_Alias;
};

/// Forgets who a session is on one server.
class CZulSessionRemoveAliasCmdRep final : public CZulCmdRepT<CZulSessionRemoveAliasCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{
      .name = "CZulSessionRemoveAliasCmdRep", .login = true, .afterQueue = false};

  CZulSessionRemoveAliasCmdRep() = default;
  CZulSessionRemoveAliasCmdRep(const CZulSessionShared& session, zul::LID lid) : m_Session(session), m_LID(lid) {}

  void Request(auto& wire) { wire(m_Session, m_LID); }

  void Execute(CZulODBCConnection& database) override;

 private:
  CZulSessionShared m_Session;
  zul::LID m_LID = 0;
};

/// Forgets the aliases of all sessions on a server that is deleted.
class CZulSessionRemoveAliasesCmdRep final : public CZulCmdRepT<CZulSessionRemoveAliasesCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulSessionRemoveAliasesCmdRep", .afterQueue = false};

  explicit CZulSessionRemoveAliasesCmdRep(zul::LID lid = 0) : m_LID(lid) {}

  void Request(auto& wire) { wire(m_LID); }

  void Execute(CZulODBCConnection& database) override;

 private:
  zul::LID m_LID;
};

using CZulSessionFetchOrInsertCmd = CZulCmdT<CZulSessionFetchOrInsertCmdRep>;
using CZulSessionAddAliasCmd = CZulCmdT<CZulSessionAddAliasCmdRep>;
using CZulSessionRemoveAliasCmd = CZulCmdT<CZulSessionRemoveAliasCmdRep>;
using CZulSessionRemoveAliasesCmd = CZulCmdT<CZulSessionRemoveAliasesCmdRep>;
