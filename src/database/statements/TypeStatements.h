#pragma once

#include "database/CZulODBCStatement.h"
#include "database/Records.h"

// The rows of ZULTypes, and those of ZULValues that belong to a type: its choice list, whose record is the type, and
// the values that objects have of it, whose column is the type.

struct CZulODBCTypeInsertStatement : zul::Statement<CZulODBCTypeRecord> {
  static constexpr zul::SQL kSQL{"insert into ZULTypes (", CZulODBCTypeRecord::kColumns, ") values ($parameters)"};
};

struct CZulODBCTypeFetchStatement : zul::Statement<zul::LID, zul::DID> {
  using Row = CZulODBCTypeRecord;
  static constexpr zul::SQL kSQL{"select ", Row::kColumns, " from ZULTypes where OID_LID = ? and OID_DID = ?"};
};

struct CZulODBCTypeVerifyStatement : zul::Statement<zul::LID, zul::DID> {
  struct Row {
    CZulDateTime timestamp = CZulDateTime::NoDate;
    zul::Scope scope = zul::Scope::NoScope;

    void Fields(auto& row) { row(timestamp, scope); }
  };
  static constexpr zul::SQL kSQL = "select xTimestamp, OID_Type from ZULTypes where OID_LID = ? and OID_DID = ?";
};

struct CZulODBCTypeDeleteStatement : zul::Statement<zul::LID, zul::DID> {
  static constexpr zul::SQL kSQL = "delete from ZULTypes where OID_LID = ? and OID_DID = ?";
};

namespace zul {

/// Takes the new values, the time of the change, and the type's LID and DID.
template <class... Value>
struct TypeUpdate : Statement<Value..., CZulDateTime, LID, DID> {
  static constexpr SQL Set(std::string_view assignments, std::string_view condition = "") {
    return {"update ZULTypes set ", assignments, ", xTimestamp = ? where OID_LID = ? and OID_DID = ?", condition};
  }
};

}  // namespace zul

/// A predefined type keeps its name.
struct CZulODBCTypeSetNameStatement : zul::TypeUpdate<zul::TypeName, zul::InternalTypeName> {
  static constexpr zul::SQL kSQL = Set("Name = ?, InternalName = ?", " and Predefined = 0");
};

struct CZulODBCTypeSetACLStatement : zul::TypeUpdate<zul::EncodedACL> {
  static constexpr zul::SQL kSQL = Set("ACL = ?");
};

struct CZulODBCTypeSetOwnerStatement : zul::TypeUpdate<zul::DID> {
  static constexpr zul::SQL kSQL = Set("Owner_DID = ?");
};

struct CZulODBCTypeSetLocalStatement : zul::TypeUpdate<bool> {
  static constexpr zul::SQL kSQL = Set("Local = ?");
};

struct CZulODBCTypeSetParentStatement : zul::TypeUpdate<zul::StoredOID> {
  static constexpr zul::SQL kSQL = Set("Parent_Type = ?, Parent_LID = ?, Parent_DID = ?");
};

/// Gives a deleted owner's types to the new owner: takes the new owner's DID, the time, the LID and the old owner's
/// DID.
struct CZulODBCTypesReplaceOwnerStatement : zul::Statement<zul::DID, CZulDateTime, zul::LID, zul::DID> {
  static constexpr zul::SQL kSQL =
      "update ZULTypes set Owner_DID = ?, xTimestamp = ? where OID_LID = ? and Owner_DID = ?";
};

/// The type's choice list.
struct CZulODBCTypeDeleteValuesStatement : zul::Statement<zul::StoredKey> {
  static constexpr zul::SQL kSQL = "delete from ZULValues where Record_LID = ? and Record_DID = ?";
};

/// The choice lists of all types of one server.
struct CZulODBCTypeDeleteAllValuesStatement : zul::Statement<zul::LID> {
  static constexpr zul::SQL kSQL = "delete from ZULValues where Record_LID = ? and Column_LID = 0";
};

/// The values that objects have of the type.
struct CZulODBCTypeDeleteDependentsStatement : zul::Statement<zul::StoredKey> {
  static constexpr zul::SQL kSQL = "delete from ZULValues where Column_LID = ? and Column_DID = ?";
};

struct CZulODBCTypeCountValuesStatement : zul::Statement<zul::StoredKey> {
  using Row = uint32_t;
  static constexpr zul::SQL kSQL = "select count(*) from ZULValues where Column_LID = ? and Column_DID = ?";
};
