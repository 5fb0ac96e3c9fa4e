#pragma once

#include <cstdint>
#include <string>

#include <zul/values/CZulDateTime.h>

#include "database/CZulODBCStatement.h"
#include "database/Records.h"

// The rows of ZULEventRepeats, one for each repeat specification, and the events that name one by their "_Repeat"
// value. Each update carries the time stamp that its writer saw and matches no row when the row has changed since:
// its caller counts the rows.

namespace zul {

using PatternText = Text<96, std::string>;
using OccurrenceText = Text<128, std::string>;
inline constexpr uint32_t kRepeatDescriptionWidth = 254;
using RepeatDescription = Text<kRepeatDescriptionWidth>;

}  // namespace zul

struct CZulODBCEventRepeatInsertStatement : zul::Statement<CZulODBCRepeatRecord> {
  static constexpr zul::SQL kSQL{"insert into ZULEventRepeats (", CZulODBCRepeatRecord::kColumns,
                                 ") values ($parameters)"};
};

struct CZulODBCEventRepeatFetchStatement : zul::Statement<zul::StoredKey> {
  using Row = CZulODBCRepeatRecord;
  static constexpr zul::SQL kSQL{"select ", Row::kColumns,
                                 " from ZULEventRepeats where RepeatLID = ? and RepeatDID = ?"};
};

struct CZulODBCEventRepeatVerifyStatement : zul::Statement<zul::StoredKey> {
  using Row = CZulDateTime;
  static constexpr zul::SQL kSQL = "select xTimestamp from ZULEventRepeats where RepeatLID = ? and RepeatDID = ?";
};

struct CZulODBCEventRepeatDeleteStatement : zul::Statement<zul::StoredKey> {
  static constexpr zul::SQL kSQL = "delete from ZULEventRepeats where RepeatLID = ? and RepeatDID = ?";
};

/// Every specification of one server.
struct CZulODBCEventRepeatDeleteAllStatement : zul::Statement<zul::LID> {
  static constexpr zul::SQL kSQL = "delete from ZULEventRepeats where RepeatLID = ?";
};

/// The objects whose value of the "_Repeat" type names the specification. Takes the type and the specification.
struct CZulODBCEventRepeatFetchEventListStatement : zul::Statement<zul::StoredKey, zul::StoredKey> {
  using Row = zul::StoredKey;
  static constexpr zul::SQL kSQL =
      "select ZULObjects.OID_LID, ZULObjects.OID_DID from ZULObjects, ZULValues where ZULValues.Column_LID = ? and "
      "ZULValues.Column_DID = ? and ZULValues.Record_LID = ZULObjects.OID_LID and ZULValues.Record_DID = "
      "ZULObjects.OID_DID and ZULValues.IDValue_LID = ? and ZULValues.IDValue_DID = ?";
};

namespace zul {

/// Takes the new time stamp, the new values, the key, and the time stamp that the writer saw.
template <class... Value>
struct RepeatUpdate : Statement<CZulDateTime, Value..., StoredKey, CZulDateTime> {
  static constexpr SQL Set(std::string_view assignments) {
    return {"update ZULEventRepeats set xTimestamp = ?, ", assignments,
            " where RepeatLID = ? and RepeatDID = ? and xTimestamp = ?"};
  }
};

}  // namespace zul

struct CZulODBCEventRepeatSetBaseEventStatement : zul::RepeatUpdate<zul::StoredKey> {
  static constexpr zul::SQL kSQL = Set("BaseEventLID = ?, BaseEventDID = ?");
};

/// Takes the number of patterns and their text.
struct CZulODBCEventRepeatSetPatternsStatement : zul::RepeatUpdate<uint8_t, zul::PatternText> {
  static constexpr zul::SQL kSQL = Set("PatternCount = ?, PatternConstraints = ?");
};

struct CZulODBCEventRepeatSetDescriptionStatement : zul::RepeatUpdate<zul::RepeatDescription> {
  static constexpr zul::SQL kSQL = Set("Description = ?");
};

struct CZulODBCEventRepeatSetPeriodStatement : zul::RepeatUpdate<uint8_t> {
  static constexpr zul::SQL kSQL = Set("Period = ?");
};

/// An end date ends the series in place of a count.
struct CZulODBCIntervalEventRepeatSetEndDateStatement : zul::RepeatUpdate<CZulDateTime> {
  static constexpr zul::SQL kSQL = Set("EndDate = ?, EventCount = 0");
};

/// A count ends the series in place of an end date.
struct CZulODBCIntervalEventRepeatSetEventCountStatement : zul::RepeatUpdate<int32_t> {
  static constexpr zul::SQL kSQL = Set("EventCount = ?, EndDate = NULL");
};

struct CZulODBCIntervalEventRepeatSetIntervalStatement : zul::RepeatUpdate<int32_t> {
  static constexpr zul::SQL kSQL = Set("Interval = ?");
};

struct CZulODBCListEventRepeatSetOccurrencesStatement : zul::RepeatUpdate<zul::OccurrenceText> {
  static constexpr zul::SQL kSQL = Set("OccurrenceList = ?");
};

/// Rewrites the whole row, with the record's time stamp. Takes the row, its key again, and the time stamp that the
/// writer saw.
struct CZulODBCSimpleEventRepeatUpdateStatement : zul::Statement<CZulODBCRepeatRecord, zul::StoredKey, CZulDateTime> {
  static constexpr zul::SQL kSQL =
      "update ZULEventRepeats set RepeatLID = ?, RepeatDID = ?, RepeatType = ?, Period = ?, BaseEventLID = ?, "
      "BaseEventDID = ?, PatternCount = ?, "
      "PatternConstraints = ?, Description = ?, Interval = ?, EndDate = ?, EventCount = ?, OccurrenceList = ?, "
      "SimpleType = ?, xTimestamp = ? where RepeatLID = ? and RepeatDID = ? and xTimestamp = ?";
};
