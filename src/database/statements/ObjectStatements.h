#pragma once

#include <string_view>

#include "database/CZulODBCStatement.h"
#include "database/Records.h"

// The rows of ZULObjects: an object with its 21 native keywords, whose values have columns of their own. Its other
// values are rows of ZULValues (ValueStatements.h).

struct CZulODBCObjectFetchStatement : zul::Statement<zul::StoredKey> {
  using Row = CZulODBCObjectRecord;
  static constexpr zul::SQL kSQL{"select ", Row::kColumns, " from ZULObjects where OID_LID = ? and OID_DID = ?"};
};

struct CZulODBCObjectVerifyStatement : zul::Statement<zul::StoredKey> {
  struct Row {
    CZulDateTime timestamp = CZulDateTime::NoDate;
    zul::Scope scope = zul::Scope::NoScope;

    void Fields(auto& row) { row(timestamp, scope); }
  };
  static constexpr zul::SQL kSQL = "select xTimestamp, OID_Type from ZULObjects where OID_LID = ? and OID_DID = ?";
};

struct CZulODBCObjectInsertStatement : zul::Statement<CZulODBCObjectRecord, zul::Locality> {
  static constexpr zul::SQL kSQL{"insert into ZULObjects (", CZulODBCObjectRecord::kColumns,
                                 ", Local) values ($parameters)"};
};

struct CZulODBCObjectDeleteStatement : zul::Statement<zul::StoredKey> {
  static constexpr zul::SQL kSQL = "delete from ZULObjects where OID_LID = ? and OID_DID = ?";
};

/// Of one server's objects, the remote copies and the rows of one more locality.
struct CZulODBCObjectDeleteAllStatement : zul::Statement<zul::LID, zul::Locality> {
  static constexpr zul::SQL kSQL = "delete from ZULObjects where OID_LID = ? and (Local = 0 or Local = ?)";
};

/// Deletes the object's row only while it is a conflict copy.
struct CZulODBCObjectRemoveConflictStatement : zul::Statement<zul::StoredKey> {
  static constexpr zul::SQL kSQL = "delete from ZULObjects where OID_LID = ? and OID_DID = ? and Local = 2";
};

namespace zul {

/// Takes the new values, then the object's LID and DID.
template <class... Value>
struct ObjectUpdate : Statement<Value..., StoredKey> {
  static constexpr SQL Set(std::string_view assignments) {
    return {"update ZULObjects set ", assignments, " where OID_LID = ? and OID_DID = ?"};
  }
};

}  // namespace zul

/// Takes the time of the change and the list, whose owner stays.
struct CZulODBCObjectSetACLStatement : zul::ObjectUpdate<CZulDateTime, zul::EncodedACL> {
  static constexpr zul::SQL kSQL = Set("xTimestamp = ?, ACL = ?");
};

struct CZulODBCObjectSetOwnerStatement : zul::ObjectUpdate<CZulDateTime, zul::DID> {
  static constexpr zul::SQL kSQL = Set("xTimestamp = ?, Owner_DID = ?");
};

/// Gives a deleted owner's objects to the new owner: takes the time, the new owner's DID, the LID and the old owner's
/// DID.
struct CZulODBCObjectsReplaceOwnerStatement : zul::Statement<CZulDateTime, zul::DID, zul::LID, zul::DID> {
  static constexpr zul::SQL kSQL =
      "update ZULObjects set xTimestamp = ?, Owner_DID = ? where OID_LID = ? and Owner_DID = ?";
};

/// Takes the time of the change, the conflict time and the last modifier.
struct CZulODBCObjectSetTimestampStatement : zul::ObjectUpdate<CZulDateTime, CZulDateTime, zul::StoredKey> {
  static constexpr zul::SQL kSQL = Set("xTimestamp = ?, ConflictTime = ?, LastModifierLID = ?, LastModifierDID = ?");
};

/// The locality of the object's row; its values follow with CZulODBCObjectSetConflictValuesStatement.
struct CZulODBCObjectSetConflictStatement : zul::ObjectUpdate<zul::Locality> {
  static constexpr zul::SQL kSQL = Set("Local = ?");
};

struct CZulODBCObjectRemoveNativeKeywordsStatement : zul::ObjectUpdate<> {
  static constexpr zul::SQL kSQL =
      Set("_First_Name = null, _Middle_Name = null, _Last_Name = null, _Time_Range_Start = null, "
          "_Time_Range_Finish = null, _Company = null, _Email = null, _Home_Phone = null, _Home_City = null, "
          "_Home_Country = null, _Home_State = null, _Home_Zip = null, _Work_Phone = null, _Work_City = null, "
          "_Work_Country = null, _Work_State = null, _Work_Zip = null, _Due_Date = null, _Title = null, "
          "_Completion = null, _Priority = null, _Event_Type = null");
};

// One native keyword each. An empty text, NoDate and an empty number store NULL.

struct CZulODBCObjectUpdateLastNameStatement : zul::ObjectUpdate<zul::NativeText> {
  static constexpr zul::SQL kSQL = Set("_Last_Name = ?");
};
struct CZulODBCObjectUpdateFirstNameStatement : zul::ObjectUpdate<zul::NativeText> {
  static constexpr zul::SQL kSQL = Set("_First_Name = ?");
};
struct CZulODBCObjectUpdateMiddleNameStatement : zul::ObjectUpdate<zul::NativeText> {
  static constexpr zul::SQL kSQL = Set("_Middle_Name = ?");
};
/// Takes the start and the end.
struct CZulODBCObjectUpdateTimeRangeStatement : zul::ObjectUpdate<CZulDateTime, CZulDateTime> {
  static constexpr zul::SQL kSQL = Set("_Time_Range_Start = ?, _Time_Range_Finish = ?");
};
struct CZulODBCObjectUpdateDueDateStatement : zul::ObjectUpdate<CZulDateTime> {
  static constexpr zul::SQL kSQL = Set("_Due_Date = ?");
};
struct CZulODBCObjectUpdateCompanyStatement : zul::ObjectUpdate<zul::NativeText> {
  static constexpr zul::SQL kSQL = Set("_Company = ?");
};
struct CZulODBCObjectUpdateEmailStatement : zul::ObjectUpdate<zul::NativeText> {
  static constexpr zul::SQL kSQL = Set("_Email = ?");
};
struct CZulODBCObjectUpdateTitleStatement : zul::ObjectUpdate<zul::NativeText> {
  static constexpr zul::SQL kSQL = Set("_Title = ?");
};
struct CZulODBCObjectUpdateWorkPhoneStatement : zul::ObjectUpdate<zul::NativeText> {
  static constexpr zul::SQL kSQL = Set("_Work_Phone = ?");
};
struct CZulODBCObjectUpdateHomePhoneStatement : zul::ObjectUpdate<zul::NativeText> {
  static constexpr zul::SQL kSQL = Set("_Home_Phone = ?");
};
struct CZulODBCObjectUpdateHomeCityStatement : zul::ObjectUpdate<zul::NativeText> {
  static constexpr zul::SQL kSQL = Set("_Home_City = ?");
};
struct CZulODBCObjectUpdateHomeCountryStatement : zul::ObjectUpdate<zul::NativeText> {
  static constexpr zul::SQL kSQL = Set("_Home_Country = ?");
};
struct CZulODBCObjectUpdateHomeStateStatement : zul::ObjectUpdate<zul::NativeText> {
  static constexpr zul::SQL kSQL = Set("_Home_State = ?");
};
struct CZulODBCObjectUpdateHomeZipStatement : zul::ObjectUpdate<zul::ZipText> {
  static constexpr zul::SQL kSQL = Set("_Home_Zip = ?");
};
struct CZulODBCObjectUpdateWorkCityStatement : zul::ObjectUpdate<zul::NativeText> {
  static constexpr zul::SQL kSQL = Set("_Work_City = ?");
};
struct CZulODBCObjectUpdateWorkCountryStatement : zul::ObjectUpdate<zul::NativeText> {
  static constexpr zul::SQL kSQL = Set("_Work_Country = ?");
};
struct CZulODBCObjectUpdateWorkStateStatement : zul::ObjectUpdate<zul::NativeText> {
  static constexpr zul::SQL kSQL = Set("_Work_State = ?");
};
struct CZulODBCObjectUpdateWorkZipStatement : zul::ObjectUpdate<zul::ZipText> {
  static constexpr zul::SQL kSQL = Set("_Work_Zip = ?");
};
struct CZulODBCObjectUpdateCompletionStatement : zul::ObjectUpdate<std::optional<int32_t>> {
  static constexpr zul::SQL kSQL = Set("_Completion = ?");
};
struct CZulODBCObjectUpdatePriorityStatement : zul::ObjectUpdate<std::optional<int32_t>> {
  static constexpr zul::SQL kSQL = Set("_Priority = ?");
};
struct CZulODBCObjectUpdateEventTypeStatement : zul::ObjectUpdate<std::optional<int32_t>> {
  static constexpr zul::SQL kSQL = Set("_Event_Type = ?");
};
