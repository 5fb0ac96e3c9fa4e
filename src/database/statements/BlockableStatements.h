#pragma once

#include <cstdint>

#include <zul/values/CZulDateTime.h>
#include <zul/values/Scope.h>

#include "database/CZulODBCStatement.h"
#include "database/Records.h"

// The time blocks of a blockable: value rows whose record is the blockable, whose column is its server's "_Time_Block"
// type and whose identifier value is the blocking event. The record and the event are named by their original DIDs,
// so that the rows of a deleted one stay addressable.

namespace zul {

/// The Column_Type of a time block and the IDValue_Type of its event, as they stand in the texts.
inline constexpr const char* kTimeBlockKind = "34";
inline constexpr const char* kBlockingScope = "16";
static_assert(static_cast<int>(Scope::TimeBlockType) == 34 && static_cast<int>(Scope::Event) == 16);

/// One stored time block, as the fetch reads it.
struct StoredTimeBlock {
  StoredKey column{};
  StoredKey event{};
  CZulDateTime start = CZulDateTime::NoDate;
  CZulDateTime finish = CZulDateTime::NoDate;
  int16_t sequence = 0;

  void Fields(auto& row) { row(column, event, start, finish, sequence); }
};

}  // namespace zul

/// Takes the record, the column, the sequence, the event, the two ends of the range, and `Local`.
struct CZulODBCBlockableBlockTimeStatement
    : zul::Statement<zul::StoredKey, zul::StoredKey, int16_t, zul::StoredKey, CZulDateTime, CZulDateTime, int16_t> {
  static constexpr zul::SQL kSQL{
      "INSERT INTO ZULValues ( Record_LID, Record_DID, Column_LID, Column_DID, Column_Type, "
      "SequenceNumber, IDValue_Type, IDValue_LID, IDValue_DID, DateStartValue, "
      "DateFinishValue, Local) VALUES (?,?,?,?,",
      zul::kTimeBlockKind, ",?,", zul::kBlockingScope, ",?,?,?,?,?)"};
};

/// Takes the record, the column and the event.
struct CZulODBCBlockableFreeTimeStatement : zul::Statement<zul::StoredKey, zul::StoredKey, zul::StoredKey> {
  static constexpr zul::SQL kSQL{
      "DELETE FROM ZULValues WHERE Record_LID = ? AND Record_DID = ? AND Column_LID = ? AND "
      "Column_DID = ? AND Column_Type = ",
      zul::kTimeBlockKind, " AND IDValue_LID = ? AND IDValue_DID = ?"};
};

/// Takes the record and the column.
struct CZulODBCBlockableRemoveAllTimeBlocksStatement : zul::Statement<zul::StoredKey, zul::StoredKey> {
  static constexpr zul::SQL kSQL{
      "DELETE FROM ZULValues WHERE Record_LID = ? AND Record_DID = ? AND Column_LID = ? AND "
      "Column_DID = ? AND Column_Type = ",
      zul::kTimeBlockKind};
};

/// Every time block of the record, of whichever server's type.
struct CZulODBCBlockableFetchTimeBlocksStatement : zul::Statement<zul::StoredKey> {
  using Row = zul::StoredTimeBlock;
  static constexpr zul::SQL kSQL{
      "SELECT Column_LID, Column_DID, IDValue_LID, IDValue_DID, DateStartValue, "
      "DateFinishValue, SequenceNumber FROM ZULValues WHERE Record_LID = ? AND "
      "Record_DID = ? AND Column_Type = ",
      zul::kTimeBlockKind};
};
