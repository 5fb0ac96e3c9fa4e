#pragma once

#include "database/CZulODBCStatement.h"
#include "database/Records.h"

namespace zul {

/// Sets the named columns and the time of one user or group. Its parameters: their values, the time, the LID, the DID.
template <class... Value>
struct EntityUpdate : Statement<Value..., CZulDateTime, LID, DID> {
  static constexpr SQL Set(std::string_view assignments) {
    return {"update ZULEntities set ", assignments, ", xTimestamp = ? where OID_LID = ? and OID_DID = ?"};
  }
};

/// The salted hash; empty while the user has no password.
using PasswordHash = Text<80, std::string>;

}  // namespace zul

/// A row of a link table: a group and its member, or a user and its proxy.
struct CZulODBCMembershipRecord {
  zul::StoredKey first{};
  zul::StoredKey second{};

  void Fields(auto& row) { row(first, second); }
};

// Users and groups alike.

struct CZulODBCEntitySetNameStatement : zul::EntityUpdate<zul::EntityName> {
  static constexpr zul::SQL kSQL = Set("Name = ?");
};

struct CZulODBCEntitySetRightsStatement : zul::EntityUpdate<int32_t> {
  static constexpr zul::SQL kSQL = Set("Rights = ?");
};

struct CZulODBCEntitySetContactStatement : zul::EntityUpdate<zul::DID> {
  static constexpr zul::SQL kSQL = Set("Contact_DID = ?");
};

struct CZulODBCEntitySetTimestampStatement : zul::EntityUpdate<> {
  static constexpr zul::SQL kSQL = "update ZULEntities set xTimestamp = ? where OID_LID = ? and OID_DID = ?";
};

struct CZulODBCEntityVerifyStatement : zul::Statement<zul::LID, zul::DID> {
  struct Row {
    CZulDateTime timestamp = CZulDateTime::NoDate;
    zul::Scope scope = zul::Scope::NoScope;

    void Fields(auto& row) { row(timestamp, scope); }
  };
  static constexpr zul::SQL kSQL = "select xTimestamp, OID_Type from ZULEntities where OID_LID = ? and OID_DID = ?";
};

struct CZulODBCEntityDeleteLocalStatement : zul::Statement<zul::LID, zul::DID> {
  static constexpr zul::SQL kSQL = "delete from ZULEntities where OID_LID = ? and OID_DID = ?";
};
using CZulODBCUserDeleteStatement = CZulODBCEntityDeleteLocalStatement;
using CZulODBCGroupDeleteStatement = CZulODBCEntityDeleteLocalStatement;

struct CZulODBCEntityDeleteAllStatement : zul::Statement<zul::LID, zul::Scope> {
  static constexpr zul::SQL kSQL = "delete from ZULEntities where OID_LID = ? and OID_Type = ?";
};

// Users.

struct CZulODBCUserInsertStatement : zul::Statement<CZulODBCUserRecord> {
  static constexpr zul::SQL kSQL{"insert into ZULEntities (", CZulODBCUserRecord::kColumns, ") values ($parameters)"};
};

/// All but the password.
struct CZulODBCUserReplaceStatement
    : zul::EntityUpdate<zul::EntityName, int32_t, zul::DID, zul::EncodedACL, zul::StoredKey, bool> {
  static constexpr zul::SQL kSQL =
      Set("Name = ?, Rights = ?, Contact_DID = ?, DefaultACL = ?, DefaultServer_LID = ?, DefaultServer_DID = ?, "
          "RemoteLoginAllowed = ?");
};

struct CZulODBCUserFetchStatement : zul::Statement<zul::LID, zul::DID> {
  using Row = CZulODBCUserRecord;
  static constexpr zul::SQL kSQL{"select ", Row::kColumns, " from ZULEntities where OID_LID = ? and OID_DID = ?"};
};

struct CZulODBCUserSetPasswordStatement : zul::EntityUpdate<zul::PasswordHash> {
  static constexpr zul::SQL kSQL = Set("Password = ?");
};

/// A salted hash cannot be compared by the database, so this hands it to the caller.
struct CZulODBCUserCheckPasswordStatement : zul::Statement<zul::LID, zul::DID> {
  using Row = zul::PasswordHash;
  static constexpr zul::SQL kSQL = "select Password from ZULEntities where OID_LID = ? and OID_DID = ?";
};

struct CZulODBCUserSetDefaultRemoteServerStatement : zul::EntityUpdate<zul::StoredKey> {
  static constexpr zul::SQL kSQL = Set("DefaultServer_LID = ?, DefaultServer_DID = ?");
};

struct CZulODBCUserSetRemoteLoginAllowedStatement : zul::EntityUpdate<bool> {
  static constexpr zul::SQL kSQL = Set("RemoteLoginAllowed = ?");
};

struct CZulODBCUserSetDefaultACLStatement : zul::EntityUpdate<zul::EncodedACL> {
  static constexpr zul::SQL kSQL = Set("DefaultACL = ?");
};

struct CZulODBCUserCountLocalUsersStatement : zul::Statement<zul::LID> {
  using Row = uint32_t;
  static constexpr zul::SQL kSQL = "select count(*) from ZULEntities where OID_LID = ? and OID_Type = 9";
};

// Groups.

struct CZulODBCGroupInsertStatement : zul::Statement<CZulODBCEntityRecord> {
  static constexpr zul::SQL kSQL{"insert into ZULEntities (", CZulODBCEntityRecord::kColumns, ") values ($parameters)"};
};

struct CZulODBCGroupFetchStatement : zul::Statement<zul::LID, zul::DID> {
  using Row = CZulODBCEntityRecord;
  static constexpr zul::SQL kSQL{"select ", Row::kColumns, " from ZULEntities where OID_LID = ? and OID_DID = ?"};
};

// Memberships.

struct CZulODBCGroupAddUserStatement : zul::Statement<CZulODBCMembershipRecord> {
  static constexpr zul::SQL kSQL =
      "insert into ZULGrpXUser (Group_LID, Group_DID, User_LID, User_DID) values ($parameters)";
};

struct CZulODBCGroupRemoveUserStatement : zul::Statement<CZulODBCMembershipRecord> {
  static constexpr zul::SQL kSQL =
      "delete from ZULGrpXUser where Group_LID = ? and Group_DID = ? and User_LID = ? and User_DID = ?";
};

struct CZulODBCGroupGetUsersStatement : zul::Statement<zul::LID, zul::DID> {
  using Row = zul::StoredKey;
  static constexpr zul::SQL kSQL =
      "select User_LID, User_DID from ZULGrpXUser where Group_LID = ? and Group_DID = ? order by User_DID";
};

struct CZulODBCUserGetGroupsStatement : zul::Statement<zul::LID, zul::DID> {
  using Row = zul::StoredKey;
  static constexpr zul::SQL kSQL =
      "select Group_LID, Group_DID from ZULGrpXUser where User_LID = ? and User_DID = ? order by Group_DID";
};

struct CZulODBCMembershipLoadAllStatement : zul::Statement<> {
  using Row = CZulODBCMembershipRecord;
  static constexpr zul::SQL kSQL =
      "select Group_LID, Group_DID, User_LID, User_DID from ZULGrpXUser order by 1, 2, 3, 4";
};

struct CZulODBCGroupRemoveUsersStatement : zul::Statement<zul::LID, zul::DID> {
  static constexpr zul::SQL kSQL = "delete from ZULGrpXUser where Group_LID = ? and Group_DID = ?";
};

struct CZulODBCUserRemoveFromGroupsStatement : zul::Statement<zul::LID, zul::DID> {
  static constexpr zul::SQL kSQL = "delete from ZULGrpXUser where User_LID = ? and User_DID = ?";
};

struct CZulODBCGroupRemoveServerUsersStatement : zul::Statement<zul::LID, zul::LID> {
  static constexpr zul::SQL kSQL = "delete from ZULGrpXUser where Group_LID = ? or User_LID = ?";
};

// Proxies.

struct CZulODBCUserAddProxyStatement : zul::Statement<CZulODBCMembershipRecord> {
  static constexpr zul::SQL kSQL =
      "insert into ZULUserXProxy (User_LID, User_DID, Proxy_LID, Proxy_DID) values ($parameters)";
};

struct CZulODBCUserRemoveProxyStatement : zul::Statement<CZulODBCMembershipRecord> {
  static constexpr zul::SQL kSQL =
      "delete from ZULUserXProxy where User_LID = ? and User_DID = ? and Proxy_LID = ? and Proxy_DID = ?";
};

struct CZulODBCUserGetProxiesStatement : zul::Statement<zul::LID, zul::DID> {
  using Row = zul::StoredKey;
  static constexpr zul::SQL kSQL = "select Proxy_LID, Proxy_DID from ZULUserXProxy where User_LID = ? and User_DID = ?";
};

struct CZulODBCProxyLoadAllStatement : zul::Statement<> {
  using Row = CZulODBCMembershipRecord;
  static constexpr zul::SQL kSQL = "select User_LID, User_DID, Proxy_LID, Proxy_DID from ZULUserXProxy";
};

/// A user in both roles.
struct CZulODBCUserRemoveProxiesStatement : zul::Statement<CZulODBCMembershipRecord> {
  static constexpr zul::SQL kSQL =
      "delete from ZULUserXProxy where (User_LID = ? and User_DID = ?) or (Proxy_LID = ? and Proxy_DID = ?)";
};

struct CZulODBCUserRemoveUserProxiesStatement : zul::Statement<zul::LID, zul::DID> {
  static constexpr zul::SQL kSQL = "delete from ZULUserXProxy where User_LID = ? and User_DID = ?";
};

struct CZulODBCUserRemoveServerProxiesStatement : zul::Statement<zul::LID, zul::LID> {
  static constexpr zul::SQL kSQL = "delete from ZULUserXProxy where Proxy_LID = ? or User_LID = ?";
};
