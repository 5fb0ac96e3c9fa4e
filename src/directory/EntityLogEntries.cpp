#include "directory/EntityLogEntries.h"

#include <type_traits>

#include "commands/entity/EntityCommands.h"
#include "commands/entity/GroupCommands.h"
#include "commands/entity/UserCommands.h"
#include "commands/login/UserLoginCommands.h"
#include "servers/CZulLogEntryRepT.h"

namespace zul {

/// The changes of names, rights and contacts, of users and groups alike.
class CZulEntityLogEntryRep final : public CZulLogEntryRepT<CZulEntityLogEntryRep, EntityHead<EntityOp>, LoggedSetName,
                                                            LoggedSetRights, LoggedSetContact> {
 public:
  static constexpr const char* kClassName = "CZulEntityLogEntryRep";
  ~CZulEntityLogEntryRep() override;
};

class CZulGroupLogEntryRep final : public CZulLogEntryRepT<CZulGroupLogEntryRep, EntityHead<GroupOp>, LoggedAddUser,
                                                           LoggedRemoveUser, LoggedGroupDelete, LoggedGroupInsert> {
 public:
  static constexpr const char* kClassName = "CZulGroupLogEntryRep";
  ~CZulGroupLogEntryRep() override;
};

class CZulUserLogEntryRep final
    : public CZulLogEntryRepT<CZulUserLogEntryRep, EntityHead<UserOp>, LoggedSetDefaultACL,
                              LoggedSetDefaultRemoteServer, LoggedSetRemoteLoginAllowed, LoggedAddProxy,
                              LoggedRemoveProxy, LoggedPrepareForDelete, LoggedUserDelete, LoggedUserInsert> {
 public:
  static constexpr const char* kClassName = "CZulUserLogEntryRep";
  ~CZulUserLogEntryRep() override;
};

CZulEntityLogEntryRep::~CZulEntityLogEntryRep() = default;
CZulGroupLogEntryRep::~CZulGroupLogEntryRep() = default;
CZulUserLogEntryRep::~CZulUserLogEntryRep() = default;

namespace {

template <class Op>
struct KindOf;
template <>
struct KindOf<EntityOp> {
  using Type = CZulEntityLogEntryRep;
};
template <>
struct KindOf<GroupOp> {
  using Type = CZulGroupLogEntryRep;
};
template <>
struct KindOf<UserOp> {
  using Type = CZulUserLogEntryRep;
};

template <class Handle>
Handle Named(const RecordedOID& oid) {
  return Handle(oid.MakeOID());
}

}  // namespace

template <class Record>
CZulLogEntry EntityLogEntry(const RecordedOID& entity, const Record& record) {
  using Head = typename Record::Head;
  Head head;
  static_cast<LogHead&>(head) = LogHead::For(entity.lid, entity.lid);
  head.entity = entity;
  return KindOf<std::remove_const_t<decltype(Record::kOp)>>::Type::Logged(head, record);
}

template <>
void LoggedSetName::Replay(const Head& head) const {
  CZulEntitySetNameCmd(Named<CZulEntity>(head.entity), value).Send(head.destination);
}

template <>
void LoggedSetRights::Replay(const Head& head) const {
  CZulEntitySetRightsCmd(Named<CZulEntity>(head.entity), value).Send(head.destination);
}

template <>
void LoggedSetContact::Replay(const Head& head) const {
  CZulEntitySetContactCmd(Named<CZulEntity>(head.entity), value).Send(head.destination);
}

template <>
void LoggedAddUser::Replay(const Head& head) const {
  CZulGroupAddUserCmd(Named<CZulGroup>(head.entity), Named<CZulUser>(value)).Send(head.destination);
}

template <>
void LoggedRemoveUser::Replay(const Head& head) const {
  CZulGroupRemoveUserCmd(Named<CZulGroup>(head.entity), Named<CZulUser>(value)).Send(head.destination);
}

template <>
void LoggedGroupDelete::Replay(const Head& head) const {
  CZulGroupDeleteCmd(Named<CZulGroup>(head.entity)).Send(head.destination);
}

template <>
void LoggedGroupInsert::Replay(const Head& head) const {
  CZulGroupInsertCmd(value).Send(head.destination);
}

template <>
void LoggedSetDefaultACL::Replay(const Head& head) const {
  CZulUserSetDefaultACLCmd(Named<CZulUser>(head.entity), value).Send(head.destination);
}

/// The record names the server's record; the command, the server's own LID.
template <>
void LoggedSetDefaultRemoteServer::Replay(const Head& head) const {
  const CZulServer server =
      value.lid == 0 ? CZulServer::NoServer : CZulServer::FindServer(value.lid, value.did, /*throwIfMissing=*/false);
  const LID lid = server.IsNull() ? 0 : server.GetServerLID();
  CZulUserSetDefaultRemoteServerCmd(Named<CZulUser>(head.entity), lid).Send(head.destination);
}

template <>
void LoggedSetRemoteLoginAllowed::Replay(const Head& head) const {
  CZulUserSetRemoteLoginAllowedCmd(Named<CZulUser>(head.entity), value).Send(head.destination);
}

template <>
void LoggedAddProxy::Replay(const Head& head) const {
  CZulUserAddProxyCmd(Named<CZulUser>(head.entity), Named<CZulUser>(value)).Send(head.destination);
}

template <>
void LoggedRemoveProxy::Replay(const Head& head) const {
  CZulUserRemoveProxyCmd(Named<CZulUser>(head.entity), Named<CZulUser>(value)).Send(head.destination);
}

template <>
void LoggedPrepareForDelete::Replay(const Head& head) const {
  CZulUserPrepareForDeleteCmd(Named<CZulUser>(head.entity), value).Send(head.destination);
}

template <>
void LoggedUserDelete::Replay(const Head& head) const {
  CZulUserDeleteCmd(Named<CZulUser>(head.entity)).Send(head.destination);
}

template <>
void LoggedUserInsert::Replay(const Head& head) const {
  CZulUserInsertCmd(value).Send(head.destination);
}

template CZulLogEntry EntityLogEntry(const RecordedOID&, const LoggedSetName&);
template CZulLogEntry EntityLogEntry(const RecordedOID&, const LoggedSetRights&);
template CZulLogEntry EntityLogEntry(const RecordedOID&, const LoggedSetContact&);
template CZulLogEntry EntityLogEntry(const RecordedOID&, const LoggedAddUser&);
template CZulLogEntry EntityLogEntry(const RecordedOID&, const LoggedRemoveUser&);
template CZulLogEntry EntityLogEntry(const RecordedOID&, const LoggedGroupDelete&);
template CZulLogEntry EntityLogEntry(const RecordedOID&, const LoggedGroupInsert&);
template CZulLogEntry EntityLogEntry(const RecordedOID&, const LoggedSetDefaultACL&);
template CZulLogEntry EntityLogEntry(const RecordedOID&, const LoggedSetDefaultRemoteServer&);
template CZulLogEntry EntityLogEntry(const RecordedOID&, const LoggedSetRemoteLoginAllowed&);
template CZulLogEntry EntityLogEntry(const RecordedOID&, const LoggedAddProxy&);
template CZulLogEntry EntityLogEntry(const RecordedOID&, const LoggedRemoveProxy&);
template CZulLogEntry EntityLogEntry(const RecordedOID&, const LoggedPrepareForDelete&);
template CZulLogEntry EntityLogEntry(const RecordedOID&, const LoggedUserDelete&);
template CZulLogEntry EntityLogEntry(const RecordedOID&, const LoggedUserInsert&);

}  // namespace zul
