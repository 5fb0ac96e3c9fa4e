#include "directory/EntityLogEntries.h"

#include "commands/entity/EntityCommands.h"
#include "commands/entity/GroupCommands.h"
#include "commands/entity/UserCommands.h"
#include "commands/login/UserLoginCommands.h"
#include "servers/CZulLogEntryRepT.h"

CZulEntityLogEntryRep::~CZulEntityLogEntryRep() = default;
CZulGroupLogEntryRep::~CZulGroupLogEntryRep() = default;
CZulUserLogEntryRep::~CZulUserLogEntryRep() = default;

namespace zul {

namespace {

template <class Handle>
Handle Named(const RecordedOID& oid) {
  return Handle(oid.MakeOID());
}

}  // namespace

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

}  // namespace zul
