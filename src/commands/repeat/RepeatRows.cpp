/*
 * Turns a repeat specification's data into its database row and back, and keeps the event lists of
 * specifications held in memory in step with their events. RepeatRowOf and RepeatDataOf mirror
 * each other, so a stored field added to one has to be added to the other. The time stamp goes
 * into the row only; RepeatDataOf leaves it to its caller. The last two functions touch no row:
 * they take the identifier's read lock, then a counted handle on the data, then the data's own
 * write lock.
 */
#include "commands/repeat/RepeatRows.h"

#include <memory>
#include <string>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulEventRepeatPattern.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulLock.h>
#include <zul/servers/CZulServer.h>

#include "calendar/EventRepeatSpecRep.h"
#include "calendar/RepeatText.h"
#include "database/statements/EventRepeatStatements.h"
#include "foundation/Text.h"

using namespace zul;

namespace {

CZulEventRepeatSpecRep* NewData(CZulEventRepeatSpec::TYPE kind) {
  switch (kind) {
    case CZulEventRepeatSpec::NoType: return new CZulEventRepeatSpecRep(kind);
    case CZulEventRepeatSpec::Interval: return new CZulIntervalEventRepeatSpecRep;
    case CZulEventRepeatSpec::Simple: return new CZulSimpleEventRepeatSpecRep;
    case CZulEventRepeatSpec::List: return new CZulListEventRepeatSpecRep;
  }
  throw CZulException(Error::OutOfMemory);
}

}  // namespace

CZulString zul::StoredDescription(const CZulString& description) {
  const std::string text = description.ToUtf8();
  return CZulString(CutToCharacters(text, kRepeatDescriptionWidth));
}

CZulEvent zul::BaseEventOf(StoredKey key) {
  // Only both zeros mean no event: (5, 0) still makes an identifier.
  if (key.lid == 0 && key.did == 0) return CZulEvent(CZulObject::NoObject);
  return CZulEvent(CZulOID::MakeOID(key.lid, key.did, Scope::Event));
}

CZulODBCRepeatRecord zul::RepeatRowOf(StoredKey key, const CZulEventRepeatSpecRep& data,
                                      const CZulDateTime& timestamp) {
  CZulODBCRepeatRecord row;
  row.key = key;
  row.repeatType = static_cast<uint8_t>(data.m_Kind);
  row.period = static_cast<uint8_t>(data.m_Period);
  if (!data.m_BaseEvent.IsNull()) {
    row.baseEvent = {data.m_BaseEvent.GetLocationID(), data.m_BaseEvent.GetDataID()};
  }
  row.patternCount = static_cast<uint8_t>(data.m_Patterns.size());
  row.patterns = EncodePatternText(data.m_Patterns);
  row.description = data.m_Description;
  // The casts stand as separate ifs, not as a chain, so data that answers to more than one of
  // these types fills the fields of each.
  if (const auto* interval = dynamic_cast<const CZulIntervalEventRepeatSpecRep*>(&data)) {
    row.interval = interval->m_Interval;
    row.eventCount = interval->m_EventCount;
    if (interval->m_EventCount == 0) row.endDate = interval->m_EndDate;
  }
  if (const auto* simple = dynamic_cast<const CZulSimpleEventRepeatSpecRep*>(&data)) {
    row.simpleType = static_cast<uint8_t>(simple->m_SimpleType);
  }
  if (const auto* list = dynamic_cast<const CZulListEventRepeatSpecRep*>(&data)) {
    row.occurrences = EncodeOccurrenceListText(list->m_Occurrences);
  }
  row.timestamp = timestamp;
  return row;
}

CZulEventRepeatSpecRep* zul::RepeatDataOf(const CZulODBCRepeatRecord& row) {
  const auto kind = static_cast<CZulEventRepeatSpec::TYPE>(row.repeatType);
  // Owned here until the release at the end, so that an exception while the fields are filled does
  // not leak the data.
  std::unique_ptr<CZulEventRepeatSpecRep> data(NewData(kind));
  data->m_Period = static_cast<CZulEventRepeatSpec::PERIOD>(row.period);
  data->m_BaseEvent = BaseEventOf(row.baseEvent);
  data->m_Patterns = DecodePatternText(row.patterns, row.patternCount);
  data->m_Description = row.description;
  if (auto* interval = dynamic_cast<CZulIntervalEventRepeatSpecRep*>(data.get())) {
    interval->m_Interval = row.interval;
    interval->m_EventCount = row.eventCount;
    // A row with a count of 5 gives NoDate here, whatever its end date holds; with a count of 0
    // the row's date is taken.
    interval->m_EndDate = row.eventCount == 0 ? row.endDate : CZulDateTime::NoDate;
  }
  if (auto* simple = dynamic_cast<CZulSimpleEventRepeatSpecRep*>(data.get())) {
    simple->m_SimpleType = static_cast<CZulSimpleEventRepeatSpec::TYPE>(row.simpleType);
  }
  if (auto* list = dynamic_cast<CZulListEventRepeatSpecRep*>(data.get())) {
    list->m_Occurrences = DecodeOccurrenceListText(row.occurrences);
  }
  return data.release();
}

void zul::KeepInSeries(const CZulOID& spec, const CZulOID& event, bool member) {
  if (spec.IsNull() || spec.GetScope() != Scope::EventRepeat || event.GetScope() != Scope::Event) return;
  // A load of the specification is not under way, and the data is counted, since a whole change may put other data in
  // its place meanwhile.
  const CZulReadLock loading(spec);
  const CZulRepHandle held = spec.GetOIDRep().GetData();
  auto* data = dynamic_cast<CZulEventRepeatSpecRep*>(held.GetRep());
  if (!data) return;
  const CZulWriteLock lock(data->m_Mutex);
  CZulEventList& events = data->m_Events.m_List;
  const CZulEvent series(event);
  // True when nothing has to change: an event to add that is already listed, or one to take out
  // that is not.
  if (events.contains(series) == member) return;
  if (member) {
    events.push_back(series);
  } else {
    events.remove(series);
  }
}

void zul::DoubtSeries(const CZulOID& spec) {
  // This server's own specifications are left out, since their lists are not taken from elsewhere.
  if (spec.IsNull() || spec.GetScope() != Scope::EventRepeat || spec.GetLocationID() == CZulServer::GetLocalLID()) {
    return;
  }
  const CZulReadLock loading(spec);
  const CZulRepHandle held = spec.GetOIDRep().GetData();
  auto* data = dynamic_cast<CZulEventRepeatSpecRep*>(held.GetRep());
  if (!data) return;
  const CZulWriteLock lock(data->m_Mutex);
  // The list itself stays as it is. CZulSimpleEventRepeatUpdateCmdRep::Apply carries this flag
  // over together with the list when other data takes this one's place, so the doubt is not lost.
  data->m_EventsOfCopies = true;
}
