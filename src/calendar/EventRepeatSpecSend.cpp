/*
 * Turns each change or question about a repeat specification into a command and sends it to the
 * server that the specification's location names. The plain setters go through the static `Send`
 * of their command's data class; the others build a command object and send that. The fetch and
 * the verify can turn to the local server for a second answer while logged changes wait. Failures
 * reach the caller, save the one that the fetch answers with its second try.
 */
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
    // This send runs inside the handler, so what it raises leaves the function in place of the
    // first failure.
    CZulEventRepeatFetchCmd(spec).Send(CZulServer::GetLocalLID());
  }
}

// Sends the same command as the fetch but without its fallback: InvalidObject reaches the caller
// even while logged changes wait.
void zul::SendRepeatRefetch(const CZulEventRepeatSpec& spec) {
  CZulEventRepeatFetchCmd(spec).Send(spec.GetLocationID());
}

void zul::SendRepeatDelete(const CZulEventRepeatSpec& spec) {
  const LID lid = spec.GetLocationID();
  // The same `lid` goes into the log entry and the send, so both name one server.
  CZulEventRepeatDeleteCmd(spec, CZulEventRepeatDeleteCmdRep::Logged(lid, spec)).Send(lid);
}

bool zul::SendRepeatVerify(LID lid, DID did, CZulDateTime& lastModified) {
  // Both questions name the same `lid` and `did`; only the server asked differs. Each answer
  // overwrites `lastModified`, even a negative one, and a failure of the first question leaves
  // without asking the second.
  const auto ask = [&](LID server) {
    CZulEventRepeatVerifyCmd verify(lid, did);
    verify.Send(server);
    lastModified = verify->LastModified();
    return verify->Exists();
  };
  return ask(lid) || (HoldsLoggedChanges(lid) && ask(CZulServer::GetLocalLID()));
}

void zul::SendRepeatSetBaseEvent(const CZulEventRepeatSpec& spec, const CZulEvent& base) {
  CZulEventRepeatSetBaseEventCmdRep::Send(spec.GetLocationID(), spec, RecordedOID::Of(base));
}

void zul::SendRepeatSetPatterns(const CZulEventRepeatSpec& spec, const CZulList<CZulEventRepeatPattern>& patterns) {
  CZulEventRepeatSetPatternsCmdRep::Send(spec.GetLocationID(), spec, patterns);
}

void zul::SendRepeatSetDescription(const CZulEventRepeatSpec& spec, const CZulString& description) {
  CZulEventRepeatSetDescriptionCmdRep::Send(spec.GetLocationID(), spec, description);
}

void zul::SendRepeatSetPeriod(const CZulEventRepeatSpec& spec, CZulEventRepeatSpec::PERIOD period) {
  // The braces let the conversion compile only if `int32_t` can hold every value of the
  // enumeration.
  CZulEventRepeatSetPeriodCmdRep::Send(spec.GetLocationID(), spec, int32_t{period});
}

void zul::SendRepeatSetEndDate(const CZulIntervalEventRepeatSpec& spec, const CZulDateTime& endDate) {
  CZulIntervalEventRepeatSetEndDateCmdRep::Send(spec.GetLocationID(), spec, endDate);
}

void zul::SendRepeatSetEventCount(const CZulIntervalEventRepeatSpec& spec, int32_t count) {
  CZulIntervalEventRepeatSetEventCountCmdRep::Send(spec.GetLocationID(), spec, count);
}

void zul::SendRepeatSetInterval(const CZulIntervalEventRepeatSpec& spec, int32_t interval) {
  CZulIntervalEventRepeatSetIntervalCmdRep::Send(spec.GetLocationID(), spec, interval);
}

void zul::SendRepeatSetOccurrences(const CZulListEventRepeatSpec& spec, const CZulList<int32_t>& occurrences) {
  CZulListEventRepeatSetOccurrencesCmdRep::Send(spec.GetLocationID(), spec, occurrences);
}

void zul::SendRepeatUpdate(const CZulSimpleEventRepeatSpec& spec) {
  const LID lid = spec.GetLocationID();
  // Command and log entry are both made from `spec`, so its new values must be in place before the
  // call.
  CZulSimpleEventRepeatUpdateCmd(spec, CZulDateTime::NoDate, CZulSimpleEventRepeatUpdateCmdRep::Logged(lid, spec))
      .Send(lid);
}
