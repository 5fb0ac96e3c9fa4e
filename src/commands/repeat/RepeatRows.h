#pragma once

#include <zul/values/CZulDateTime.h>

#include "database/Records.h"

class CZulEvent;
class CZulOID;
class CZulString;
class CZulEventRepeatSpecRep;

// A repeat specification's data and its row of ZULEventRepeats, each made from the other. The row holds the end date
// only while the count is 0, and the fields of one kind only in rows of that kind. docs/formats.md has the texts.

namespace zul {

/// Raises WrongDataType for patterns or occurrences that the texts cannot hold.
CZulODBCRepeatRecord RepeatRowOf(StoredKey key, const CZulEventRepeatSpecRep& data, const CZulDateTime& timestamp);

/// New data of the row's kind, which the caller owns. A kind that this build does not know raises OutOfMemory, as
/// any data that cannot be made.
CZulEventRepeatSpecRep* RepeatDataOf(const CZulODBCRepeatRecord& row);

/// The description as the row keeps it.
CZulString StoredDescription(const CZulString& description);

/// The base event that a row names: NoObject for (0, 0).
CZulEvent BaseEventOf(StoredKey key);

}  // namespace zul

namespace zul {

/// Puts the event in the list of the series, or takes it out, where that list is held in memory; otherwise the list
/// comes with the specification's data when it is loaded, and a load under way is waited for. An event is in a list at
/// most once.
void KeepInSeries(const CZulOID& spec, const CZulOID& event, bool member);

/// Our copy of an event of the series has gone, which tells nothing of the event's place in it: when the series is
/// another server's, its list of events is taken from that server when next read. Nothing when no list is held.
void DoubtSeries(const CZulOID& spec);

}  // namespace zul
