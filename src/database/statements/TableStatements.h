#pragma once

#include "database/CZulODBCStatement.h"
#include "database/Records.h"

// What fills the shared tables of servers, groups, users and types.

/// The local server comes first.
struct CZulODBCServerTableLoadStatement : zul::Statement<> {
  using Row = CZulODBCServerRecord;
  static constexpr zul::SQL kSQL{"select ", Row::kColumns, " from ZULServers order by OID_DID"};
};

/// Marks every stored block as used up, so that no DID repeats after a crash.
struct CZulODBCServerTableClearAllDIDsStatement : zul::Statement<> {
  static constexpr zul::SQL kSQL = "update ZULServers set CurrentDID = $unsigned(MaxDID + 1)";
};

struct CZulODBCGroupTableLoadStatement : zul::Statement<zul::LID> {
  using Row = CZulODBCEntityRecord;
  static constexpr zul::SQL kSQL{"select ", Row::kColumns, " from ZULEntities where OID_Type = 10 and OID_LID = ?"};
};

struct CZulODBCGroupTableLoadAllStatement : zul::Statement<> {
  using Row = CZulODBCEntityRecord;
  static constexpr zul::SQL kSQL{"select ", Row::kColumns, " from ZULEntities where OID_Type = 10"};
};

struct CZulODBCUserTableLoadStatement : zul::Statement<zul::LID> {
  using Row = CZulODBCUserRecord;
  static constexpr zul::SQL kSQL{"select ", Row::kColumns,
                                 " from ZULEntities where OID_Type = 9 and OID_LID = ? order by OID_DID"};
};

struct CZulODBCUserTableLoadAllStatement : zul::Statement<> {
  using Row = CZulODBCUserRecord;
  static constexpr zul::SQL kSQL{"select ", Row::kColumns,
                                 " from ZULEntities where OID_Type = 9 order by OID_LID, OID_DID"};
};

static_assert(zul::Scope::User == zul::Scope{9} && zul::Scope::Group == zul::Scope{10});

struct CZulODBCTypeTableLoadStatement : zul::Statement<zul::LID> {
  using Row = CZulODBCTypeRecord;
  static constexpr zul::SQL kSQL{"select ", Row::kColumns, " from ZULTypes where OID_LID = ?"};
};

struct CZulODBCTypeTableLoadAllStatement : zul::Statement<> {
  using Row = CZulODBCTypeRecord;
  static constexpr zul::SQL kSQL{"select ", Row::kColumns, " from ZULTypes"};
};

struct CZulODBCTypeTableDeleteAllStatement : zul::Statement<zul::LID> {
  static constexpr zul::SQL kSQL = "delete from ZULTypes where OID_LID = ?";
};
