#pragma once

#include <cstdint>
#include <type_traits>
#include <variant>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulGroup.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulString.h>

#include "servers/CZulLogEntry.h"
#include "servers/LogHead.h"

// The records that go with the changes to users and groups. Replaying one sends its command again.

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

/// The operation `kOperation` with its value, if it has one. Each kind of record specialises Replay.
template <auto kOperation, class Value = std::monostate>
struct EntityRecord {
  using Head = EntityHead<decltype(kOperation)>;
  static constexpr auto kOp = kOperation;

  Value value{};

  void Fields([[maybe_unused]] auto& wire) {
    if constexpr (!std::is_empty_v<Value>) wire(value);
  }
  void Replay(const Head& head) const;
};

using LoggedSetName = EntityRecord<EntityOp::SetName, CZulString>;
using LoggedSetRights = EntityRecord<EntityOp::SetRights, int32_t>;
using LoggedSetContact = EntityRecord<EntityOp::SetContact, DID>;

using LoggedAddUser = EntityRecord<GroupOp::AddUser, RecordedOID>;
using LoggedRemoveUser = EntityRecord<GroupOp::RemoveUser, RecordedOID>;
using LoggedGroupDelete = EntityRecord<GroupOp::Delete>;
using LoggedGroupInsert = EntityRecord<GroupOp::Insert, CZulGroup>;

using LoggedSetDefaultACL = EntityRecord<UserOp::SetDefaultACL, CZulACL>;
using LoggedSetDefaultRemoteServer = EntityRecord<UserOp::SetDefaultRemoteServer, OIDKey>;
using LoggedSetRemoteLoginAllowed = EntityRecord<UserOp::SetRemoteLoginAllowed, bool>;
using LoggedAddProxy = EntityRecord<UserOp::AddProxy, RecordedOID>;
using LoggedRemoveProxy = EntityRecord<UserOp::RemoveProxy, RecordedOID>;
using LoggedPrepareForDelete = EntityRecord<UserOp::PrepareForDelete, DID>;
using LoggedUserDelete = EntityRecord<UserOp::Delete>;
using LoggedUserInsert = EntityRecord<UserOp::Insert, CZulUser>;

/// The entry for a change to `entity` that the calling thread sends to its server.
template <class Record>
CZulLogEntry EntityLogEntry(const RecordedOID& entity, const Record& record);

}  // namespace zul
