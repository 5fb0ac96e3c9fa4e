/*
 * Carries out the logged and queued records of whole-specification changes, and decides which
 * record representations each log entry handle accepts. A logged record rebuilds its command and
 * sends it to the head's destination, while a queued one borrows a statement from the connection
 * and changes the row stored under the head's key. Both find their specification through the LID
 * and DID in the head, so these must be set before a record is replayed or written. The CanHold
 * overrides narrow along the handle hierarchy, from all four kinds at the base to a single one for
 * simple and list entries.
 */
#include "calendar/RepeatLogEntries.h"

#include <zul/calendar/CZulEventRepeatPattern.h>
#include <zul/calendar/CZulEventRepeatSpec.h>
#include <zul/calendar/CZulIntervalEventRepeatSpec.h>
#include <zul/calendar/CZulListEventRepeatSpec.h>
#include <zul/calendar/CZulSimpleEventRepeatSpec.h>

#include "calendar/EventRepeatSpecRep.h"
#include "calendar/RepeatText.h"
#include "commands/repeat/RepeatCommands.h"
#include "commands/repeat/RepeatRows.h"
#include "commands/repeat/RepeatSetterCommands.h"
#include "database/CZulODBCConnection.h"
#include "database/statements/EventRepeatStatements.h"
#include "servers/CZulLogEntryRepT.h"
#include "values/OIDWire.h"

using namespace zul;

namespace zul {
namespace {

/// The row of a whole specification, from a copy of it with its data.
CZulODBCRepeatRecord RowOf(const CZulOID& spec, StoredKey key, const CZulDateTime& timeStamp) {
  // The key is passed in by the caller, which takes it from the head, rather than derived from the
  // detached copy.
  return RepeatRowOf(key, *CZulEventRepeatOIDRepReadAccessor(spec, /*fetch=*/false), timeStamp);
}

}  // namespace

void LoggedRepeatDelete::Replay(const RepeatHead& head) const {
  const CZulEventRepeatSpec spec = head.Spec();
  CZulEventRepeatDeleteCmd(spec, CZulEventRepeatDeleteCmdRep::Logged(head.destination, spec)).Send(head.destination);
}

void LoggedRepeatInsert::Replay(const RepeatHead& head) const {
  const CZulEventRepeatSpec stored(spec);
  // Two objects are at work here: the values come from the copy read with the record, the stamp
  // from the live specification that the head names.
  const CZulDateTime stamp = head.Spec().GetLastModified(/*fetch=*/false);
  CZulEventRepeatInsertCmd(stored, stamp, CZulEventRepeatInsertCmdRep::Logged(head.destination, stored))
      .WithoutRecursion()
      .Send(head.destination);
}

void LoggedRepeatUpdate::Replay(const RepeatHead& head) const {
  const CZulSimpleEventRepeatSpec simple{CZulEventRepeatSpec(spec)};
  // The live stamp is put on the copy before the command is built from it. The stamp argument
  // itself is NoDate, unlike the insert's, which passes the stamp directly.
  simple.SetLastModified(head.Spec().GetLastModified(/*fetch=*/false));
  CZulSimpleEventRepeatUpdateCmd(simple, CZulDateTime::NoDate,
                                 CZulSimpleEventRepeatUpdateCmdRep::Logged(head.destination, simple))
      .Send(head.destination);
}

void QueuedRepeatDelete::Write(const RepeatHead& head, CZulODBCConnection& database) const {
  // The row count is not looked at, so a row that is already gone does not count as a conflict
  // here, as it does in the update.
  database.Borrow<CZulODBCEventRepeatDeleteStatement>().Execute(head.Key());
}

void QueuedRepeatDeleteLocal::Write(const RepeatHead& head, CZulODBCConnection& database) const {
  database.Borrow<CZulODBCEventRepeatDeleteStatement>().Execute(head.Key());
}

void QueuedRepeatInsert::Write(const RepeatHead& head, CZulODBCConnection& database) const {
  const CZulODBCRepeatRecord stored = RowOf(spec, head.Key(), timeStamp);
  // When the first insert reports false, the row under this key is deleted and the same record
  // inserted again, so writing one record twice ends in the same row.
  if (database.Borrow<CZulODBCEventRepeatInsertStatement>().TryInsert(stored)) return;
  database.Borrow<CZulODBCEventRepeatDeleteStatement>().Execute(head.Key());
  database.Borrow<CZulODBCEventRepeatInsertStatement>().Execute(stored);
}

void QueuedRepeatUpdate::Write(const RepeatHead& head, CZulODBCConnection& database) const {
  // The two stamps have different jobs: timeStamp goes into the new row, lastModified selects the
  // version to be replaced.
  const size_t changed = database.Borrow<CZulODBCSimpleEventRepeatUpdateStatement>()
                             .Execute(RowOf(spec, head.Key(), times.timeStamp), head.Key(), times.lastModified)
                             .RowCount();
  // Zero rows can mean a row with another stamp or no row at all; both end in Conflict.
  if (changed == 0) throw CZulException(Error::Conflict);
}

RepeatHead RepeatHead::For(LID destination, LID lid, DID did) {
  RepeatHead head;
  // Only the LogHead part is assigned, so op, form and reserved keep their zero defaults. With
  // destination 0 and lid 7 the base is made for (7, 7), with destination 9 for (9, 7).
  static_cast<LogHead&>(head) = LogHead::For(destination != 0 ? destination : lid, lid);
  head.lid = lid;
  head.did = did;
  return head;
}

CZulEventRepeatSpec RepeatHead::Spec() const {
  return CZulEventRepeatSpec(CZulOID::MakeOID(lid, did, Scope::EventRepeat));
}

}  // namespace zul

// These are defined out of line because the header only declares the set record templates and the
// commands they name.
CZulEventRepeatLogEntryRep::~CZulEventRepeatLogEntryRep() = default;
CZulIntervalEventRepeatLogEntryRep::~CZulIntervalEventRepeatLogEntryRep() = default;
CZulSimpleEventRepeatLogEntryRep::~CZulSimpleEventRepeatLogEntryRep() = default;
CZulListEventRepeatLogEntryRep::~CZulListEventRepeatLogEntryRep() = default;

namespace {

template <class Rep>
bool Holds(const CZulRep& rep) {
  // The four entry representations are final and unrelated to each other, so a match means exactly
  // that class.
  return dynamic_cast<const Rep*>(&rep) != nullptr;
}

}  // namespace

// The base kind.

CZulEventRepeatLogEntry::CZulEventRepeatLogEntry(const CZulLogEntry& entry) : CZulLogEntry(entry) {}

bool CZulEventRepeatLogEntry::CanHold(const CZulRep& rep) const {
  return Holds<CZulEventRepeatLogEntryRep>(rep) || Holds<CZulIntervalEventRepeatLogEntryRep>(rep) ||
         Holds<CZulSimpleEventRepeatLogEntryRep>(rep) || Holds<CZulListEventRepeatLogEntryRep>(rep);
}

// The interval kind.

CZulIntervalEventRepeatLogEntry::CZulIntervalEventRepeatLogEntry(const CZulLogEntry& entry)
    : CZulEventRepeatLogEntry(entry) {}

// The simple representation does not derive from the interval one, so it has to be listed by
// itself.
bool CZulIntervalEventRepeatLogEntry::CanHold(const CZulRep& rep) const {
  return Holds<CZulIntervalEventRepeatLogEntryRep>(rep) || Holds<CZulSimpleEventRepeatLogEntryRep>(rep);
}

// The simple kind.

CZulSimpleEventRepeatLogEntry::CZulSimpleEventRepeatLogEntry(const CZulLogEntry& entry)
    : CZulIntervalEventRepeatLogEntry(entry) {}

bool CZulSimpleEventRepeatLogEntry::CanHold(const CZulRep& rep) const {
  return Holds<CZulSimpleEventRepeatLogEntryRep>(rep);
}

// The list kind.

CZulListEventRepeatLogEntry::CZulListEventRepeatLogEntry(const CZulLogEntry& entry) : CZulEventRepeatLogEntry(entry) {}

bool CZulListEventRepeatLogEntry::CanHold(const CZulRep& rep) const {
  return Holds<CZulListEventRepeatLogEntryRep>(rep);
}
