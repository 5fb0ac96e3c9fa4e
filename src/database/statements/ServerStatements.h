#pragma once

#include "database/CZulODBCStatement.h"
#include "database/Records.h"

struct CZulODBCServerFetchStatement : zul::Statement<zul::LID, zul::DID> {
  using Row = CZulODBCServerRecord;
  static constexpr zul::SQL kSQL{"select ", Row::kColumns, " from ZULServers where OID_LID = ? and OID_DID = ?"};
};

struct CZulODBCServerInsertStatement : zul::Statement<CZulODBCServerRecord> {
  static constexpr zul::SQL kSQL{"insert into ZULServers (", CZulODBCServerRecord::kColumns, ") values ($parameters)"};
};

struct CZulODBCServerDeleteStatement : zul::Statement<zul::LID, zul::DID> {
  static constexpr zul::SQL kSQL = "delete from ZULServers where OID_LID = ? and OID_DID = ?";
};

namespace zul {

/// Takes the new values, the time of the change, and the row's LID and DID.
template <class... Value>
struct ServerUpdate : Statement<Value..., CZulDateTime, LID, DID> {
  static constexpr SQL Set(std::string_view assignments) {
    return {"update ZULServers set ", assignments, ", xTimestamp = ? where OID_LID = ? and OID_DID = ?"};
  }
};

}  // namespace zul

struct CZulODBCServerSetNameStatement : zul::ServerUpdate<zul::ServerText> {
  static constexpr zul::SQL kSQL = Set("ServerName = ?");
};

struct CZulODBCServerSetAddressStatement : zul::ServerUpdate<zul::ServerText> {
  static constexpr zul::SQL kSQL = Set("ServerAddress = ?");
};

struct CZulODBCServerSetPortStatement : zul::ServerUpdate<uint16_t> {
  static constexpr zul::SQL kSQL = Set("ServerPort = ?");
};

struct CZulODBCServerSetLIDStatement : zul::ServerUpdate<zul::LID> {
  static constexpr zul::SQL kSQL = Set("LocationID = ?");
};

struct CZulODBCServerSetOnlineStatement : zul::ServerUpdate<bool> {
  static constexpr zul::SQL kSQL = Set("Online = ?");
};

struct CZulODBCServerSetSyncIntervalStatement : zul::ServerUpdate<int32_t> {
  static constexpr zul::SQL kSQL = Set("SyncInterval = ?");
};

struct CZulODBCServerSetSyncEverythingStatement : zul::ServerUpdate<bool> {
  static constexpr zul::SQL kSQL = Set("SyncEverything = ?");
};

struct CZulODBCServerSetLastTableSyncStatement : zul::ServerUpdate<CZulDateTime> {
  static constexpr zul::SQL kSQL = Set("LastTableSync = ?");
};

struct CZulODBCServerSetLastTypeChangeStatement : zul::ServerUpdate<CZulDateTime> {
  static constexpr zul::SQL kSQL = Set("LastTypeChange = ?");
};

struct CZulODBCServerSetLastUserChangeStatement : zul::ServerUpdate<CZulDateTime> {
  static constexpr zul::SQL kSQL = Set("LastUserChange = ?");
};

struct CZulODBCServerSetLastGroupChangeStatement : zul::ServerUpdate<CZulDateTime> {
  static constexpr zul::SQL kSQL = Set("LastGroupChange = ?");
};

struct CZulODBCServerSetMaxBlobSizeStatement : zul::ServerUpdate<uint32_t> {
  static constexpr zul::SQL kSQL = Set("MaxBlobSize = ?");
};

struct CZulODBCServerSetMaxDIDAllotmentStatement : zul::ServerUpdate<uint32_t> {
  static constexpr zul::SQL kSQL = Set("MaxDIDAllotment = ?");
};

struct CZulODBCServerSetReqDIDAllotmentStatement : zul::ServerUpdate<uint32_t> {
  static constexpr zul::SQL kSQL = Set("ReqDIDAllotment = ?");
};

struct CZulODBCServerSetReservesStatement : zul::ServerUpdate<zul::DID, zul::DID> {
  static constexpr zul::SQL kSQL = Set("ReserveCurrentDID = ?, ReserveMaxDID = ?");
};

/// Takes the count twice. The stored block grows by it and reads as used up.
struct CZulODBCServerGetMoreDIDsStatement : zul::ServerUpdate<uint32_t, uint32_t> {
  static constexpr zul::SQL kSQL = Set("CurrentDID = $unsigned(MaxDID + ? + 1), MaxDID = $unsigned(MaxDID + ?)");
};

struct CZulODBCServerSetDIDsStatement : zul::Statement<zul::DID, zul::DID, zul::LID, zul::DID> {
  static constexpr zul::SQL kSQL = "update ZULServers set CurrentDID = ?, MaxDID = ? where OID_LID = ? and OID_DID = ?";
};

/// A type that is registered already stays so.
struct CZulODBCServerAddTypeStatement : zul::Statement<zul::LID, zul::DID, zul::LID, zul::DID, zul::Scope> {
  static constexpr zul::SQL kSQL =
      "insert into ZULServerXType (Server_LID, Server_DID, Type_LID, Type_DID, Type_SCOPE) values (?, ?, ?, ?, ?) "
      "on conflict do nothing";
};

struct CZulODBCServerRemoveTypeStatement : zul::Statement<zul::LID, zul::DID, zul::LID, zul::DID> {
  static constexpr zul::SQL kSQL =
      "delete from ZULServerXType where Server_LID = ? and Server_DID = ? and Type_LID = ? and Type_DID = ?";
};

struct CZulODBCServerRemoveTypesStatement : zul::Statement<zul::LID, zul::DID> {
  static constexpr zul::SQL kSQL = "delete from ZULServerXType where Server_LID = ? and Server_DID = ?";
};

struct CZulODBCServerGetTypesStatement : zul::Statement<zul::LID, zul::DID> {
  using Row = zul::StoredOID;
  static constexpr zul::SQL kSQL =
      "select Type_SCOPE, Type_LID, Type_DID from ZULServerXType where Server_LID = ? and Server_DID = ?";
};

struct CZulODBCServerCacheObjectsStatement : zul::Statement<zul::LID> {
  using Row = CZulODBCObjectRecord;
  static constexpr zul::SQL kSQL{"select ", Row::kColumns, " from ZULObjects where OID_LID = ?"};
};

/// The values of one object follow each other, and those of one type come in their sequence.
struct CZulODBCServerCacheValuesStatement : zul::Statement<zul::LID> {
  using Row = CZulODBCValueRecord;
  static constexpr zul::SQL kSQL{
      "select ", Row::kExactColumns,
      " from ZULValues where Record_LID = ? order by Record_DID, Column_LID, Column_DID, SequenceNumber"};
};

struct CZulODBCServerCacheRepeatsStatement : zul::Statement<zul::LID> {
  using Row = CZulODBCRepeatRecord;
  static constexpr zul::SQL kSQL{"select ", Row::kColumns, " from ZULEventRepeats where RepeatLID = ?"};
};

/// The text selects DIDs in its first column.
struct CZulODBCServerResolveLocalsStatement : zul::GeneratedStatement {
  using Row = zul::DID;
};
