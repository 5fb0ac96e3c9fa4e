/*
 * Fills the head of a type's log record with the type's identity, and finds the type again from
 * it.
 */
#include "types/TypeLogEntries.h"

#include "commands/type/TypeCommands.h"
#include "commands/value/TypeValueCommands.h"
#include "types/CZulTypeTable.h"

namespace zul {

TypeHead TypeHead::For(const CZulType& type, int32_t flag) {
  const LID lid = type.GetLocationID();
  // Op and form stay zero here.
  return {LogHead::For(lid, lid), {}, {}, flag, {lid, type.GetDataID()}};
}

CZulType TypeHead::FindType() const { return CZulTypeTable::FindByOID(type.lid, type.did); }

}  // namespace zul

CZulTypeLogEntryRep::~CZulTypeLogEntryRep() = default;
