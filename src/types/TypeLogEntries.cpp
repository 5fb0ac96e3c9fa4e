#include "types/TypeLogEntries.h"

#include <zul/directory/CZulUser.h>

#include "commands/type/TypeCommands.h"
#include "commands/value/TypeValueCommands.h"
#include "types/CZulTypeTable.h"

namespace zul {
namespace {

/// NoType when it is no longer known, which its server then refuses.
CZulType TypeOf(const TypeHead& head) { return CZulTypeTable::FindByOID(head.type.lid, head.type.did); }

}  // namespace

TypeHead TypeHead::For(const CZulType& type, int32_t flag) {
  const LID lid = type.GetLocationID();
  return {LogHead::For(lid, lid), {}, {}, flag, {lid, type.GetDataID()}};
}

template <>
void LoggedTypeSetName::Replay(const TypeHead& head) const {
  CZulTypeSetNameCmd(TypeOf(head), value).Send(head.destination);
}

template <>
void LoggedTypeSetACL::Replay(const TypeHead& head) const {
  CZulTypeSetACLCmd(TypeOf(head), value).Send(head.destination);
}

template <>
void LoggedTypeSetOwner::Replay(const TypeHead& head) const {
  CZulTypeSetOwnerCmd(TypeOf(head), CZulUser(value.MakeOID())).Send(head.destination);
}

template <>
void LoggedTypeSetLocal::Replay(const TypeHead& head) const {
  CZulTypeSetLocalCmd(TypeOf(head), head.flag != 0).Send(head.destination);
}

template <>
void LoggedTypeSetParent::Replay(const TypeHead& head) const {
  const CZulType parent = value.did == 0 ? CZulType::NoType : CZulTypeTable::FindByOID(value.lid, value.did);
  CZulTypeSetParentCmd(TypeOf(head), parent).Send(head.destination);
}

template <>
void LoggedTypeSetValues::Replay(const TypeHead& head) const {
  CZulTypeSetValuesCmd(TypeOf(head), value).Send(head.destination);
}

template <>
void LoggedTypeAddValue::Replay(const TypeHead& head) const {
  CZulTypeAddValueCmd(TypeOf(head), value).Send(head.destination);
}

template <>
void LoggedTypeRemoveValue::Replay(const TypeHead& head) const {
  CZulTypeRemoveValueCmd(TypeOf(head), value).Send(head.destination);
}

template <>
void LoggedTypeDelete::Replay(const TypeHead& head) const {
  CZulTypeDeleteCmd(TypeOf(head)).Send(head.destination);
}

template <>
void LoggedTypeInsert::Replay(const TypeHead& head) const {
  CZulTypeInsertCmd(value, value.GetLastModified(/*fetch=*/false)).Send(head.destination);
}

template <>
void LoggedTypeReplace::Replay(const TypeHead& head) const {
  CZulTypeReplaceCmd(value).Send(head.destination);
}

}  // namespace zul

CZulTypeLogEntryRep::~CZulTypeLogEntryRep() = default;
