#include "servers/CZulLogEntry.h"

#include <memory>

#include "foundation/CZulListRep.h"

template <>
const CZulClassInfo CZulListRep<CZulLogEntry>::kClassInfo = Register("CZulListRep_CZulLogEntry");
template class CZulList<CZulLogEntry>;

void CZulLogEntryRep::Write(CZulODBCConnection& /*database*/) const {}

void CZulLogEntryRep::Replay() const {}

std::string CZulLogEntryRep::FileToRemove() const { return {}; }

std::string CZulLogEntryRep::Subject() const { return {}; }

std::vector<zul::RecordKind> CZulLogEntryRep::RecordKinds() const { return {}; }

std::optional<zul::RecordFields> CZulLogEntryRep::ReadFields() const { return std::nullopt; }

CZulLogEntry::CZulLogEntry(CZulLogEntryRep* rep) : CZulMemoryBlock(rep) {}

CZulLogEntry::CZulLogEntry() : CZulLogEntry(nullptr) {}

CZulLogEntry CZulLogEntry::OfKind(const CZulClassInfo& kind, std::string_view bytes) {
  std::unique_ptr<CZulStreamable> object(kind.CreateObject());
  if (!dynamic_cast<CZulLogEntryRep*>(object.get())) return {};
  CZulLogEntry entry(static_cast<CZulLogEntryRep*>(object.release()));
  entry.CopyTo(0, bytes.data(), static_cast<uint32_t>(bytes.size()));
  return entry;
}

void CZulLogEntry::Write(CZulODBCConnection& database) const {
  if (!IsNull()) RepAs<CZulLogEntryRep>()->Write(database);
}

void CZulLogEntry::Replay() const {
  if (!IsNull()) RepAs<CZulLogEntryRep>()->Replay();
}

std::string CZulLogEntry::FileToRemove() const {
  return IsNull() ? std::string() : RepAs<CZulLogEntryRep>()->FileToRemove();
}

std::string CZulLogEntry::Subject() const { return IsNull() ? std::string() : RepAs<CZulLogEntryRep>()->Subject(); }

std::vector<zul::RecordKind> CZulLogEntry::RecordKinds() const {
  return IsNull() ? std::vector<zul::RecordKind>() : RepAs<CZulLogEntryRep>()->RecordKinds();
}

std::optional<zul::RecordFields> CZulLogEntry::ReadFields() const {
  return IsNull() ? std::nullopt : RepAs<CZulLogEntryRep>()->ReadFields();
}

bool CZulLogEntry::CanHold(const CZulRep& rep) const { return dynamic_cast<const CZulLogEntryRep*>(&rep) != nullptr; }
