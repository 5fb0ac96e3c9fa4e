#pragma once

#include "database/CZulODBCStatement.h"
#include "database/Records.h"

/// Who stands for a session's users on a remote server.
struct CZulODBCAliasRecord {
  zul::LID remoteLID = 0;
  zul::DID realUserDID = 0;
  zul::DID effectiveUserDID = 0;

  void Fields(auto& row) { row(remoteLID, realUserDID, effectiveUserDID); }
};

struct CZulODBCSessionInsertStatement : zul::Statement<zul::DID, zul::DID, zul::DID> {
  static constexpr zul::SQL kSQL =
      "insert into ZulSessions (SessionDID, RealUserDID, EffectiveUserDID) values (?, ?, ?)";
};

struct CZulODBCSessionFetchStatement : zul::Statement<zul::DID, zul::DID> {
  using Row = zul::DID;
  static constexpr zul::SQL kSQL =
      "select SessionDID from ZulSessions where RealUserDID = ? and EffectiveUserDID = ? order by SessionDID";
};

struct CZulODBCSessionFetchUsersStatement : zul::Statement<zul::DID> {
  using Row = CZulODBCAliasRecord;
  static constexpr zul::SQL kSQL =
      "select RemoteLID, RemoteRealDID, RemoteEffectiveDID from ZulAliases where SessionDID = ?";
};

struct CZulODBCSessionInsertAliasStatement : zul::Statement<zul::DID, zul::LID, zul::DID, zul::DID> {
  static constexpr zul::SQL kSQL =
      "insert into ZulAliases (SessionDID, RemoteLID, RemoteRealDID, RemoteEffectiveDID) values (?, ?, ?, ?)";
};

struct CZulODBCSessionUpdateAliasStatement : zul::Statement<zul::DID, zul::DID, zul::DID, zul::LID> {
  static constexpr zul::SQL kSQL =
      "update ZulAliases set RemoteRealDID = ?, RemoteEffectiveDID = ? where SessionDID = ? and RemoteLID = ?";
};

struct CZulODBCSessionRemoveAliasStatement : zul::Statement<zul::DID, zul::LID> {
  static constexpr zul::SQL kSQL = "delete from ZulAliases where SessionDID = ? and RemoteLID = ?";
};

struct CZulODBCSessionRemoveAliasesStatement : zul::Statement<zul::LID> {
  static constexpr zul::SQL kSQL = "delete from ZulAliases where RemoteLID = ?";
};
