/*
 * Changes an object's access list, owner, stamp and conflict state, each as a command with the
 * same stages. BeforeExecute checks and completes the request on a direct run, Execute writes the
 * rows from plain numbers, and AfterExecute brings the copy in memory up to date or, for a change
 * made elsewhere, the local server's copy. The time settled in BeforeExecute is used both for the
 * row and for memory, so the two agree. QueueRequest stores a log entry instead, and the entry's
 * Write later builds the command again and runs it on a database.
 */
#include "commands/object/SecurityCommands.h"

#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>

#include "commands/object/ObjectNotices.h"
#include "commands/object/ObjectWriters.h"
#include "database/CZulODBCConnection.h"
#include "database/statements/ObjectStatements.h"
#include "database/statements/ValueStatements.h"
#include "objects/CZulObjectRep.h"
#include "objects/ObjectLocal.h"

using namespace zul;

namespace {

StoredKey KeyOf(const CZulUser& user) {
  // No user gives a default key, so callers need no test of their own.
  if (user.IsNull()) return {};
  return {user.GetLocationID(), user.GetDataID()};
}

/// The records of the conflict table are the local server's: they are headed with its users, and name the object
/// without its scope.
ObjectHead ConflictHead(LID destination, LID lid, DID did) {
  return ObjectHead::For(destination, CZulServer::GetLocalLID(), lid, did, Scope::NoScope, ObjectHead::kQueuedMode);
}

}  // namespace

// Tells whether this server stamps a change of a value. Take 5 as the local server. On the first
// hop an object of 5 is stamped here, and so is an object of 7 unless the value's type belongs to
// 5. On a later hop only a type of 5 counts, whichever server has the object.
bool zul::StampsHere(bool firstHop, LID objectLID, LID typeLID) {
  const LID local = CZulServer::GetLocalLID();
  return firstHop ? objectLID == local || typeLID != local : typeLID == local;
}

CZulDateTime zul::StampOf(const CZulObject& object, const CZulDateTime& time) {
  // For another server's object the given time is ignored. The stamp already known here is kept,
  // without asking that server for a newer one.
  if (object.GetLocationID() != CZulServer::GetLocalLID()) return object.GetLastModified(/*fetch=*/false);
  // A default date is the present moment, and the later of the two wins. With a clock at 10:05, a
  // given 10:00 becomes 10:05, while 10:07 stays, so the result never lies before now.
  const CZulDateTime now;
  return time < now ? now : time;
}

CZulObjectProtectionCmdRep::CZulObjectProtectionCmdRep(const CZulObject& object, const CZulDateTime& time)
    : CZulObjectChangeCmdRep(object, LocalFlag::Normal, time) {}

CZulObjectProtectionCmdRep::CZulObjectProtectionCmdRep(const CZulObject& object, const CZulDateTime& time,
                                                       const CZulDateTime& lastModified,
                                                       const CZulDateTime& conflictTime)
    : CZulObjectChangeCmdRep(object, LocalFlag::Normal, time) {
  // Set after the base constructor has run, so the times handed in replace whatever it put there.
  m_LastModified = lastModified;
  m_ConflictTime = conflictTime;
}

// Works from numbers alone and needs no object in memory, which suits a command that only has to
// reach Execute.
CZulObjectProtectionCmdRep::CZulObjectProtectionCmdRep(LID lid, DID did, Scope scope, const CZulDateTime& time)
    : CZulObjectChangeCmdRep(lid, did, scope, LocalFlag::Normal) {
  m_Time = time;
}

bool CZulObjectProtectionCmdRep::QueueRequest() {
  // The entry is kept with the object's own server, and the request then counts as accepted.
  CZulServer::FindServer(m_LID).CacheCommand(Queued());
  return true;
}

bool CZulObjectProtectionCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  // Declared first so that the object held in BeforeExecute is let go on every way out, also when
  // something below throws.
  const ObjectRelease release(*this);
  // A server that is neither the first on the way nor the one that makes the change has nothing to
  // update, and hands the result on.
  if (!firstHop && !direct) return done;
  // A change that failed goes on only if it is taken as a conflict. From here on it is treated
  // like one that was made.
  if (!done && !TakeConflict(firstHop, direct)) return false;
  const CZulObject object = Object();
  if (!direct) {
    // Reached only on the first hop, where the object belongs to another server. The local copy
    // follows that server's answer, and no access notice is posted on this path.
    FollowOwner(object, [&] { Mirror(object); });
    return true;
  }
  {
    // The lock covers only the exchange of the list. It is gone before the stamp is set and
    // listeners are told.
    const CZulObjectOIDRepWriteAccessor data(object);
    data->m_ACL = Changed(data->m_ACL);
  }
  object.SetLastModified(m_Time);
  PostObjectAclChanged(object);
  return true;
}

void CZulObjectProtectionCmdRep::Log() {
  // A change bound for the local server needs no entry, as there is nobody to pass it on to.
  if (GetDestinationLID() == CZulServer::GetLocalLID()) return;
  CZulServer::FindServer(GetDestinationLID()).AddEntry(Logged());
}

ObjectHead CZulObjectProtectionCmdRep::HeadFor(LID destination, int32_t mode) const {
  // The object's server is named twice, first as the one whose users head the entry and then as
  // part of the object's key. ConflictHead differs in the first.
  return ObjectHead::For(destination, m_LID, m_LID, m_DID, m_Scope, mode);
}

// A new access list.

CZulObjectSetACLCmdRep::CZulObjectSetACLCmdRep(const CZulObject& object, const CZulACL& acl, const CZulDateTime& time)
    : CZulObjectProtectionCmdRepT(object, time), m_ACL(acl) {}

CZulObjectSetACLCmdRep::CZulObjectSetACLCmdRep(const CZulObject& object, const CZulACL& acl, const CZulDateTime& time,
                                               const CZulDateTime& lastModified, const CZulDateTime& conflictTime)
    : CZulObjectProtectionCmdRepT(object, time, lastModified, conflictTime), m_ACL(acl) {}

CZulObjectSetACLCmdRep::CZulObjectSetACLCmdRep(LID lid, DID did, Scope scope, const CZulACL& acl,
                                               const CZulDateTime& time)
    : CZulObjectProtectionCmdRepT(lid, did, scope, time), m_ACL(acl) {}

bool CZulObjectSetACLCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  // Rights and times are checked only where the change is made. The other servers on its way let
  // it pass.
  if (!direct) return true;
  const CZulObject object = CheckedObject();
  // Held before the access list is read, so that the list the rights are checked against is still
  // the one in force when the change is written.
  HoldObject(object);
  const CZulUser user = CZulSession::GetEffectiveUser(m_LID);
  // NoACL asks for the user's default list. It must be filled in before the owner is set below, or
  // the default would bring its own owner along.
  if (m_ACL == CZulACL::NoACL) m_ACL = user.GetDefaultACL();
  if (!user.CanProtectObject()) throw CZulSecurityException(Error::CannotChangePermissions);
  const CZulACL current = object.GetACL();
  // The general right checked above is not enough by itself. The user must also be allowed by the
  // current list or own the object, so an owner whom the list leaves out can still change it.
  if (!current.CanModifyAccess(user) && !(current.GetOwner() == user)) {
    throw CZulSecurityException(Error::CannotChangePermissions);
  }
  // The owner has a change of its own.
  m_ACL.SetOwner(current.GetOwner());
  // The conflict check comes before StampNow, while m_Time is still the time that the change
  // brought with it.
  CheckConflictTime(object);
  StampNow();
  CheckStale(object);
  return true;
}

void CZulObjectSetACLCmdRep::Execute(CZulODBCConnection& database) {
  database.Borrow<CZulODBCObjectSetACLStatement>().Execute(m_Time, m_ACL.Encode(), {m_LID, m_DID});
}

CZulACL CZulObjectSetACLCmdRep::Changed(const CZulACL& current) const {
  CZulACL acl = m_ACL;
  // The owner comes from the list in memory, so replacing the entries never replaces the owner as
  // well.
  acl.SetOwner(current.GetOwner());
  return acl;
}

// A new owner.

CZulObjectSetOwnerCmdRep::CZulObjectSetOwnerCmdRep(const CZulObject& object, const CZulUser& owner,
                                                   const CZulDateTime& time)
    : CZulObjectProtectionCmdRepT(object, time), m_Owner(owner), m_OwnerDID(KeyOf(owner).did) {}

CZulObjectSetOwnerCmdRep::CZulObjectSetOwnerCmdRep(const CZulObject& object, const CZulUser& owner,
                                                   const CZulDateTime& time, const CZulDateTime& lastModified,
                                                   const CZulDateTime& conflictTime)
    : CZulObjectProtectionCmdRepT(object, time, lastModified, conflictTime),
      m_Owner(owner),
      m_OwnerDID(KeyOf(owner).did) {}

CZulObjectSetOwnerCmdRep::CZulObjectSetOwnerCmdRep(const CZulObject& object, OIDKey owner, const CZulDateTime& time,
                                                   const CZulDateTime& lastModified, const CZulDateTime& conflictTime)
    : CZulObjectSetOwnerCmdRep(object, CZulUser(CZulOID::MakeOID(owner.lid, owner.did, Scope::User)), time,
                               lastModified, conflictTime) {}

// Leaves m_Owner unset and keeps only the number. That is enough for Execute, but Changed needs
// the user and would not find it here.
CZulObjectSetOwnerCmdRep::CZulObjectSetOwnerCmdRep(LID lid, DID did, Scope scope, OIDKey owner,
                                                   const CZulDateTime& time)
    : CZulObjectProtectionCmdRepT(lid, did, scope, time), m_OwnerDID(owner.did) {}

bool CZulObjectSetOwnerCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  if (!direct) return true;
  const CZulObject object = CheckedObject();
  HoldObject(object);
  const CZulACL current = object.GetACL();
  // Execute binds this number and not the user, so it is taken anew from m_Owner before the row is
  // written.
  m_OwnerDID = KeyOf(m_Owner).did;
  const bool changes = !(current.GetOwner() == m_Owner);
  if (changes) {
    const CZulUser user = CZulSession::GetEffectiveUser(m_LID);
    // Either right is enough here: the user's general one or one given by the object's current
    // list. For a new access list the general right is required in any case.
    if (!user.CanTakeOwnership() && !current.CanTakeOwnership(user)) {
      throw CZulSecurityException(Error::CannotTakeOwnership);
    }
    // Only a change that brings its own time is checked for conflicts.
    if (m_Time == CZulDateTime::NoDate) {
      StampNow();
    } else {
      CheckConflictTime(object);
    }
  }
  // Checked even when the owner stays the same, so that a sender with an old copy still learns of
  // it.
  CheckStale(object);
  // When the object already has this owner, the hold is given back here and false is returned. No
  // stamp was taken, so the object keeps its time.
  if (!changes) ReleaseObject();
  return changes;
}

// The logged form turns a missing owner into a default key through KeyOf. The other form passes on
// the numbers just as the user object gives them.
OIDKey CZulObjectSetOwnerCmdRep::Recorded(bool logged) const {
  if (!logged) return {m_Owner.GetLocationID(), m_Owner.GetDataID()};
  const StoredKey owner = KeyOf(m_Owner);
  return {owner.lid, owner.did};
}

void CZulObjectSetOwnerCmdRep::Execute(CZulODBCConnection& database) {
  database.Borrow<CZulODBCObjectSetOwnerStatement>().Execute(m_Time, m_OwnerDID, {m_LID, m_DID});
}

CZulACL CZulObjectSetOwnerCmdRep::Changed(const CZulACL& current) const {
  // The counterpart of the access list's version: the entries stay and only the owner is
  // exchanged.
  CZulACL acl = current;
  acl.SetOwner(m_Owner);
  return acl;
}

// The stamp of a change.

CZulObjectSetTimestampCmdRep::CZulObjectSetTimestampCmdRep(const CZulObject& object, const CZulDateTime& time,
                                                           const CZulDateTime& conflictTime)
    : m_LID(object.GetLocationID()),
      m_DID(object.GetDataID()),
      m_Scope(object.GetScope()),
      m_LastModified(object.GetLastModified(/*fetch=*/false)),
      m_Time(time),
      m_ConflictTime(conflictTime) {}

// Takes the modifier as a key and leaves m_Modifier unset, since Execute needs no more than the
// key.
CZulObjectSetTimestampCmdRep::CZulObjectSetTimestampCmdRep(LID lid, DID did, Scope scope, StoredKey modifier,
                                                           const CZulDateTime& time, const CZulDateTime& conflictTime)
    : m_LID(lid), m_DID(did), m_Scope(scope), m_ModifierKey(modifier), m_Time(time), m_ConflictTime(conflictTime) {}

CZulObjectSetTimestampCmdRep::CZulObjectSetTimestampCmdRep(LID lid, DID did, Scope scope, const CZulUser& modifier,
                                                           const CZulDateTime& time, const CZulDateTime& conflictTime)
    : CZulObjectSetTimestampCmdRep(lid, did, scope, KeyOf(modifier), time, conflictTime) {
  // The constructor called above fills only the key. The user itself is kept too, because Queued
  // records it and AfterExecute puts it into the object.
  m_Modifier.Rebind(modifier);
}

bool CZulObjectSetTimestampCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  if (!direct) return true;
  const CZulObject object = CZulObject::FindObject(m_LID, m_DID, /*mustExist=*/true);
  // The real user of the session is recorded, not the effective one that the access checks use. If
  // that is Nobody, the object's last modifier is kept, so a change without a user does not wipe
  // the name.
  m_Modifier.Rebind(CZulSession::GetRealUser(m_LID));
  if (m_Modifier == CZulUser::Nobody) m_Modifier.Rebind(CZulObjectOIDRepReadAccessor(object)->m_LastModifier);
  // Taken only now that the modifier is settled, because the statement stores the key.
  m_ModifierKey = KeyOf(m_Modifier);
  if (m_Time == CZulDateTime::NoDate) m_Time = CZulDateTime();
  // The statement writes both times at once. A conflict time that was not given is therefore read
  // from the object and written back unchanged.
  if (m_ConflictTime == CZulDateTime::NoDate) m_ConflictTime = object.GetConflictTime();
  return true;
}

bool CZulObjectSetTimestampCmdRep::QueueRequest() {
  CZulServer::FindServer(m_LID).CacheCommand(
      Queued(GetDestinationLID(), m_LID, m_DID, m_Scope, m_Modifier, m_Time, m_ConflictTime));
  return true;
}

CZulLogEntry CZulObjectSetTimestampCmdRep::Queued(LID destination, LID lid, DID did, Scope scope, const CZulUser& user,
                                                  const CZulDateTime& modified, const CZulDateTime& conflictTime) {
  // The stamp that the object has so far is recorded beside the new one. It is fetched if need be,
  // unlike in the constructor, which takes what is known here.
  const CZulDateTime lastModified =
      CZulObject::FindObject(lid, did, /*mustExist=*/true).GetLastModified(/*fetch=*/true);
  return CZulObjectLogEntryRep::Queued(
      ObjectHead::For(destination, lid, lid, did, scope, ObjectHead::kQueuedMode),
      QueuedObjectSetTimestamp{RecordedOID::Of(user), lastModified, modified, conflictTime});
}

void QueuedObjectSetTimestamp::Write(const ObjectHead& head, CZulODBCConnection& database) const {
  CZulObjectSetTimestampCmd(head.lid, head.did, head.scope, StoredKey{user.lid, user.did}, modified, conflictTime)
      .RunOn(database);
}

void CZulObjectSetTimestampCmdRep::Execute(CZulODBCConnection& database) {
  database.Borrow<CZulODBCObjectSetTimestampStatement>().Execute(m_Time, m_ConflictTime, m_ModifierKey, {m_LID, m_DID});
}

bool CZulObjectSetTimestampCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  if (!firstHop && !direct) return done;
  // On the first hop the object must be there. Further on it may be absent from memory, and then
  // the written row is all there is to do.
  const CZulObject object = CZulObject::FindObject(m_LID, m_DID, /*mustExist=*/firstHop);
  if (!done) return false;
  if (!direct) {
    // Makes the same change on the local server. The modifier is not passed, so a direct run there
    // settles it from its own session.
    CZulObjectSetTimestampCmd(object, m_Time, m_ConflictTime).SendLocal();
    return done;
  }
  if (object.IsNull()) return done;
  {
    const CZulObjectOIDRepWriteAccessor data(object);
    // Nobody leaves the earlier modifier in place, as in BeforeExecute.
    if (!(m_Modifier == CZulUser::Nobody)) data->m_LastModifier.Rebind(m_Modifier);
    data->m_ConflictTime = m_ConflictTime;
  }
  // Outside the block, so the write lock is already released. No notice is posted here for a new
  // stamp alone.
  object.SetLastModified(m_Time);
  return done;
}

// The conflict copy.

CZulObjectSetConflictCmdRep::CZulObjectSetConflictCmdRep(LID lid, DID did, Locality to, Locality from)
    : m_LID(lid), m_DID(did), m_NewLocal(static_cast<int32_t>(to)), m_OldLocal(static_cast<int32_t>(from)) {}

bool CZulObjectSetConflictCmdRep::QueueRequest() {
  CZulServer::FindServer(m_LID).CacheCommand(Queued(GetDestinationLID(), m_LID, m_DID, m_NewLocal, m_OldLocal));
  return true;
}

CZulLogEntry CZulObjectSetConflictCmdRep::Queued(LID destination, LID lid, DID did, int32_t to, int32_t from) {
  // The new state goes in first and the old one second. Write reads them back in the same order,
  // so both places must change together.
  return CZulObjectLogEntryRep::Queued(ConflictHead(destination, lid, did), QueuedObjectSetConflict{to, from});
}

void QueuedObjectSetConflict::Write(const ObjectHead& head, CZulODBCConnection& database) const {
  CZulObjectSetConflictCmd(head.lid, head.did, static_cast<Locality>(first), static_cast<Locality>(second))
      .RunOn(database);
}

void CZulObjectSetConflictCmdRep::Execute(CZulODBCConnection& database) {
  const auto to = static_cast<Locality>(m_NewLocal);
  database.Borrow<CZulODBCObjectSetConflictStatement>().Execute(to, {m_LID, m_DID});
  // The old state is passed as well, to pick out the value rows that change with the object. Going
  // from RemoteCopy to ConflictCopy, rows marked 0 become 2, while those marked 1, of the local
  // server's types, stay 1. That is the rule of ValueLocality.
  database.Borrow<CZulODBCObjectSetConflictValuesStatement>().Execute(to, {m_LID, m_DID},
                                                                      static_cast<Locality>(m_OldLocal));
}

CZulObjectRemoveConflictCmdRep::CZulObjectRemoveConflictCmdRep(LID lid, DID did) : m_LID(lid), m_DID(did) {}

bool CZulObjectRemoveConflictCmdRep::QueueRequest() {
  CZulServer::FindServer(m_LID).CacheCommand(Queued(GetDestinationLID(), m_LID, m_DID));
  return true;
}

CZulLogEntry CZulObjectRemoveConflictCmdRep::Queued(LID destination, LID lid, DID did) {
  // The head already names the object, so the record itself is empty.
  return CZulObjectLogEntryRep::Queued(ConflictHead(destination, lid, did), QueuedObjectRemoveConflict{});
}

void QueuedObjectRemoveConflict::Write(const ObjectHead& head, CZulODBCConnection& database) const {
  CZulObjectRemoveConflictCmd(head.lid, head.did).RunOn(database);
}

void CZulObjectRemoveConflictCmdRep::Execute(CZulODBCConnection& database) {
  database.Borrow<CZulODBCObjectRemoveConflictStatement>().Execute({m_LID, m_DID});
  database.Borrow<CZulODBCObjectRemoveConflictValuesStatement>().Execute({m_LID, m_DID});
}

// The copy in memory is forgotten with what it was filed under, and the next use fetches it again.
bool CZulObjectRemoveConflictCmdRep::AfterExecute(bool done, bool /*firstHop*/, bool direct) {
  if (!done) return false;
  if (!direct) return true;
  const CZulObject object = CZulObject::FindObject(m_LID, m_DID, /*mustExist=*/false);
  // An object that is not in memory is not filed anywhere through this copy, and only the rows
  // mattered.
  if (object.IsNull()) return true;
  {
    const CZulObjectOIDRepReadAccessor data(object);
    // True for each value, since none of them is to remain and there is no need to count those
    // that share a type. The values must still be in memory at this point, which is why unfiling
    // comes before Collapse.
    for (const CZulAttribute& attribute : data->m_Attributes) UnfileValue(object, attribute, /*lastOfType=*/true);
    for (const CZulKeyword& keyword : AllKeywords(*data)) UnfileValue(object, keyword, /*lastOfType=*/true);
  }
  // The read lock ended with the block above. The server drops the object first, so that it is no
  // longer listed there when its contents go.
  CZulServer::FindServer(m_LID).RemoveObject(object);
  object.Collapse();
  return true;
}
