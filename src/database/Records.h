#pragma once

#include <cstdint>
#include <optional>

#include <zul/values/Scope.h>

#include "database/Fields.h"

// The rows that several families of statements share. `kColumns` names the columns in the order of `Fields`.

namespace zul {

/// The column `Local` of objects, values and blobs.
enum class Locality : uint8_t {
  RemoteCopy = 0,
  Local = 1,
  ConflictCopy = 2,  ///< a remote copy that is kept while its object is in conflict
};

/// An identifier, as three columns.
struct StoredOID {
  Scope scope = Scope::NoScope;
  LID lid = 0;
  DID did = 0;

  void Fields(auto& row) { row(scope, lid, did); }
};

/// An identifier whose scope goes without saying, as two columns.
struct StoredKey {
  LID lid = 0;
  DID did = 0;

  void Fields(auto& row) { row(lid, did); }
};

using ServerText = Text<64>;
using EntityName = Text<80>;
using TypeName = Text<80>;
using InternalTypeName = Text<99>;
using NativeText = Text<99>;
using ZipText = Text<10>;
using ValueText = Text<254>;

}  // namespace zul

struct CZulODBCServerRecord {
  static constexpr const char* kColumns =
      "OID_Type, OID_LID, OID_DID, LocationID, ServerName, ServerZone, ServerPort, ServerAddress, xTimestamp, "
      "MaxDID, CurrentDID, ReserveMaxDID, ReserveCurrentDID, SyncInterval, SyncEverything, LastTableSync, "
      "LastTypeChange, LastUserChange, LastGroupChange, Online, MaxBlobSize, MaxDIDAllotment, ReqDIDAllotment";

  zul::StoredOID oid{};
  /// The LID of what this server creates; `oid.lid` is that of the server that holds the row.
  zul::LID locationID = 0;
  zul::ServerText name{};
  zul::ServerText zone{};
  uint16_t port = 0;
  zul::ServerText address{};
  CZulDateTime timestamp = CZulDateTime::NoDate;
  /// A block of DIDs is used up when its current one exceeds its maximum.
  zul::DID maxDID = 0;
  zul::DID currentDID = 1;
  zul::DID reserveMaxDID = 0;
  zul::DID reserveCurrentDID = 1;
  /// Negative: as the settings say.
  int32_t syncInterval = -1;
  bool syncEverything = false;
  CZulDateTime lastTableSync = CZulDateTime::NoDate;
  CZulDateTime lastTypeChange = CZulDateTime::NoDate;
  CZulDateTime lastUserChange = CZulDateTime::NoDate;
  CZulDateTime lastGroupChange = CZulDateTime::NoDate;
  bool online = true;
  uint32_t maxBlobSize = 10 * 1024 * 1024;
  uint32_t maxDIDAllotment = 1000;
  uint32_t requestedDIDAllotment = 1000;

  void Fields(auto& row) {
    row(oid, locationID, name, zone, port, address, timestamp, maxDID, currentDID, reserveMaxDID, reserveCurrentDID,
        syncInterval, syncEverything, lastTableSync, lastTypeChange, lastUserChange, lastGroupChange, online,
        maxBlobSize, maxDIDAllotment, requestedDIDAllotment);
  }
};

/// What users and groups have in common, and all of a group.
struct CZulODBCEntityRecord {
  static constexpr const char* kColumns = "OID_Type, OID_LID, OID_DID, Name, Rights, Contact_DID, xTimestamp";

  zul::StoredOID oid{};
  zul::EntityName name{};
  int32_t rights = 0;
  zul::DID contactDID = 0;
  CZulDateTime timestamp = CZulDateTime::NoDate;

  void Fields(auto& row) { row(oid, name, rights, contactDID, timestamp); }
};

struct CZulODBCUserRecord : CZulODBCEntityRecord {
  static constexpr const char* kColumns =
      "OID_Type, OID_LID, OID_DID, Name, Rights, Contact_DID, xTimestamp, "
      "DefaultACL, DefaultServer_LID, DefaultServer_DID, RemoteLoginAllowed";

  zul::EncodedACL defaultACL{};
  zul::StoredKey defaultServer{};
  bool remoteLoginAllowed = false;

  void Fields(auto& row) {
    CZulODBCEntityRecord::Fields(row);
    row(defaultACL, defaultServer, remoteLoginAllowed);
  }
};

struct CZulODBCTypeRecord {
  static constexpr const char* kColumns =
      "OID_Type, OID_LID, OID_DID, ACL, Owner_DID, Parent_Type, Parent_LID, Parent_DID, Name, InternalName, "
      "Native, Private, Internal, Predefined, Local, ConflictFree, xTimestamp";

  zul::StoredOID oid{};
  zul::EncodedACL acl{};
  zul::DID ownerDID = 0;
  /// DID 0 when there is none.
  zul::StoredOID parent{};
  zul::TypeName name{};
  zul::InternalTypeName internalName{};
  bool isNative = false;
  bool isPrivate = false;
  bool isInternal = false;
  bool isPredefined = false;
  bool isLocal = false;
  bool isConflictFree = false;
  CZulDateTime timestamp = CZulDateTime::NoDate;

  void Fields(auto& row) {
    row(oid, acl, ownerDID, parent, name, internalName, isNative, isPrivate, isInternal, isPredefined, isLocal,
        isConflictFree, timestamp);
  }
};

/// An object with its native keywords, in the order in which a query selects them. An absent keyword is empty, NoDate
/// or without a value.
struct CZulODBCObjectRecord {
  static constexpr const char* kColumns =
      "OID_Type, OID_LID, OID_DID, Owner_DID, ACL, LastModifierLID, LastModifierDID, xTimestamp, ConflictTime, "
      "_Last_Name, _First_Name, _Middle_Name, _Time_Range_Start, _Time_Range_Finish, _Company, _Email, _Work_Phone, "
      "_Home_Phone, _Home_City, _Home_Country, _Home_State, _Home_Zip, _Work_City, _Work_Country, _Work_State, "
      "_Work_Zip, _Due_Date, _Title, _Completion, _Priority, _Event_Type";

  zul::StoredOID oid{};
  zul::DID ownerDID = 0;
  zul::EncodedACL acl{};
  zul::StoredKey lastModifier{};
  CZulDateTime timestamp = CZulDateTime::NoDate;
  CZulDateTime conflictTime = CZulDateTime::NoDate;
  zul::NativeText lastName{}, firstName{}, middleName{};
  CZulDateTime start = CZulDateTime::NoDate;
  CZulDateTime finish = CZulDateTime::NoDate;
  zul::NativeText company{}, email{}, workPhone{}, homePhone{};
  zul::NativeText homeCity{}, homeCountry{}, homeState{};
  zul::ZipText homeZip{};
  zul::NativeText workCity{}, workCountry{}, workState{};
  zul::ZipText workZip{};
  CZulDateTime dueDate = CZulDateTime::NoDate;
  zul::NativeText title{};
  std::optional<int32_t> completion{}, priority{}, eventType{};

  void Fields(auto& row) {
    row(oid, ownerDID, acl, lastModifier, timestamp, conflictTime, lastName, firstName, middleName, start, finish,
        company, email, workPhone, homePhone, homeCity, homeCountry, homeState, homeZip, workCity, workCountry,
        workState, workZip, dueDate, title, completion, priority, eventType);
  }
};

/// One value of an object, or of a type's choice list. Its kind, `column.scope`, says which fields count.
struct CZulODBCValueRecord {
  static constexpr const char* kColumns =
      "Record_LID, Record_DID, Column_Type, Column_LID, Column_DID, SequenceNumber, StringValue, IDValue_Type, "
      "IDValue_LID, IDValue_DID, DateValue, DateStartValue, DateFinishValue, NumberValue, MoneyValue, FloatValue";
  /// For selecting: plain `kColumns` would lose digits.
  static constexpr const char* kExactColumns =
      "Record_LID, Record_DID, Column_Type, Column_LID, Column_DID, SequenceNumber, StringValue, IDValue_Type, "
      "IDValue_LID, IDValue_DID, DateValue, DateStartValue, DateFinishValue, NumberValue, MoneyValue, "
      "$exact(FloatValue)";

  zul::StoredKey record{};
  /// The type; in a choice list LID 0 and the value's own DID.
  zul::StoredOID column{};
  int16_t sequence = 0;
  zul::ValueText text{};
  zul::StoredOID reference{};
  CZulDateTime date = CZulDateTime::NoDate;
  CZulDateTime start = CZulDateTime::NoDate;
  CZulDateTime finish = CZulDateTime::NoDate;
  /// For a text, 1 when all of it is in LongStringValue.
  std::optional<int32_t> number{};
  zul::Decimal money{};
  std::optional<double> real{};

  void Fields(auto& row) { row(record, column, sequence, text, reference, date, start, finish, number, money, real); }
};

struct CZulODBCRepeatRecord {
  static constexpr const char* kColumns =
      "RepeatLID, RepeatDID, RepeatType, Period, BaseEventLID, BaseEventDID, PatternCount, PatternConstraints, "
      "Description, Interval, EndDate, EventCount, OccurrenceList, SimpleType, xTimestamp";

  zul::StoredKey key{};
  uint8_t repeatType = 0;
  uint8_t period = 0;
  zul::StoredKey baseEvent{};
  uint8_t patternCount = 0;
  zul::Text<96, std::string> patterns{};
  zul::Text<254> description{};
  int32_t interval = 0;
  CZulDateTime endDate = CZulDateTime::NoDate;
  int32_t eventCount = 0;
  zul::Text<128, std::string> occurrences{};
  uint8_t simpleType = 0;
  CZulDateTime timestamp = CZulDateTime::NoDate;

  void Fields(auto& row) {
    row(key, repeatType, period, baseEvent, patternCount, patterns, description, interval, endDate, eventCount,
        occurrences, simpleType, timestamp);
  }
};
