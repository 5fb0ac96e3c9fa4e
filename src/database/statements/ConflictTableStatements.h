#pragma once

#include "database/CZulODBCStatement.h"
#include "database/Records.h"

struct CZulODBCConflictTableLoadStatement : zul::Statement<> {
  using Row = zul::StoredOID;
  static constexpr zul::SQL kSQL = "select OID_Type, OID_LID, OID_DID from ZULConflicts";
};

/// An object that is in the table already stays there.
struct CZulODBCConflictTableAddStatement : zul::Statement<zul::Scope, zul::LID, zul::DID> {
  static constexpr zul::SQL kSQL =
      "insert into ZULConflicts (OID_Type, OID_LID, OID_DID) values (?, ?, ?) on conflict do nothing";
};

struct CZulODBCConflictTableRemoveStatement : zul::Statement<zul::LID, zul::DID> {
  static constexpr zul::SQL kSQL = "delete from ZULConflicts where OID_LID = ? and OID_DID = ?";
};

struct CZulODBCConflictTableRemoveAllStatement : zul::Statement<zul::LID> {
  static constexpr zul::SQL kSQL = "delete from ZULConflicts where OID_LID = ?";
};
