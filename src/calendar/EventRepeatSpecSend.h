#pragma once

#include <cstdint>

#include <zul/calendar/CZulEventRepeatSpec.h>
#include <zul/values/CZulDateTime.h>

class CZulEventRepeatPattern;
class CZulIntervalEventRepeatSpec;
class CZulListEventRepeatSpec;
class CZulSimpleEventRepeatSpec;

namespace zul {

// The commands that repeat specifications send, each to the specification's server with the log entry that replays it
// while that server is out of reach. Each raises what the server raised, and the server, not the sender, brings the
// shared copy up to date.

/// Stores a new specification, or a deleted one again; the server gives it its DID.
void SendRepeatInsert(const CZulEventRepeatSpec& spec);
/// Loads the data into the shared copy.
void SendRepeatFetch(const CZulEventRepeatSpec& spec);
/// Has the data of the specification's server take the place of the shared copy's, loaded or not.
void SendRepeatRefetch(const CZulEventRepeatSpec& spec);
void SendRepeatDelete(const CZulEventRepeatSpec& spec);
/// Whether the server `lid` holds the specification, and the time of its last change. While changes for that server
/// wait in the log here, the local copy answers for one that it lacks; so it does for the fetch.
bool SendRepeatVerify(LID lid, DID did, CZulDateTime& lastModified);

void SendRepeatSetBaseEvent(const CZulEventRepeatSpec& spec, const CZulEvent& base);
void SendRepeatSetPatterns(const CZulEventRepeatSpec& spec, const CZulList<CZulEventRepeatPattern>& patterns);
void SendRepeatSetDescription(const CZulEventRepeatSpec& spec, const CZulString& description);
void SendRepeatSetPeriod(const CZulEventRepeatSpec& spec, CZulEventRepeatSpec::PERIOD period);

void SendRepeatSetEndDate(const CZulIntervalEventRepeatSpec& spec, const CZulDateTime& endDate);
void SendRepeatSetEventCount(const CZulIntervalEventRepeatSpec& spec, int32_t count);
void SendRepeatSetInterval(const CZulIntervalEventRepeatSpec& spec, int32_t interval);
void SendRepeatSetOccurrences(const CZulListEventRepeatSpec& spec, const CZulList<int32_t>& occurrences);
/// Sends the whole specification, as a preset has left it in the shared copy.
void SendRepeatUpdate(const CZulSimpleEventRepeatSpec& spec);

}  // namespace zul
