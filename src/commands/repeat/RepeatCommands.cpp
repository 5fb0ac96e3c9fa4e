/*
 * Carries out the insert, fetch, verify and delete commands for event repeat specifications. Each
 * command is checked in BeforeExecute, touches the database in Execute and brings the memory of
 * this process into line in AfterExecute. Where a command ends (`direct`), AfterExecute updates
 * the identifier and its server's lists; at the first hop of an insert, fetch or delete sent
 * elsewhere, it sends a local command so that the copy here follows. QueueRequest puts a record of
 * the same change into the command cache of the specification's server instead. Events are found
 * through the server's "_Repeat" type, so a fetch depends on that server's tables.
 */
#include "commands/repeat/RepeatCommands.h"

#include <memory>
#include <optional>

#include <zul/calendar/CZulEventRepeatSpec.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulODBCException.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulKeyword.h>
#include <zul/types/Predefined.h>

#include "calendar/EventRepeatSpecRep.h"
#include "calendar/RepeatLogEntries.h"
#include "commands/repeat/RepeatRows.h"
#include "commands/repeat/RepeatSetterCommands.h"
#include "database/CZulODBCConnection.h"
#include "database/statements/EventRepeatStatements.h"
#include "servers/ServerTables.h"
#include "types/ValueRows.h"

using namespace zul;

namespace {

StoredKey KeyOf(const CZulOID& spec) { return {spec.GetLocationID(), spec.GetDataID()}; }

CZulOID SpecNamed(LID lid, DID did) { return CZulOID::MakeOID(lid, did, Scope::EventRepeat); }

/// The specification as this server holds it in memory, or an empty identifier.
CZulOID HeldSpec(LID lid, DID did) {
  const CZulOID held = CZulOID::FindOID(lid, did, /*mustExist=*/false);
  // An identifier of another scope under this DID counts as not held, so that the delete commands
  // never unregister or zero a thing of another kind.
  return !held.IsNull() && held.GetScope() == Scope::EventRepeat ? held : CZulOID();
}

/// The column of the server's "_Repeat" type. Without the type no value can name a series of the server.
std::optional<StoredKey> RepeatColumnOf(LID lid) {
  // Another server's tables are copied before its type is looked up. If the type is still not
  // found, the result is empty and a fetch leaves the event list empty.
  if (!IsLocal(lid)) CopyTablesOf(CZulServer::FindServer(lid));
  const CZulOID type = CZulOID::FindOID(lid, CZulKeyword::GetKeywordDIDFromID(Predefined::Repeat), false);
  if (type.IsNull()) return std::nullopt;
  return StoredKey{type.GetLocationID(), type.GetDataID()};
}

/// Whether a specification is stored here under that DID.
bool IsStored(LID lid, DID did) {
  // 0 stands for a DID not yet given, which no stored row can be compared with.
  if (did == 0) return false;
  CZulEventRepeatVerifyCmd verify(lid, did);
  verify.SendLocal();
  return verify->Exists();
}

/// The end date is the only date of the row that the specification chooses.
void RequireStorableEndDate(const CZulOID& spec) {
  const CZulEventRepeatOIDRepReadAccessor data(spec, /*fetch=*/false);
  // Other kinds of specification have no end date here and pass unchecked.
  if (const auto* interval = dynamic_cast<const CZulIntervalEventRepeatSpecRep*>(&*data)) {
    RequireStorableDate(interval->m_EndDate);
  }
}

}  // namespace

// Insert.

CZulEventRepeatInsertCmdRep::CZulEventRepeatInsertCmdRep(const CZulEventRepeatSpec& spec, const CZulDateTime& timeStamp,
                                                         const CZulLogEntry& entry)
    : m_Spec(spec), m_Timestamp(timeStamp), m_Entry(entry) {}

// For a copy kept on this server: it carries no log entry and needs no logging, and with
// `m_Logged` false Log() returns at once, so that copying an insert does not record it a second
// time.
CZulEventRepeatInsertCmdRep::CZulEventRepeatInsertCmdRep(const CZulEventRepeatSpec& spec, const CZulDateTime& timeStamp)
    : CZulEventRepeatInsertCmdRep(spec, timeStamp, CZulLogEntry()) {
  SetRequirements(/*login=*/true, /*logging=*/false);
  m_Logged = false;
}

CZulLogEntry CZulEventRepeatInsertCmdRep::MakeLogEntry() const { return m_Entry; }

// Only an insert bound for another server leaves a record, and that record goes to the
// destination, which need not be the specification's own server.
void CZulEventRepeatInsertCmdRep::Log() {
  const LID destination = GetDestinationLID();
  if (!m_Logged || IsLocal(destination)) return;
  const CZulEventRepeatSpec spec(m_Spec);
  CZulServer::FindServer(destination).AddEntry(CZulEventRepeatInsertCmdRep::Logged(destination, spec));
}

// Another server stores only specifications of this one, and none over one that is stored here. The first server
// takes the DID before it forwards the insert, so that one repeated after a lost reply meets its own specification so
// and is not stored twice.
bool CZulEventRepeatInsertCmdRep::BeforeExecute(bool firstHop, bool direct) {
  if (m_Spec.IsNull()) throw CZulException(Error::InvalidObject);
  if (!direct) {
    // Only the first hop chooses the DID; servers further along pass on the one they received.
    if (firstHop) GiveDID();
    return true;
  }
  if (IsFromPeer()) {
    if (!IsLocal(m_Spec.GetLocationID())) throw CZulException(Error::InvalidServer);
    // This is the DID that GiveDID() will settle on. With a DID of 0 and an original of 57, 57 is
    // checked here and stored later. With both 0 there is nothing to collide with, and Execute
    // takes the next free one.
    const DID did = m_Spec.GetDataID() != 0 ? m_Spec.GetDataID() : m_Spec.GetOriginalDataID();
    if (IsStored(m_Spec.GetLocationID(), did)) throw CZulException(Error::InvalidObject);
  }
  RequireStorableEndDate(m_Spec);
  // The time is settled before Execute, so that the row and the identifier in memory get the same
  // one.
  if (m_Timestamp == CZulDateTime::NoDate) m_Timestamp = CZulDateTime();
  return true;
}

// Harmless to call repeatedly: once the DID is not 0 it stays, so BeforeExecute, QueueRequest and
// Execute can each call it and still agree. An original DID goes before a new one.
void CZulEventRepeatInsertCmdRep::GiveDID() {
  if (m_Spec.GetDataID() != 0) return;
  if (const DID original = m_Spec.GetOriginalDataID(); original != 0) {
    m_Spec.SetDataID(original);
  } else {
    m_Spec.AssignNextDID();
  }
}

bool CZulEventRepeatInsertCmdRep::QueueRequest() {
  GiveDID();
  const CZulEventRepeatSpec spec(m_Spec);
  CZulServer::FindServer(m_Spec.GetLocationID()).CacheCommand(Queued(GetDestinationLID(), spec, m_Timestamp));
  return true;
}

void CZulEventRepeatInsertCmdRep::Execute(CZulODBCConnection& database) {
  // BeforeExecute gives no DID to an insert that ends here, so one may still be due.
  GiveDID();
  const CZulEventRepeatSpec spec(m_Spec);
  // The row is written through the queue's own record, so that an insert run now and one run later
  // from the cache store the same thing.
  Queued(GetDestinationLID(), spec, m_Timestamp).Write(database);
}

bool CZulEventRepeatInsertCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  if (!done) return false;
  if (direct) {
    {
      // Write access ends with this block, before the identifier is stamped and registered. A
      // specification without data in memory is left as it is.
      const CZulEventRepeatOIDRepWriteAccessor data(m_Spec, /*fetch=*/false);
      if (data.GetDataRep()) data->m_Description = StoredDescription(data->m_Description);
    }
    m_Spec.SetLastModified(m_Timestamp);
    // The first hop reads this to learn which DID was stored.
    m_DID = m_Spec.GetDataID();
    const CZulServer server = CZulServer::FindServer(m_Spec.GetLocationID());
    server.AddOID(m_Spec);
    server.AddEventRepeatSpec(m_DID);
  } else if (firstHop) {
    // Stored on its server: the reply names it, and our copy follows.
    m_Spec.SetDataID(m_DID);
    m_Spec.SetLastModified(m_Timestamp);
    // The constructor without an entry is used, so that the copy is not logged again.
    if (Recurses()) CZulEventRepeatInsertCmd(CZulEventRepeatSpec(m_Spec), m_Timestamp).SendLocal();
  }
  return true;
}

// Fetch.

CZulEventRepeatFetchCmdRep::CZulEventRepeatFetchCmdRep(const CZulEventRepeatSpec& spec)
    : m_Spec(spec), m_Reference(RecordedOID::Of(spec)) {}

bool CZulEventRepeatFetchCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  if (!direct) return true;
  // From another process only the reference comes, which cannot name a deleted specification.
  if (m_Spec.IsNull() && m_Reference.did != 0) m_Spec.Rebind(SpecNamed(m_Reference.lid, m_Reference.did));
  // Without an identifier there is nothing to read, and Execute is not wanted.
  if (m_Spec.IsNull()) return false;
  if (m_Spec.IsDeleted()) throw CZulException(Error::InvalidObject);
  const CZulEventRepeatOIDRepAccessor held(m_Spec, /*fetch=*/false);
  // Data and time must both be present for memory to do; if either is missing, the row is read.
  return held.GetDataRep() == nullptr || m_Spec.GetLastModified(/*fetch=*/false) == CZulDateTime::NoDate;
}

// The specification stays write-locked from reading its events until its data holds them, so that an event that joins
// or leaves the series meanwhile waits and then finds the list.
void CZulEventRepeatFetchCmdRep::Execute(CZulODBCConnection& database) {
  const CZulWriteLock lock(m_Spec);
  const StoredKey key = KeyOf(m_Spec);
  const std::optional<CZulODBCRepeatRecord> row = database.Borrow<CZulODBCEventRepeatFetchStatement>().Fetch(key);
  if (!row) throw CZulODBCException(Error::InvalidObject);
  // Owned here until the write accessor takes it over, so that an exception while the events are
  // read does not leak it.
  std::unique_ptr<CZulEventRepeatSpecRep> data(RepeatDataOf(*row));
  // True when the specification is another server's.
  data->m_EventsOfCopies = key.lid != CZulServer::GetLocalLID();
  if (const std::optional<StoredKey> column = RepeatColumnOf(key.lid)) {
    database.Borrow<CZulODBCEventRepeatFetchEventListStatement>().ForEachRow(*column, key, [&](const StoredKey& event) {
      data->m_Events.m_List.push_back(CZulEvent(CZulOID::MakeOID(event.lid, event.did, Scope::Event)));
    });
  }
  CZulEventRepeatOIDRepWriteAccessor(m_Spec, /*fetch=*/false).SetDataRep(data.release());
  // With data and time both set, the next fetch finds them in BeforeExecute and does not read the
  // row again.
  m_Spec.SetLastModified(row->timestamp);
}

bool CZulEventRepeatFetchCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  if (!done) return false;
  if (firstHop && !direct && Recurses() && !m_Spec.IsNull()) {
    // What the specification's server answered is kept here as a copy.
    const CZulEventRepeatSpec spec(m_Spec);
    // The copy takes the time that the specification already has, not that of the copying.
    CZulEventRepeatInsertCmd(spec, spec.GetLastModified(/*fetch=*/false)).SendLocal();
  }
  return true;
}

// Verify.

CZulEventRepeatVerifyCmdRep::CZulEventRepeatVerifyCmdRep(LID lid, DID did) : m_LID(lid), m_DID(did) {}

CZulEventRepeatVerifyCmdRep::CZulEventRepeatVerifyCmdRep(const CZulEventRepeatSpec& spec)
    : CZulEventRepeatVerifyCmdRep(spec.GetLocationID(), spec.GetDataID()) {}

// Memory answers only what it knows: an identifier whose time is not loaded yet is looked up.
bool CZulEventRepeatVerifyCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  if (!direct) return true;
  const CZulOID held = HeldSpec(m_LID, m_DID);
  if (held.IsNull()) return true;
  // A held identifier with the DID 0, as a delete leaves it, answers "does not exist" without a
  // lookup. One with a DID and a time answers "exists"; one with a DID but no time goes on to the
  // database.
  m_Exists = held.GetDataID() != 0;
  m_LastModified = m_Exists ? held.GetLastModified(/*fetch=*/false) : CZulDateTime::NoDate;
  return m_Exists && m_LastModified == CZulDateTime::NoDate;
}

void CZulEventRepeatVerifyCmdRep::Execute(CZulODBCConnection& database) {
  const std::optional<CZulDateTime> stored =
      database.Borrow<CZulODBCEventRepeatVerifyStatement>().Fetch(StoredKey{m_LID, m_DID});
  // The database has the last word: this replaces whatever BeforeExecute took from memory.
  m_Exists = stored.has_value();
  m_LastModified = stored.value_or(CZulDateTime::NoDate);
}

bool CZulEventRepeatVerifyCmdRep::AfterExecute(bool done, bool /*firstHop*/, bool direct) {
  if (!done) return false;
  if (!direct) return true;
  const CZulServer server = CZulServer::FindServer(m_LID);
  if (server.IsNull()) return true;
  if (m_Exists) {
    // Called only for its effect on the known identifiers; the result is not needed.
    static_cast<void>(SpecNamed(m_LID, m_DID));
  } else {
    // No row was found, so the server should no longer list the identifier.
    server.RemoveOID(m_DID);
  }
  return true;
}

// Delete.

CZulEventRepeatDeleteCmdRep::CZulEventRepeatDeleteCmdRep(const CZulEventRepeatSpec& spec, const CZulLogEntry& entry)
    : CZulEventRepeatDeleteCmdRep(spec.GetLocationID(), spec.GetDataID(), entry) {}

CZulEventRepeatDeleteCmdRep::CZulEventRepeatDeleteCmdRep(LID lid, DID did, const CZulLogEntry& entry)
    : m_LID(lid), m_DID(did), m_Entry(entry) {}

CZulLogEntry CZulEventRepeatDeleteCmdRep::MakeLogEntry() const { return m_Entry; }

bool CZulEventRepeatDeleteCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  if (m_DID == 0) throw CZulException(Error::InvalidObject);
  // Another server may delete only specifications that belong to this one, as with inserts.
  if (direct && IsFromPeer() && !IsLocal(m_LID)) throw CZulException(Error::InvalidObject);
  return true;
}

bool CZulEventRepeatDeleteCmdRep::QueueRequest() {
  CZulServer::FindServer(m_LID).CacheCommand(Queued(GetDestinationLID(), m_LID, m_DID));
  return true;
}

void CZulEventRepeatDeleteCmdRep::Execute(CZulODBCConnection& database) {
  database.Borrow<CZulODBCEventRepeatDeleteStatement>().Execute(StoredKey{m_LID, m_DID});
}

bool CZulEventRepeatDeleteCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  if (!done) return false;
  if (direct) {
    const CZulOID held = HeldSpec(m_LID, m_DID);
    // Nothing in memory refers to the specification, so deleting the row was enough.
    if (held.IsNull()) return true;
    CZulServer::FindServer(m_LID).RemoveEventRepeatSpec(m_DID);
    // Holders of the identifier now see the DID 0, which the verify command takes as deleted. The
    // server's list is updated first, by the DID from the command.
    held.SetDataID(0);
  } else if (firstHop && Recurses()) {
    // The owner's server has deleted it; the copy here goes too, with an empty log entry.
    CZulEventRepeatDeleteCmd(m_LID, m_DID, CZulLogEntry()).SendLocal();
  }
  return true;
}

// Delete the local copy.

CZulEventRepeatDeleteLocalCmdRep::CZulEventRepeatDeleteLocalCmdRep(const CZulEventRepeatSpec& spec)
    : CZulEventRepeatDeleteLocalCmdRep(spec.GetLocationID(), spec.GetDataID()) {}

CZulEventRepeatDeleteLocalCmdRep::CZulEventRepeatDeleteLocalCmdRep(LID lid, DID did) : m_LID(lid), m_DID(did) {}

bool CZulEventRepeatDeleteLocalCmdRep::QueueRequest() {
  CZulServer::FindServer(m_LID).CacheCommand(Queued(GetDestinationLID(), m_LID, m_DID));
  return true;
}

void CZulEventRepeatDeleteLocalCmdRep::Execute(CZulODBCConnection& database) {
  database.Borrow<CZulODBCEventRepeatDeleteStatement>().Execute(StoredKey{m_LID, m_DID});
}

bool CZulEventRepeatDeleteLocalCmdRep::AfterExecute(bool done, bool /*firstHop*/, bool direct) {
  if (!done) return false;
  // Unlike a full delete, this leaves the identifier its DID: only the copy goes, not the
  // specification itself.
  if (direct && !HeldSpec(m_LID, m_DID).IsNull()) CZulServer::FindServer(m_LID).RemoveEventRepeatSpec(m_DID);
  return true;
}

// Delete all.

CZulEventRepeatDeleteAllCmdRep::CZulEventRepeatDeleteAllCmdRep(LID lid) : m_LID(lid) {}

void CZulEventRepeatDeleteAllCmdRep::Execute(CZulODBCConnection& database) {
  // Takes every row of the server by its LID alone, without going through single specifications.
  database.Borrow<CZulODBCEventRepeatDeleteAllStatement>().Execute(m_LID);
}

namespace {

RepeatHead HeadOf(LID destination, const CZulEventRepeatSpec& spec) {
  return RepeatHead::For(destination, spec.GetLocationID(), spec.GetDataID());
}

}  // namespace

// Keeps the specification but no time of its own, unlike the queued record, whose writer needs the
// row's time.
CZulLogEntry CZulEventRepeatInsertCmdRep::Logged(LID destination, const CZulEventRepeatSpec& spec) {
  return CZulEventRepeatLogEntryRep::Logged(HeadOf(destination, spec), LoggedRepeatInsert{spec});
}

CZulLogEntry CZulEventRepeatInsertCmdRep::Queued(LID destination, const CZulEventRepeatSpec& spec,
                                                 const CZulDateTime& timeStamp) {
  return CZulEventRepeatLogEntryRep::Queued(HeadOf(destination, spec), QueuedRepeatInsert{spec, timeStamp});
}

// The head alone names what to delete, so this must be called while the specification still has
// its DID; after the delete has set it to 0, the head would name nothing.
CZulLogEntry CZulEventRepeatDeleteCmdRep::Logged(LID destination, const CZulEventRepeatSpec& spec) {
  return CZulEventRepeatLogEntryRep::Logged(HeadOf(destination, spec), LoggedRepeatDelete{});
}

// Works from the bare key, so the specification need not be in memory.
CZulLogEntry CZulEventRepeatDeleteCmdRep::Queued(LID destination, LID lid, DID did) {
  return CZulEventRepeatLogEntryRep::Queued(RepeatHead::For(destination, lid, did), QueuedRepeatDelete{});
}

// A record type of its own keeps the removal of a copy distinct from a real delete in the cache,
// although both run the same statement here.
CZulLogEntry CZulEventRepeatDeleteLocalCmdRep::Queued(LID destination, LID lid, DID did) {
  return CZulEventRepeatLogEntryRep::Queued(RepeatHead::For(destination, lid, did), QueuedRepeatDeleteLocal{});
}
