#include "servers/CZulLogEntry.h"

#include "foundation/CZulListRep.h"

template <>
const CZulClassInfo CZulListRep<CZulLogEntry>::kClassInfo = Register("CZulListRep_CZulLogEntry");
template class CZulList<CZulLogEntry>;

CZulLogEntryRep::CZulLogEntryRep() = default;

CZulLogEntryRep::CZulLogEntryRep(std::string_view bytes) : CZulRepT(bytes) {}

void CZulLogEntryRep::Write(CZulODBCConnection& /*database*/) {}

void CZulLogEntryRep::Replay() {}

std::string CZulLogEntryRep::FileToRemove() { return {}; }

CZulLogEntry::CZulLogEntry(CZulLogEntryRep* rep) : CZulMemoryBlock(rep) {}

CZulLogEntry::CZulLogEntry() : CZulLogEntry(nullptr) {}

void CZulLogEntry::Write(CZulODBCConnection& database) const {
  if (!IsNull()) RepAs<CZulLogEntryRep>()->Write(database);
}

void CZulLogEntry::Replay() const {
  if (!IsNull()) RepAs<CZulLogEntryRep>()->Replay();
}

std::string CZulLogEntry::FileToRemove() const {
  return IsNull() ? std::string() : RepAs<CZulLogEntryRep>()->FileToRemove();
}

bool CZulLogEntry::CanHold(const CZulRep& rep) const { return dynamic_cast<const CZulLogEntryRep*>(&rep) != nullptr; }
