#pragma once

#include "database/CZulODBCStatement.h"
#include "database/Records.h"

// A record is an object, or a type with its choice list; a column is the type of a value.

namespace zul {

/// What tells one row of ZULValues from all others.
struct ValueKey {
  static constexpr const char* kCondition =
      " where Record_LID = ? and Record_DID = ? and Column_LID = ? and Column_DID = ? and SequenceNumber = ?";

  StoredKey record{};
  StoredKey column{};
  int16_t sequence = 0;

  void Fields(auto& row) { row(record, column, sequence); }
};

inline constexpr const char* kDeleteValuesOfRecord = "delete from ZULValues where Record_LID = ? and Record_DID = ?";

}  // namespace zul

struct CZulODBCObjectFetchValuesStatement : zul::Statement<zul::StoredKey> {
  using Row = CZulODBCValueRecord;
  static constexpr zul::SQL kSQL{"select ", Row::kExactColumns,
                                 " from ZULValues where Record_LID = ? and Record_DID = ?"
                                 " order by Column_LID, Column_DID, SequenceNumber"};
};

/// Only the values whose types belong to one server.
struct CZulODBCObjectFetchLocalValuesStatement : zul::Statement<zul::StoredKey, zul::LID> {
  using Row = CZulODBCValueRecord;
  static constexpr zul::SQL kSQL{"select ", Row::kExactColumns,
                                 " from ZULValues where Record_LID = ? and Record_DID = ? and Column_LID = ?"
                                 " order by Column_DID, SequenceNumber"};
};

struct CZulODBCObjectInsertValueStatement : zul::Statement<CZulODBCValueRecord, zul::Locality> {
  static constexpr zul::SQL kSQL{"insert into ZULValues (", CZulODBCValueRecord::kColumns,
                                 ", Local) values ($parameters)"};
};

struct CZulODBCObjectDeleteValueStatement : zul::Statement<zul::ValueKey> {
  static constexpr zul::SQL kSQL{"delete from ZULValues", zul::ValueKey::kCondition};
};

struct CZulODBCObjectDeleteValuesStatement : zul::Statement<zul::StoredKey> {
  static constexpr zul::SQL kSQL = zul::kDeleteValuesOfRecord;
};

struct CZulODBCObjectDeleteRemoteValuesStatement : zul::Statement<zul::StoredKey> {
  static constexpr zul::SQL kSQL{zul::kDeleteValuesOfRecord, " and Local = 0"};
};

struct CZulODBCObjectRemoveConflictValuesStatement : zul::Statement<zul::StoredKey> {
  static constexpr zul::SQL kSQL{zul::kDeleteValuesOfRecord, " and Local = 2"};
};

struct CZulODBCObjectDeleteValuesOfTypeStatement : zul::Statement<zul::StoredKey, zul::StoredKey> {
  static constexpr zul::SQL kSQL{zul::kDeleteValuesOfRecord, " and Column_LID = ? and Column_DID = ?"};
};

struct CZulODBCObjectRemoveAttributesStatement : zul::Statement<zul::StoredKey> {
  static constexpr zul::SQL kSQL{zul::kDeleteValuesOfRecord, " and Column_Type = 2"};
};

struct CZulODBCObjectRemoveKeywordsStatement : zul::Statement<zul::StoredKey> {
  static constexpr zul::SQL kSQL{zul::kDeleteValuesOfRecord, " and Column_Type <> 2"};
};

/// Of one server's records, the remote copies and the rows of one more locality.
struct CZulODBCObjectDeleteAllValuesStatement : zul::Statement<zul::LID, zul::Locality> {
  static constexpr zul::SQL kSQL = "delete from ZULValues where Record_LID = ? and (Local = 0 or Local = ?)";
};

/// Takes the new locality, the record, and the locality of the rows that are to change.
struct CZulODBCObjectSetConflictValuesStatement : zul::Statement<zul::Locality, zul::StoredKey, zul::Locality> {
  static constexpr zul::SQL kSQL =
      "update ZULValues set Local = ? where Record_LID = ? and Record_DID = ? and Local = ?";
};

struct CZulODBCObjectFetchLongStringStatement : zul::Statement<zul::ValueKey> {
  using Row = zul::LongValue;
  static constexpr zul::SQL kSQL{"select LongStringValue from ZULValues", zul::ValueKey::kCondition};
};

struct CZulODBCObjectSaveLongStringStatement : zul::Statement<zul::LongValue, zul::ValueKey> {
  static constexpr zul::SQL kSQL{"update ZULValues set LongStringValue = ?", zul::ValueKey::kCondition};
};

/// Takes the time of a change to the type's choice list, and the type's LID and DID.
struct CZulODBCTypeSetTimestampStatement : zul::Statement<CZulDateTime, zul::LID, zul::DID> {
  static constexpr zul::SQL kSQL = "update ZULTypes set xTimestamp = ? where OID_LID = ? and OID_DID = ?";
};

/// The choice lists of all types, whose rows are the only ones with the column LID 0.
struct CZulODBCTypeFetchAllValuesStatement : zul::Statement<> {
  using Row = CZulODBCValueRecord;
  static constexpr zul::SQL kSQL{"select ", Row::kExactColumns,
                                 " from ZULValues where Column_LID = 0 order by Record_LID, Record_DID, Column_DID"};
};
