#pragma once

#include <cstdint>
#include <type_traits>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulGroup.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulString.h>

#include "servers/CZulLogEntry.h"
#include "servers/CZulLogEntryRepT.h"
#include "servers/LogHead.h"

// The records that go with the changes to users and groups. Each names its command, and replaying one sends that
// command again.

class CZulEntitySetNameCmdRep;
class CZulEntitySetRightsCmdRep;
class CZulEntitySetContactCmdRep;
class CZulUserSetDefaultACLCmdRep;
class CZulUserSetDefaultRemoteServerCmdRep;
class CZulUserSetRemoteLoginAllowedCmdRep;
class CZulGroupInsertCmdRep;
class CZulGroupDeleteCmdRep;
template <bool kAdd>
class CZulGroupMemberCmdRepT;
class CZulUserInsertCmdRep;
class CZulUserPrepareForDeleteCmdRep;
class CZulUserDeleteCmdRep;
template <bool kAdd>
class CZulUserProxyCmdRepT;

namespace zul {

enum class EntityOp : int32_t { SetName = 0, SetRights = 1, SetContact = 2 };
enum class GroupOp : int32_t { AddUser = 3, RemoveUser = 4, Delete = 5, Insert = 6 };
enum class UserOp : int32_t {
  SetDefaultACL = 0,
  SetDefaultRemoteServer = 1,
  SetRemoteLoginAllowed = 2,
  AddProxy = 3,
  RemoveProxy = 4,
  PrepareForDelete = 5,
  Delete = 6,
  Insert = 7,
};

template <class Op>
struct EntityHead : LogHead {
  RecordedOID entity;
  Op op{};

  void Fields(auto& wire) { wire(entity, op); }
};

/// The record of the user or group command `Command`: replaying it sends the command again
/// (commands/entity/CZulEntityCmdRep.h).
template <class Command>
struct LoggedEntityChange;

using LoggedAddUser = LoggedEntityChange<CZulGroupMemberCmdRepT<true>>;
using LoggedRemoveUser = LoggedEntityChange<CZulGroupMemberCmdRepT<false>>;
using LoggedGroupDelete = LoggedEntityChange<CZulGroupDeleteCmdRep>;
using LoggedGroupInsert = LoggedEntityChange<CZulGroupInsertCmdRep>;

using LoggedAddProxy = LoggedEntityChange<CZulUserProxyCmdRepT<true>>;
using LoggedRemoveProxy = LoggedEntityChange<CZulUserProxyCmdRepT<false>>;
using LoggedPrepareForDelete = LoggedEntityChange<CZulUserPrepareForDeleteCmdRep>;
using LoggedUserDelete = LoggedEntityChange<CZulUserDeleteCmdRep>;
using LoggedUserInsert = LoggedEntityChange<CZulUserInsertCmdRep>;

}  // namespace zul

/// The changes of names, rights and contacts, of users and groups alike.
class CZulEntityLogEntryRep final
    : public CZulLogEntryRepT<
          CZulEntityLogEntryRep, zul::EntityHead<zul::EntityOp>, zul::LoggedEntityChange<CZulEntitySetNameCmdRep>,
          zul::LoggedEntityChange<CZulEntitySetRightsCmdRep>, zul::LoggedEntityChange<CZulEntitySetContactCmdRep>> {
 public:
  static constexpr const char* kClassName = "CZulEntityLogEntryRep";
  ~CZulEntityLogEntryRep() override;
};

class CZulGroupLogEntryRep final
    : public CZulLogEntryRepT<CZulGroupLogEntryRep, zul::EntityHead<zul::GroupOp>, zul::LoggedAddUser,
                              zul::LoggedRemoveUser, zul::LoggedGroupDelete, zul::LoggedGroupInsert> {
 public:
  static constexpr const char* kClassName = "CZulGroupLogEntryRep";
  ~CZulGroupLogEntryRep() override;
};

class CZulUserLogEntryRep final
    : public CZulLogEntryRepT<
          CZulUserLogEntryRep, zul::EntityHead<zul::UserOp>, zul::LoggedEntityChange<CZulUserSetDefaultACLCmdRep>,
          zul::LoggedEntityChange<CZulUserSetDefaultRemoteServerCmdRep>,
          zul::LoggedEntityChange<CZulUserSetRemoteLoginAllowedCmdRep>, zul::LoggedAddProxy, zul::LoggedRemoveProxy,
          zul::LoggedPrepareForDelete, zul::LoggedUserDelete, zul::LoggedUserInsert> {
 public:
  static constexpr const char* kClassName = "CZulUserLogEntryRep";
  ~CZulUserLogEntryRep() override;
};

namespace zul {

template <class Op>
struct EntityLogKind;
template <>
struct EntityLogKind<EntityOp> {
  using Type = CZulEntityLogEntryRep;
};
template <>
struct EntityLogKind<GroupOp> {
  using Type = CZulGroupLogEntryRep;
};
template <>
struct EntityLogKind<UserOp> {
  using Type = CZulUserLogEntryRep;
};

/// The entry for a change to `entity` that the calling thread sends to its server.
template <class Record>
CZulLogEntry EntityLogEntry(const RecordedOID& entity, const Record& record) {
  using Head = typename Record::Head;
  Head head;
  static_cast<LogHead&>(head) = LogHead::For(entity.lid, entity.lid);
  head.entity = entity;
  return EntityLogKind<std::remove_const_t<decltype(Record::kOp)>>::Type::Logged(head, record);
}

}  // namespace zul
