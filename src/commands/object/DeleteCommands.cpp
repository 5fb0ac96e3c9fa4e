#include "commands/object/DeleteCommands.h"

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulEventRepeatSpec.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulConflictTable.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>

#include "commands/object/ObjectNotices.h"
#include "commands/object/ObjectWriters.h"
#include "commands/repeat/RepeatRows.h"
#include "database/statements/ConflictTableStatements.h"
#include "database/statements/ObjectStatements.h"
#include "database/statements/ValueStatements.h"
#include "objects/CZulObjectRep.h"

using namespace zul;

namespace {

CZulObject ObjectOf(LID lid, DID did, Scope scope) { return CZulObject(CZulOID::MakeOID(lid, did, scope)); }

/// The rows of another server's objects that a delete of all of them takes: the copies, and the conflict copies too
/// when asked.
Locality AlsoTaken(bool conflicts) { return conflicts ? Locality::ConflictCopy : Locality::RemoteCopy; }

/// Takes the object off the indexes of its values' types, of those of `server` alone unless it is 0, and off its
/// server's objects.
void Unindex(const CZulObject& object, LID server) {
  const CZulSystemUserScope systemUser;
  const CZulObjectOIDRepReadAccessor heldForTheWalk(object);
  const auto unfile = [&](const CZulKeyword& value) {
    if (server == 0 || value.GetType().GetLocationID() == server) UnfileValue(object, value, /*lastOfType=*/true);
  };
  for (const CZulAttribute& attribute : object.GetAttributes(/*excludePrivate=*/false)) unfile(attribute);
  for (const CZulKeyword& keyword : object.GetKeywords(/*excludePrivate=*/false)) unfile(keyword);
  object.GetServer().RemoveObject(object);
}

/// The series that our copy of an event names; NoOID for any other object.
CZulOID SeriesOf(const CZulObject& copy) {
  if (copy.GetScope() != Scope::Event) return CZulOID::NoOID;
  const CZulSystemUserScope systemUser;
  const CZulEventRepeatSpec spec = CZulEvent(copy).GetRepeat();
  return spec == CZulEventRepeatSpec::NonRepeating ? CZulOID::NoOID : CZulOID(spec);
}

bool UsersContact(const CZulObject& contact) {
  const CZulSystemUserScope systemUser;
  return CZulContact(contact).GetUserContact();
}

}  // namespace

CZulObjectDeleteCmdRep::CZulObjectDeleteCmdRep(const CZulObject& object)
    : CZulObjectDeleteCmdRep(object.GetLocationID(), object.GetDataID(), object.GetScope()) {}

CZulObjectDeleteCmdRep::CZulObjectDeleteCmdRep(LID lid, DID did, Scope scope)
    : m_LID(lid), m_DID(did), m_Scope(scope) {}

bool CZulObjectDeleteCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  if (!direct) return true;
  // Without the right to delete objects nobody learns whether this one exists.
  if (!CZulSession::GetEffectiveUser(m_LID).CanDeleteObject()) throw CZulSecurityException(Error::NoDeleteAccess);
  const CZulObject object = CZulObject::FindObject(m_LID, m_DID, /*mustExist=*/true);
  if (!object.CanDelete()) throw CZulSecurityException(Error::NoDeleteAccess);
  if (object.GetScope() == Scope::Contact && UsersContact(object)) throw CZulException(Error::ContactBelongsToUser);
  return true;
}

bool CZulObjectDeleteCmdRep::QueueRequest() {
  CZulServer::FindServer(m_LID).CacheCommand(Queued(GetDestinationLID(), m_LID, m_DID, m_Scope));
  return true;
}

// Each failure stays the database's own, so that the queue's writer tries a busy or lost database again instead of
// dropping the delete as refused.
void CZulObjectDeleteCmdRep::Execute(CZulODBCConnection& database) {
  CZulObjectDeleteValuesCmd(m_LID, m_DID).RunOn(database);
  database.Borrow<CZulODBCObjectDeleteStatement>().Execute({m_LID, m_DID});
  database.Borrow<CZulODBCConflictTableRemoveStatement>().Execute(m_LID, m_DID);
}

bool CZulObjectDeleteCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  if (!done) {
    if (direct || !firstHop) return false;
    // An object that its server no longer has is gone from here too. Any other refusal leaves the copy alone.
    const CZulException* failure = GetException();
    if (!failure || failure->GetType() != Error::InvalidObject) return false;
    CZulCmd(this).ResetException();
  }
  if (!firstHop && !direct) return true;
  if (firstHop) CZulConflictTable::RemoveTableEntry(ObjectOf(m_LID, m_DID, m_Scope));
  if (direct) {
    const CZulObject object = CZulObject::FindObject(m_LID, m_DID, /*mustExist=*/false);
    if (object.IsNull()) return true;
    Unindex(object, /*server=*/0);
    object.SetDataID(0);
    PostObjectDeleted(object);
    return true;
  }
  try {
    // The object's server has decided; our copy, whose access list may be older, follows it.
    const CZulSystemUserScope systemUser;
    CZulObjectDeleteCmd(ObjectOf(m_LID, m_DID, m_Scope)).SendLocal();
  } catch (const CZulException& failure) {
    // Nothing of it was here.
    if (failure.GetType() != Error::InvalidObject) throw;
  }
  return true;
}

// Made before the command knows where it goes, which is the object's server.
CZulLogEntry CZulObjectDeleteCmdRep::MakeLogEntry() const { return Logged(m_LID, m_LID, m_DID, m_Scope); }

CZulLogEntry CZulObjectDeleteCmdRep::Logged(LID destination, LID lid, DID did, Scope scope) {
  return CZulObjectLogEntryRep::Logged(
      ObjectHead::For(destination != 0 ? destination : lid, lid, lid, did, scope, ObjectHead::kLoggedMode),
      LoggedObjectDelete{});
}

CZulLogEntry CZulObjectDeleteCmdRep::Queued(LID destination, LID lid, DID did, Scope scope) {
  return CZulObjectLogEntryRep::Queued(ObjectHead::For(destination, lid, lid, did, scope, ObjectHead::kQueuedMode),
                                       QueuedObjectDelete{});
}

// By the recorded key: our copy was deleted when the delete was logged, and while a handle of it lives on, a handle
// made from the key is that one, which names no object.
void zul::LoggedObjectDelete::Replay(const ObjectHead& head) const {
  CZulObjectDeleteCmd(head.lid, head.did, head.scope).Send(head.destination);
}

void zul::QueuedObjectDelete::Write(const ObjectHead& head, CZulODBCConnection& database) const {
  CZulObjectDeleteCmd(head.lid, head.did, head.scope).RunOn(database);
}

CZulObjectDeleteLocalCmdRep::CZulObjectDeleteLocalCmdRep(const CZulOID& object)
    : CZulObjectDeleteLocalCmdRep(object.GetLocationID(), object.GetDataID(), object.GetScope()) {}

CZulObjectDeleteLocalCmdRep::CZulObjectDeleteLocalCmdRep(LID lid, DID did, Scope scope)
    : m_LID(lid), m_DID(did), m_Scope(scope) {}

bool CZulObjectDeleteLocalCmdRep::QueueRequest() {
  CZulServer::FindServer(m_LID).CacheCommand(Queued(GetDestinationLID(), m_LID, m_DID, m_Scope));
  return true;
}

CZulLogEntry CZulObjectDeleteLocalCmdRep::Queued(LID destination, LID lid, DID did, Scope scope) {
  return CZulObjectLogEntryRep::Queued(ObjectHead::For(destination, lid, lid, did, scope, ObjectHead::kQueuedMode),
                                       QueuedObjectDeleteLocal{});
}

void zul::QueuedObjectDeleteLocal::Write(const ObjectHead& head, CZulODBCConnection& database) const {
  CZulObjectDeleteLocalCmd(head.lid, head.did, head.scope).RunOn(database);
}

void CZulObjectDeleteLocalCmdRep::Execute(CZulODBCConnection& database) {
  database.Borrow<CZulODBCObjectDeleteRemoteValuesStatement>().Execute({m_LID, m_DID});
  database.Borrow<CZulODBCObjectDeleteStatement>().Execute({m_LID, m_DID});
}

bool CZulObjectDeleteLocalCmdRep::AfterExecute(bool done, bool /*firstHop*/, bool direct) {
  if (!done) return false;
  if (!direct) return true;
  // Only a copy that this process has loaded is in the indexes.
  const CZulOID known = CZulOID::FindOID(m_LID, m_DID);
  if (known.IsNull() || !IsObjectScope(known.GetScope())) return true;
  const CZulObject object(known);
  const CZulObjectOIDRepReadAccessor data(object, /*fetch=*/false);
  if (!data.GetDataRep()) return true;
  const CZulOID series = SeriesOf(object);
  Unindex(object, m_LID);
  DoubtSeries(series);
  return true;
}

CZulObjectDeleteValueCmdRep::CZulObjectDeleteValueCmdRep(LID lid, DID did, const CZulKeyword& keyword)
    : m_LID(lid),
      m_DID(did),
      m_ColumnLID(keyword.GetType().GetLocationID()),
      m_ColumnDID(keyword.GetType().GetDataID()),
      m_Sequence(static_cast<uint32_t>(keyword.GetSequence())) {}

void CZulObjectDeleteValueCmdRep::Execute(CZulODBCConnection& database) {
  database.Borrow<CZulODBCObjectDeleteValueStatement>().Execute(
      ValueKey{{m_LID, m_DID}, {m_ColumnLID, m_ColumnDID}, static_cast<int16_t>(m_Sequence & 0xFFFF)});
}

void CZulObjectDeleteValuesCmdRep::Execute(CZulODBCConnection& database) {
  database.Borrow<CZulODBCObjectDeleteValuesStatement>().Execute({m_LID, m_DID});
}

void CZulObjectDeleteAllCmdRep::Execute(CZulODBCConnection& database) {
  CZulObjectDeleteAllValuesCmd(m_Server, m_Conflicts).RunOn(database);
  database.Borrow<CZulODBCObjectDeleteAllStatement>().Execute(m_Server, AlsoTaken(m_Conflicts));
}

bool CZulObjectDeleteAllCmdRep::AfterExecute(bool done, bool /*firstHop*/, bool /*direct*/) {
  if (!done) return false;
  const CZulServer server = CZulServer::FindServer(m_Server);
  if (server.IsNull() || server == CZulServer::LocalServer) return true;
  for (const DID did : server.GetObjectDIDs(Scope::NoScope)) {
    const CZulOID found = server.FindObject(did);
    if (found.IsObject()) server.RemoveEvent(CZulObject(found));
    server.RemoveObject(did);
    // Read again from the owner when it is asked for.
    if (!found.IsNull()) found.Unshare();
  }
  return true;
}

void CZulObjectDeleteAllValuesCmdRep::Execute(CZulODBCConnection& database) {
  database.Borrow<CZulODBCObjectDeleteAllValuesStatement>().Execute(m_Server, AlsoTaken(m_Conflicts));
}
