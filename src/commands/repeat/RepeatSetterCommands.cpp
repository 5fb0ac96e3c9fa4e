#include "commands/repeat/RepeatSetterCommands.h"

#include <zul/calendar/CZulEventRepeatPattern.h>
#include <zul/calendar/CZulEventRepeatSpec.h>
#include <zul/calendar/CZulIntervalEventRepeatSpec.h>
#include <zul/calendar/CZulListEventRepeatSpec.h>
#include <zul/calendar/CZulSimpleEventRepeatSpec.h>
#include <zul/foundation/CZulLock.h>
#include <zul/servers/CZulServer.h>

#include "calendar/EventRepeatSpecRep.h"
#include "calendar/RepeatText.h"
#include "commands/repeat/RepeatRows.h"
#include "database/CZulODBCConnection.h"
#include "database/statements/EventRepeatStatements.h"
#include "types/ValueRows.h"

using namespace zul;

namespace {

template <class DataRep>
DataRep& Kind(CZulEventRepeatSpecRep& data) {
  auto* kind = dynamic_cast<DataRep*>(&data);
  if (!kind) throw CZulException(Error::WrongDataType);
  return *kind;
}

/// Now, or a second after `version` when the clock has not passed it yet: every change makes a version of its own,
/// since the stored time stamps count seconds and a change is checked against them.
CZulDateTime StampAfter(const CZulDateTime& version) {
  CZulDateTime now;
  if (version == CZulDateTime::NoDate || version < now) return now;
  now = version;
  now.Add(0, 0, 0, 0, 0, 0, 1);
  return now;
}

/// The local copy's time stamp, when its data is held here; NoDate when there is nothing to follow.
CZulDateTime HeldStamp(const CZulOID& spec) {
  const CZulEventRepeatOIDRepAccessor held(spec, /*fetch=*/false);
  if (!held.GetDataRep()) return CZulDateTime::NoDate;
  return spec.GetLastModified(/*fetch=*/false);
}

template <class Statement, class... Value>
void Update(CZulODBCConnection& database, const RepeatHead& head, const RepeatTimes& times, const Value&... value) {
  const size_t changed =
      database.Borrow<Statement>().Execute(times.timeStamp, value..., head.Key(), times.lastModified).RowCount();
  if (changed == 0) throw CZulException(Error::Conflict);
}

}  // namespace

// What the nine share.

CZulEventRepeatChangeCmdRep::CZulEventRepeatChangeCmdRep(const CZulOID& spec, const CZulDateTime& timeStamp,
                                                         const CZulLogEntry& entry)
    : m_LID(spec.GetLocationID()),
      m_DID(spec.GetDataID()),
      m_LastModified(spec.GetLastModified(/*fetch=*/true)),
      m_Timestamp(timeStamp),
      m_Entry(entry) {}

CZulEventRepeatChangeCmdRep::CZulEventRepeatChangeCmdRep(LID lid, DID did, const CZulDateTime& lastModified,
                                                         const CZulDateTime& timeStamp)
    : m_LID(lid), m_DID(did), m_LastModified(lastModified), m_Timestamp(timeStamp) {
  SetRequirements(/*login=*/true, /*logging=*/false);
}

CZulOID CZulEventRepeatChangeCmdRep::Spec() const { return CZulOID::MakeOID(m_LID, m_DID, Scope::EventRepeat); }

CZulLogEntry CZulEventRepeatChangeCmdRep::MakeLogEntry() const { return m_Entry; }

// Where the change ends, the specification stays write-locked from the check until its copy has changed, so that two
// changes of one version cannot both pass. A change made through our copy of another server's specification keeps the
// copy's stamp, which names the owner's version that it was made on: its logged record is checked against that
// version when it is replayed, so that it meets a change that the owner made meanwhile as a conflict.
bool CZulEventRepeatChangeCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  if (!direct) return true;
  if (m_DID == 0) throw CZulException(Error::InvalidObject);
  if (IsFromPeer() && !IsLocal(m_LID)) throw CZulException(Error::InvalidObject);
  m_Held.Rebind(Spec());
  SetLock(new CZulWriteLock(m_Held));
  Check(*CZulEventRepeatOIDRepWriteAccessor(m_Held));
  if (m_Held.GetLastModified(/*fetch=*/true) != m_LastModified) throw CZulException(Error::Conflict);
  if (m_Timestamp == CZulDateTime::NoDate) m_Timestamp = IsLocal(m_LID) ? StampAfter(m_LastModified) : m_LastModified;
  return true;
}

void CZulEventRepeatChangeCmdRep::Check(CZulEventRepeatSpecRep& /*data*/) const {}

bool CZulEventRepeatChangeCmdRep::QueueRequest() {
  CZulServer::FindServer(m_LID).CacheCommand(Queued(GetDestinationLID()));
  return true;
}

void CZulEventRepeatChangeCmdRep::Execute(CZulODBCConnection& database) { Queued(GetDestinationLID()).Write(database); }

bool CZulEventRepeatChangeCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  struct Release {
    CZulEventRepeatChangeCmdRep& command;
    ~Release() {
      command.Unlock();
      command.m_Held.Rebind(CZulOID());
    }
  } const release{*this};
  if (!done) return false;
  if (direct) {
    const CZulOID spec = Spec();
    Apply(*CZulEventRepeatOIDRepWriteAccessor(spec));
    spec.SetLastModified(m_Timestamp);
  } else if (firstHop && Recurses()) {
    const CZulDateTime held = HeldStamp(Spec());
    if (held != CZulDateTime::NoDate) Refresh(held);
  }
  return true;
}

// Base event.

CZulEventRepeatSetBaseEventCmdRep::CZulEventRepeatSetBaseEventCmdRep(const CZulEventRepeatSpec& spec,
                                                                     const CZulOID& event,
                                                                     const CZulDateTime& timeStamp,
                                                                     const CZulLogEntry& entry)
    : CZulEventRepeatSetCmdRepT(spec, RecordedOID::Of(event), timeStamp, entry) {}

CZulOID CZulEventRepeatSetBaseEventCmdRep::Event() const { return BaseEventOf({m_Value.lid, m_Value.did}); }

void CZulEventRepeatSetBaseEventCmdRep::Apply(CZulEventRepeatSpecRep& data) const {
  data.m_BaseEvent = CZulEvent(Event());
}

RecordedOID CZulEventRepeatSetBaseEventCmdRep::QueuedValue() const { return RecordedOID::Of(Event()); }

// None, for no base event, is stored as zeros.
void CZulEventRepeatSetBaseEventCmdRep::WriteRow(CZulODBCConnection& database, const RepeatHead& head,
                                                 const RepeatTimes& times, const RecordedOID& value) {
  Update<CZulODBCEventRepeatSetBaseEventStatement>(database, head, times, StoredKey{value.lid, value.did});
}

// Patterns.

CZulEventRepeatSetPatternsCmdRep::CZulEventRepeatSetPatternsCmdRep() = default;

CZulEventRepeatSetPatternsCmdRep::~CZulEventRepeatSetPatternsCmdRep() = default;

void CZulEventRepeatSetPatternsCmdRep::Check(CZulEventRepeatSpecRep& /*data*/) const { CheckStoredPatterns(m_Value); }

void CZulEventRepeatSetPatternsCmdRep::Apply(CZulEventRepeatSpecRep& data) const { data.m_Patterns = m_Value; }

// Description.

void CZulEventRepeatSetDescriptionCmdRep::Apply(CZulEventRepeatSpecRep& data) const {
  data.m_Description = StoredDescription(m_Value);
}

void CZulEventRepeatSetDescriptionCmdRep::WriteRow(CZulODBCConnection& database, const RepeatHead& head,
                                                   const RepeatTimes& times, const CZulString& value) {
  Update<CZulODBCEventRepeatSetDescriptionStatement>(database, head, times, RepeatDescription(value));
}

void CZulEventRepeatSetPatternsCmdRep::WriteRow(CZulODBCConnection& database, const RepeatHead& head,
                                                const RepeatTimes& times,
                                                const CZulList<CZulEventRepeatPattern>& value) {
  Update<CZulODBCEventRepeatSetPatternsStatement>(database, head, times, static_cast<uint8_t>(value.size()),
                                                  PatternText(EncodePatternText(value)));
}

// Period.

void CZulEventRepeatSetPeriodCmdRep::Apply(CZulEventRepeatSpecRep& data) const {
  data.m_Period = static_cast<CZulEventRepeatSpec::PERIOD>(m_Value);
}

void CZulEventRepeatSetPeriodCmdRep::WriteRow(CZulODBCConnection& database, const RepeatHead& head,
                                              const RepeatTimes& times, const int32_t& value) {
  Update<CZulODBCEventRepeatSetPeriodStatement>(database, head, times, static_cast<uint8_t>(value));
}

// End date.

void CZulIntervalEventRepeatSetEndDateCmdRep::Check(CZulEventRepeatSpecRep& data) const {
  Kind<CZulIntervalEventRepeatSpecRep>(data);
  RequireStorableDate(m_Value);
}

// As in the row, the end date takes the place of the count.
void CZulIntervalEventRepeatSetEndDateCmdRep::Apply(CZulEventRepeatSpecRep& data) const {
  auto& interval = Kind<CZulIntervalEventRepeatSpecRep>(data);
  interval.m_EndDate = m_Value;
  interval.m_EventCount = 0;
}

void CZulIntervalEventRepeatSetEndDateCmdRep::WriteRow(CZulODBCConnection& database, const RepeatHead& head,
                                                       const RepeatTimes& times, const CZulDateTime& value) {
  Update<CZulODBCIntervalEventRepeatSetEndDateStatement>(database, head, times, value);
}

// Event count.

void CZulIntervalEventRepeatSetEventCountCmdRep::Check(CZulEventRepeatSpecRep& data) const {
  Kind<CZulIntervalEventRepeatSpecRep>(data);
}

// As in the row, the count takes the place of the end date.
void CZulIntervalEventRepeatSetEventCountCmdRep::Apply(CZulEventRepeatSpecRep& data) const {
  auto& interval = Kind<CZulIntervalEventRepeatSpecRep>(data);
  interval.m_EventCount = m_Value;
  interval.m_EndDate = CZulDateTime::NoDate;
}

void CZulIntervalEventRepeatSetEventCountCmdRep::WriteRow(CZulODBCConnection& database, const RepeatHead& head,
                                                          const RepeatTimes& times, const int32_t& value) {
  Update<CZulODBCIntervalEventRepeatSetEventCountStatement>(database, head, times, value);
}

// Interval.

void CZulIntervalEventRepeatSetIntervalCmdRep::Check(CZulEventRepeatSpecRep& data) const {
  Kind<CZulIntervalEventRepeatSpecRep>(data);
}

void CZulIntervalEventRepeatSetIntervalCmdRep::Apply(CZulEventRepeatSpecRep& data) const {
  Kind<CZulIntervalEventRepeatSpecRep>(data).m_Interval = m_Value;
}

void CZulIntervalEventRepeatSetIntervalCmdRep::WriteRow(CZulODBCConnection& database, const RepeatHead& head,
                                                        const RepeatTimes& times, const int32_t& value) {
  Update<CZulODBCIntervalEventRepeatSetIntervalStatement>(database, head, times, value);
}

// Occurrences.

void CZulListEventRepeatSetOccurrencesCmdRep::Check(CZulEventRepeatSpecRep& data) const {
  Kind<CZulListEventRepeatSpecRep>(data);
  CheckStoredOccurrences(m_Value);
}

void CZulListEventRepeatSetOccurrencesCmdRep::Apply(CZulEventRepeatSpecRep& data) const {
  Kind<CZulListEventRepeatSpecRep>(data).m_Occurrences = m_Value;
}

void CZulListEventRepeatSetOccurrencesCmdRep::WriteRow(CZulODBCConnection& database, const RepeatHead& head,
                                                       const RepeatTimes& times, const CZulList<int32_t>& value) {
  Update<CZulODBCListEventRepeatSetOccurrencesStatement>(database, head, times,
                                                         OccurrenceText(EncodeOccurrenceListText(value)));
}

// Update.

CZulSimpleEventRepeatUpdateCmdRep::CZulSimpleEventRepeatUpdateCmdRep(const CZulSimpleEventRepeatSpec& spec,
                                                                     const CZulDateTime& timeStamp,
                                                                     const CZulLogEntry& entry)
    : CZulCmdRepT(spec, timeStamp, entry), m_Spec(spec) {}

CZulSimpleEventRepeatUpdateCmdRep::CZulSimpleEventRepeatUpdateCmdRep(const CZulSimpleEventRepeatSpec& spec,
                                                                     const CZulDateTime& lastModified,
                                                                     const CZulDateTime& timeStamp)
    : CZulCmdRepT(spec.GetLocationID(), spec.GetDataID(), lastModified, timeStamp), m_Spec(spec) {}

bool CZulSimpleEventRepeatUpdateCmdRep::BeforeExecute(bool firstHop, bool direct) {
  m_LID = m_Spec.GetLocationID();
  m_DID = m_Spec.GetDataID();
  if (!CZulEventRepeatChangeCmdRep::BeforeExecute(firstHop, direct)) return false;
  if (!direct) return true;
  const CZulOID held = Spec();
  m_Before = held.GetOIDRep().GetData();
  // Data that did not come over the wire, as a logged record's, takes the place of ours here as the wire's does.
  if (&m_Spec.GetOIDRep() != &held.GetOIDRep()) held.GetOIDRep().SetData(m_Spec.GetOIDRep().GetData().GetRep());
  return true;
}

// The data that travelled with the specification is the shared copy's once the check has passed, and the row gets it.
CZulEventRepeatLogEntry CZulSimpleEventRepeatUpdateCmdRep::Queued(LID destination) const {
  KeepOnlyStorableData();
  return CZulEventRepeatLogEntry(
      Queued(destination, CZulSimpleEventRepeatSpec(CZulEventRepeatSpec(Spec())), m_LastModified, m_Timestamp));
}

CZulLogEntry CZulSimpleEventRepeatUpdateCmdRep::Queued(LID destination, const CZulSimpleEventRepeatSpec& spec,
                                                       const CZulDateTime& lastModified,
                                                       const CZulDateTime& timeStamp) {
  return CZulSimpleEventRepeatLogEntryRep::Queued(RepeatHead::For(destination, spec.GetLocationID(), spec.GetDataID()),
                                                  QueuedRepeatUpdate{spec, {lastModified, timeStamp}});
}

CZulLogEntry CZulSimpleEventRepeatUpdateCmdRep::Logged(LID destination, const CZulSimpleEventRepeatSpec& spec) {
  return CZulSimpleEventRepeatLogEntryRep::Logged(RepeatHead::For(destination, spec.GetLocationID(), spec.GetDataID()),
                                                  LoggedRepeatUpdate{spec});
}

// What another server sends takes the place of ours before it can be looked at: data of another kind, or values that
// the row cannot hold, give way to ours again.
void CZulSimpleEventRepeatUpdateCmdRep::KeepOnlyStorableData() const {
  const CZulOID spec = Spec();
  const CZulRepHandle sent = spec.GetOIDRep().GetData();
  if (sent.GetRep() == m_Before.GetRep()) return;
  try {
    const auto* simple = dynamic_cast<const CZulSimpleEventRepeatSpecRep*>(sent.GetRep());
    if (!simple) throw CZulException(Error::WrongDataType);
    CheckStoredPatterns(simple->m_Patterns);
    RequireStorableDate(simple->m_EndDate);
  } catch (const CZulException&) {
    spec.GetOIDRep().SetData(m_Before.GetRep());
    spec.SetLastModified(m_LastModified);
    throw;
  }
}

void CZulSimpleEventRepeatUpdateCmdRep::Check(CZulEventRepeatSpecRep& data) const {
  Kind<CZulSimpleEventRepeatSpecRep>(data);
}

// A sender's data that came from another server took the place of ours with the events of its own copy.
void CZulSimpleEventRepeatUpdateCmdRep::Apply(CZulEventRepeatSpecRep& data) const {
  Kind<CZulSimpleEventRepeatSpecRep>(data);
  auto* before = dynamic_cast<CZulEventRepeatSpecRep*>(m_Before.GetRep());
  if (!before || before == &data) return;
  CZulEventList events;
  bool ofCopies = false;
  {
    const CZulReadLock lock(before->m_Mutex);
    events = before->m_Events.m_List;
    ofCopies = before->m_EventsOfCopies;
  }
  const CZulWriteLock lock(data.m_Mutex);
  data.m_Events.m_List = events;
  data.m_EventsOfCopies = ofCopies;
}

// The data that the server took, which may not be what our copy holds: a replayed record carries its own.
void CZulSimpleEventRepeatUpdateCmdRep::Refresh(const CZulDateTime& lastModified) const {
  CZulSimpleEventRepeatUpdateCmd(CZulSimpleEventRepeatSpec(CZulEventRepeatSpec(m_Spec)), lastModified, m_Timestamp)
      .SendLocal();
}
