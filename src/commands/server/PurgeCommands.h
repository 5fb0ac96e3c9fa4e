#pragma once

#include <zul/values/Scope.h>

#include "commands/CZulCmdRepT.h"

// Our copy of all that one server owns, removed when the server's record goes.

/// Deletes the rows of one server's types, groups or users from the executing server's database, and then drops them
/// from the shared table. The local server's own are never purged.
class CZulServerPurgeCmdRep : public CZulCmdRep {
 public:
  CZulServerPurgeCmdRep() : CZulCmdRep(/*requiresLogin=*/false) {}
  explicit CZulServerPurgeCmdRep(zul::LID lid) : CZulCmdRep(/*requiresLogin=*/false), m_ServerLID(lid) {}

  void Request(auto& wire) { wire(m_ServerLID); }

  bool BeforeExecute(bool firstHop, bool direct) override;
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

 protected:
  virtual void DropFromTable() const = 0;

  zul::LID m_ServerLID = 0;
};

class CZulServerDeleteAllTypesCmdRep final : public CZulCmdRepT<CZulServerDeleteAllTypesCmdRep, CZulServerPurgeCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulServerDeleteAllTypesCmdRep"};

  using CZulCmdRepT::CZulCmdRepT;

  void Execute(CZulODBCConnection& database) override;

 private:
  void DropFromTable() const override;
};
using CZulServerDeleteAllTypesCmd = CZulCmdT<CZulServerDeleteAllTypesCmdRep>;

/// Also the memberships in which either side is of that server.
class CZulServerDeleteAllGroupsCmdRep final
    : public CZulCmdRepT<CZulServerDeleteAllGroupsCmdRep, CZulServerPurgeCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulServerDeleteAllGroupsCmdRep"};

  using CZulCmdRepT::CZulCmdRepT;

  void Execute(CZulODBCConnection& database) override;

 private:
  void DropFromTable() const override;
};
using CZulServerDeleteAllGroupsCmd = CZulCmdT<CZulServerDeleteAllGroupsCmdRep>;

/// Also the memberships and proxies in which either side is of that server.
class CZulServerDeleteAllUsersCmdRep final : public CZulCmdRepT<CZulServerDeleteAllUsersCmdRep, CZulServerPurgeCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulServerDeleteAllUsersCmdRep"};

  using CZulCmdRepT::CZulCmdRepT;

  void Execute(CZulODBCConnection& database) override;

 private:
  void DropFromTable() const override;
};
using CZulServerDeleteAllUsersCmd = CZulCmdT<CZulServerDeleteAllUsersCmdRep>;
