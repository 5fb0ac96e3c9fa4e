#include "calendar/EventRepeatSpecSend.h"

#include <zul/calendar/CZulEventRepeatPattern.h>
#include <zul/calendar/CZulIntervalEventRepeatSpec.h>
#include <zul/calendar/CZulListEventRepeatSpec.h>
#include <zul/calendar/CZulSimpleEventRepeatSpec.h>

#include "calendar/RepeatLogEntries.h"
#include "commands/repeat/RepeatCommands.h"
#include "commands/repeat/RepeatSetterCommands.h"
#include "servers/CZulServerOIDRep.h"

using namespace zul;

// Every change goes to the specification's own server, which is also the destination that its record names.

void zul::SendRepeatInsert(const CZulEventRepeatSpec& spec) {
  const LID lid = spec.GetLocationID();
  CZulEventRepeatInsertCmd(spec, CZulDateTime::NoDate, CZulLogEntry()).Send(lid);
}

void zul::SendRepeatFetch(const CZulEventRepeatSpec& spec) {
  const LID lid = spec.GetLocationID();
  try {
    CZulEventRepeatFetchCmd(spec).Send(lid);
  } catch (const CZulException& failure) {
    // A specification made here while its server was away is not there before the log has reached it.
    if (failure.GetType() != Error::InvalidObject || !HoldsLoggedChanges(lid)) throw;
    CZulEventRepeatFetchCmd(spec).Send(CZulServer::GetLocalLID());
  }
}

void zul::SendRepeatRefetch(const CZulEventRepeatSpec& spec) {
  CZulEventRepeatFetchCmd(spec).Send(spec.GetLocationID());
}

void zul::SendRepeatDelete(const CZulEventRepeatSpec& spec) {
  const LID lid = spec.GetLocationID();
  CZulEventRepeatDeleteCmd(spec, CZulEventRepeatLogEntry::MakeDelete(lid, spec)).Send(lid);
}

bool zul::SendRepeatVerify(LID lid, DID did, CZulDateTime& lastModified) {
  const auto ask = [&](LID server) {
    CZulEventRepeatVerifyCmd verify(lid, did);
    verify.Send(server);
    lastModified = verify->LastModified();
    return verify->Exists();
  };
  return ask(lid) || (HoldsLoggedChanges(lid) && ask(CZulServer::GetLocalLID()));
}

void zul::SendRepeatSetBaseEvent(const CZulEventRepeatSpec& spec, const CZulEvent& base) {
  const LID lid = spec.GetLocationID();
  const CZulLogEntry entry = CZulEventRepeatLogEntry::MakeSetBaseEvent(lid, spec, base);
  CZulEventRepeatSetBaseEventCmd(spec, base, CZulDateTime::NoDate, entry).Send(lid);
}

void zul::SendRepeatSetPatterns(const CZulEventRepeatSpec& spec, const CZulList<CZulEventRepeatPattern>& patterns) {
  const LID lid = spec.GetLocationID();
  const CZulLogEntry entry = CZulEventRepeatLogEntry::MakeSetPatterns(lid, spec, patterns);
  CZulEventRepeatSetPatternsCmd(spec, patterns, CZulDateTime::NoDate, entry).Send(lid);
}

void zul::SendRepeatSetDescription(const CZulEventRepeatSpec& spec, const CZulString& description) {
  const LID lid = spec.GetLocationID();
  const CZulLogEntry entry = CZulEventRepeatLogEntry::MakeSetDescription(lid, spec, description);
  CZulEventRepeatSetDescriptionCmd(spec, description, CZulDateTime::NoDate, entry).Send(lid);
}

void zul::SendRepeatSetPeriod(const CZulEventRepeatSpec& spec, CZulEventRepeatSpec::PERIOD period) {
  const LID lid = spec.GetLocationID();
  const CZulLogEntry entry = CZulEventRepeatLogEntry::MakeSetPeriod(lid, spec, period);
  CZulEventRepeatSetPeriodCmd(spec, int32_t{period}, CZulDateTime::NoDate, entry).Send(lid);
}

void zul::SendRepeatSetEndDate(const CZulIntervalEventRepeatSpec& spec, const CZulDateTime& endDate) {
  const LID lid = spec.GetLocationID();
  const CZulLogEntry entry = CZulIntervalEventRepeatLogEntry::MakeSetEndDate(lid, spec, endDate);
  CZulIntervalEventRepeatSetEndDateCmd(spec, endDate, CZulDateTime::NoDate, entry).Send(lid);
}

void zul::SendRepeatSetEventCount(const CZulIntervalEventRepeatSpec& spec, int32_t count) {
  const LID lid = spec.GetLocationID();
  const CZulLogEntry entry = CZulIntervalEventRepeatLogEntry::MakeSetEventCount(lid, spec, count);
  CZulIntervalEventRepeatSetEventCountCmd(spec, count, CZulDateTime::NoDate, entry).Send(lid);
}

void zul::SendRepeatSetInterval(const CZulIntervalEventRepeatSpec& spec, int32_t interval) {
  const LID lid = spec.GetLocationID();
  const CZulLogEntry entry = CZulIntervalEventRepeatLogEntry::MakeSetInterval(lid, spec, interval);
  CZulIntervalEventRepeatSetIntervalCmd(spec, interval, CZulDateTime::NoDate, entry).Send(lid);
}

void zul::SendRepeatSetOccurrences(const CZulListEventRepeatSpec& spec, const CZulList<int32_t>& occurrences) {
  const LID lid = spec.GetLocationID();
  const CZulLogEntry entry = CZulListEventRepeatLogEntry::MakeSetOccurrences(lid, spec, occurrences);
  CZulListEventRepeatSetOccurrencesCmd(spec, occurrences, CZulDateTime::NoDate, entry).Send(lid);
}

void zul::SendRepeatUpdate(const CZulSimpleEventRepeatSpec& spec) {
  const LID lid = spec.GetLocationID();
  const CZulLogEntry entry = CZulSimpleEventRepeatLogEntry::MakeUpdate(
      lid, spec, spec.GetLastModified(/*fetch=*/true), CZulDateTime::NoDate, CZulEventRepeatLogEntry::Logged);
  CZulSimpleEventRepeatUpdateCmd(spec, CZulDateTime::NoDate, entry).Send(lid);
}
