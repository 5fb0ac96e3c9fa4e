/*
 * Changes, stores, loads and deletes types in the database, in their cached data and in
 * CZulTypeTable, and keeps the three in step. A user's change passes through BeforeExecute,
 * Execute and AfterExecute. Where `direct` is true, the first checks rights and reserves names,
 * Execute writes the row, and the last updates cache and table and tells the listeners. Where it
 * is false, the first server on the way sends the same change to its local copy once it is done.
 * Changes are also turned into log entries, from which they can be repeated later.
 */
#include "commands/type/TypeCommands.h"

#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/servers/CZulNotifyData.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>

#include "commands/value/TypeValueCommands.h"
#include "database/statements/TableStatements.h"
#include "database/statements/TypeStatements.h"
#include "foundation/Text.h"
#include "types/CZulTypeRep.h"
#include "types/CZulTypeTable.h"

using namespace zul;

namespace {

CZulUser EffectiveUser(LID lid) { return CZulSession::GetEffectiveUser(lid); }

// The null test comes first, so that a null user never counts as the owner of a type that has
// none.
bool IsOwner(const CZulUser& user, const CZulType& type) { return !user.IsNull() && user == type.GetOwner(); }

// Looks only in CZulTypeTable, so a type that is stored but was not entered there raises
// InvalidType too.
CZulType KnownType(LID lid, DID did) {
  CZulType type = CZulTypeTable::FindByOID(lid, did);
  if (type.IsNull()) throw CZulException(Error::InvalidType);
  return type;
}

// A key with either number 0 means no parent and gives NoType. A full key that the table does not
// know raises, so a caller can take a null result as "none" and never as "not found".
CZulType ParentOf(OIDKey key) {
  if (key.lid == 0 || key.did == 0) return CZulType::NoType;
  CZulType parent = CZulTypeTable::FindByOID(key.lid, key.did);
  if (parent.IsNull()) throw CZulException(Error::InvalidType);
  return parent;
}

/// What a server that changed one of its types owes the others: its type change mark, and the listeners.
void Announce(Notification code, const CZulType& type) {
  // The mark is for our own types only. A change to a copy of another server's type still reaches
  // the listeners.
  if (type.GetLocationID() == CZulServer::GetLocalLID()) CZulServer::LocalServer.TypeChanged();
  CZulNotifyOIDData::NotifyEveryone(code, type);
}

// NoDate becomes the current time, and any other time is kept. That is how a repeated change on a
// local copy ends up with the same time as the original.
CZulDateTime NowUnless(const CZulDateTime& timestamp) {
  return timestamp == CZulDateTime::NoDate ? CZulDateTime() : timestamp;
}

}  // namespace

CZulString zul::TypeNameOf(const CZulString& name) { return CZulString(CutToCharacters(name.View(), 80)); }

// Leaves `timestamp` unset, because the cached data does not hold the time of the change. A caller
// that stores the row fills it in first, as the insert and the replace do.
CZulODBCTypeRecord zul::RowOf(const CZulType& type) {
  const CZulTypeOIDRepAccessor data(type);
  CZulODBCTypeRecord row;
  row.oid = {type.GetScope(), type.GetLocationID(), type.GetDataID()};
  row.acl = data->m_ACL.Encode();
  const CZulUser owner = data->m_ACL.GetOwner();
  // Only the DID of the owner is kept, with 0 for none. CacheRow puts the type's own LID back:
  // owner 7 of a type with LID 3 is read as user 7 of server 3.
  row.ownerDID = owner.IsNull() ? 0 : owner.GetDataID();
  if (const CZulType& parent = data->m_Parent; !parent.IsNull()) {
    row.parent = {parent.GetScope(), parent.GetLocationID(), parent.GetDataID()};
  }
  row.name = data->m_Name;
  row.internalName = data->m_InternalName;
  row.isNative = data->m_IsNative;
  row.isPrivate = data->m_IsPrivate;
  row.isInternal = data->m_IsInternal;
  row.isPredefined = data->m_IsPredefined;
  row.isLocal = data->m_IsLocal;
  row.isConflictFree = data->m_IsConflictFree;
  return row;
}

void zul::CacheRow(const CZulType& type, const CZulODBCTypeRecord& row) {
  // What may raise comes first, so that nothing is left half made.
  const CZulUser owner = row.ownerDID == 0 ? CZulUser::Nobody : CZulUser(row.oid.lid, row.ownerDID);
  const CZulACL acl = CZulACL::MakeACL(owner, row.acl, /*intern=*/true);
  // Made from its numbers without a look into CZulTypeTable, so a child's row can be cached before
  // its parent has entered the table.
  const CZulType parent =
      row.parent.did == 0 ? CZulType::NoType : CZulType(row.parent.lid, row.parent.did, row.parent.scope);
  auto* data = new CZulTypeRep;
  data->m_Name = row.name;
  data->m_InternalName = row.internalName;
  data->m_ACL = acl;
  data->m_Parent = parent;
  data->m_IsNative = row.isNative;
  data->m_IsPrivate = row.isPrivate;
  data->m_IsInternal = row.isInternal;
  data->m_IsPredefined = row.isPredefined;
  data->m_IsLocal = row.isLocal;
  data->m_IsConflictFree = row.isConflictFree;
  // Nothing is fetched, since the data put in here replaces whatever the type had.
  CZulTypeOIDRepWriteAccessor(type, /*fetch=*/false).SetDataRep(data);
  type.SetLastModified(row.timestamp);
}

CZulTypeChangeCmdRep::CZulTypeChangeCmdRep(const CZulType& type, const CZulDateTime& timestamp)
    : m_LID(type.GetLocationID()), m_DID(type.GetDataID()), m_Timestamp(timestamp) {}

CZulType CZulTypeChangeCmdRep::Type() const { return KnownType(m_LID, m_DID); }

// Either the general right or ownership is enough. The right is tested before the predefined flag,
// so a user without it gets the security exception for a predefined type as well.
void CZulTypeChangeCmdRep::RequireModifyRight(const CZulType& type, bool predefinedToo) const {
  const CZulUser user = EffectiveUser(m_LID);
  if (!user.CanModifyType() && !IsOwner(user, type)) throw CZulSecurityException(Error::CannotModifyTypes);
  if (predefinedToo && type.IsPredefined()) throw CZulException(Error::TypeInUse);
}

// Only the server that makes the change checks it; the others pass it on. Check runs before
// Changes, so a user without the right is refused even if the change would alter nothing.
bool CZulTypeChangeCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  if (!direct) return true;
  const CZulType type = Type();
  Check(type);
  if (!Changes(type)) return false;
  // Fixed before Execute, so that the row, the cached data and the reply all carry one and the
  // same time.
  m_Timestamp = NowUnless(m_Timestamp);
  return true;
}

// Has three outcomes: a failure gives back a reserved name, a server on the way at most repeats
// the change on its copy, and the executing server brings cache, table and listeners up to date
// with the row.
bool CZulTypeChangeCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  if (!done) {
    // A check that failed before it reserved a name leaves nothing to drop.
    if (const CZulType type = CZulTypeTable::FindByOID(m_LID, m_DID); direct && !type.IsNull()) {
      // At this point Apply has not run, so the type still has its old internal name.
      Release(type, type.GetInternalName(), /*done=*/false);
    }
    return false;
  }
  if (!direct) {
    // By now the reply has brought the time that the executing server gave, and Mirror passes it
    // on.
    if (firstHop) Mirror();
    return true;
  }
  const CZulType type = Type();
  // Read before Apply overwrites it, since Release needs the old name to drop it from the table.
  const CZulString formerInternalName = type.GetInternalName();
  {
    // The block ends the write access before the name is released and the listeners are told.
    const CZulTypeOIDRepWriteAccessor data(type);
    Apply(*data);
  }
  Release(type, formerInternalName, /*done=*/true);
  type.SetLastModified(m_Timestamp);
  Announce(Announcement(), type);
  return true;
}

CZulTypeSetNameCmdRep::CZulTypeSetNameCmdRep(const CZulType& type, const CZulString& name,
                                             const CZulDateTime& timestamp)
    : CZulCmdRepT(type, timestamp), m_Name(name) {}

void CZulTypeSetNameCmdRep::Check(const CZulType& type) const {
  RequireModifyRight(type, /*predefinedToo=*/true);
  // A rename to the name that the type already has reserves nothing. BeforeExecute then makes the
  // same test and stops, so no reservation is left behind.
  if (!Changes(type)) return;
  // Taken at once, so that a rename to the same name that runs meanwhile is refused.
  m_Reserved = CZulTypeTable::ReserveName(type, CZulType::MakeInternalName(m_Name));
}

// Drops whichever of the two names the type does not end up with. When "Colour" is renamed to
// "Hue", success drops the internal name of "Colour" and failure drops that of "Hue". Without a
// reservation neither is touched.
void CZulTypeSetNameCmdRep::Release(const CZulType& type, const CZulString& formerInternalName, bool done) const {
  if (!m_Reserved) return;
  CZulTypeTable::DropName(type, done ? formerInternalName : CZulType::MakeInternalName(m_Name));
}

// Compares with the name as cut to 80 characters. If a type has a name of 80 characters, a new
// name of 85 that begins with those same 80 is no change.
bool CZulTypeSetNameCmdRep::Changes(const CZulType& type) const { return type.GetName() != TypeNameOf(m_Name); }

void CZulTypeSetNameCmdRep::Execute(CZulODBCConnection& database) {
  Store<CZulODBCTypeSetNameStatement>(database, m_Name, CZulType::MakeInternalName(m_Name));
}

void CZulTypeSetNameCmdRep::Apply(CZulTypeRep& data) const {
  data.m_Name = TypeNameOf(m_Name);
  data.m_InternalName = CZulType::MakeInternalName(m_Name);
}

void CZulTypeSetNameCmdRep::Mirror() const { CZulTypeSetNameCmd(Type(), m_Name, m_Timestamp).SendLocal(); }

CZulTypeSetOwnerCmdRep::CZulTypeSetOwnerCmdRep(const CZulType& type, const CZulUser& owner,
                                               const CZulDateTime& timestamp)
    : CZulCmdRepT(type, timestamp), m_Owner(owner) {}

// Two things are needed: the right to protect types, and leave to take ownership, which may come
// from the user's own rights or from the type's access list.
void CZulTypeSetOwnerCmdRep::Check(const CZulType& type) const {
  const CZulUser user = EffectiveUser(m_LID);
  if (!user.CanProtectType() || !(user.CanTakeOwnership() || type.GetACL().CanTakeOwnership(user))) {
    throw CZulSecurityException(Error::CannotChangeTypeSecurity);
  }
}

bool CZulTypeSetOwnerCmdRep::Changes(const CZulType& type) const { return !(type.GetOwner() == m_Owner); }

// An owner that is null is stored as DID 0, which CacheRow reads back as Nobody.
void CZulTypeSetOwnerCmdRep::Execute(CZulODBCConnection& database) {
  Store<CZulODBCTypeSetOwnerStatement>(database, m_Owner.IsNull() ? 0 : m_Owner.GetDataID());
}

void CZulTypeSetOwnerCmdRep::Apply(CZulTypeRep& data) const { data.m_ACL.SetOwner(m_Owner); }

void CZulTypeSetOwnerCmdRep::Mirror() const { CZulTypeSetOwnerCmd(Type(), m_Owner, m_Timestamp).SendLocal(); }

CZulTypeSetACLCmdRep::CZulTypeSetACLCmdRep(const CZulType& type, const CZulACL& acl, const CZulDateTime& timestamp)
    : CZulCmdRepT(type, timestamp), m_ACL(acl) {}

// The right to protect types is not enough by itself. The user must also own the type or be
// allowed by its present access list, not the new one, to modify access.
void CZulTypeSetACLCmdRep::Check(const CZulType& type) const {
  const CZulUser user = EffectiveUser(m_LID);
  if (!user.CanProtectType() || !(IsOwner(user, type) || type.GetACL().CanModifyAccess(user))) {
    throw CZulSecurityException(Error::CannotChangeTypeSecurity);
  }
}

// The owner has a column of its own, which this leaves alone.
bool CZulTypeSetACLCmdRep::Changes(const CZulType& type) const { return type.GetACL().Encode() != m_ACL.Encode(); }

void CZulTypeSetACLCmdRep::Execute(CZulODBCConnection& database) {
  Store<CZulODBCTypeSetACLStatement>(database, m_ACL.Encode());
}

// The new list may carry another owner or none, so the present owner is saved before the
// assignment and put back after it. Changing the owner is left to CZulTypeSetOwnerCmdRep, which
// has its own check.
void CZulTypeSetACLCmdRep::Apply(CZulTypeRep& data) const {
  const CZulUser owner = data.m_ACL.GetOwner();
  data.m_ACL = m_ACL;
  data.m_ACL.SetOwner(owner);
}

void CZulTypeSetACLCmdRep::Mirror() const { CZulTypeSetACLCmd(Type(), m_ACL, m_Timestamp).SendLocal(); }

CZulLogEntry CZulTypeSetACLCmdRep::MakeLogEntry() const { return Recorded<CZulTypeSetACLCmdRep>(m_ACL); }

CZulTypeSetLocalCmdRep::CZulTypeSetLocalCmdRep(const CZulType& type, bool isLocal, const CZulDateTime& timestamp)
    : CZulCmdRepT(type, timestamp), m_IsLocal(isLocal) {}

// The flag is part of what a type is, and takes the right to change the type.
void CZulTypeSetLocalCmdRep::Check(const CZulType& type) const { RequireModifyRight(type, /*predefinedToo=*/false); }

bool CZulTypeSetLocalCmdRep::Changes(const CZulType& type) const { return type.IsLocal() != m_IsLocal; }

void CZulTypeSetLocalCmdRep::Execute(CZulODBCConnection& database) {
  Store<CZulODBCTypeSetLocalStatement>(database, m_IsLocal);
}

void CZulTypeSetLocalCmdRep::Apply(CZulTypeRep& data) const { data.m_IsLocal = m_IsLocal; }

void CZulTypeSetLocalCmdRep::Mirror() const { CZulTypeSetLocalCmd(Type(), m_IsLocal, m_Timestamp).SendLocal(); }

// A null parent is kept as a key of zeros, which ParentOf turns back into NoType.
CZulTypeSetParentCmdRep::CZulTypeSetParentCmdRep(const CZulType& type, const CZulType& parent,
                                                 const CZulDateTime& timestamp)
    : CZulCmdRepT(type, timestamp),
      m_Parent(parent.IsNull() ? OIDKey{} : OIDKey{parent.GetLocationID(), parent.GetDataID()}) {}

// Climbs from the new parent to the top and raises if it meets the type. With A above B and B
// above C, filing A under C visits C, B and then A, and is refused. Filing a type under itself
// fails at the first step. With no parent the loop does not run.
void CZulTypeSetParentCmdRep::Check(const CZulType& type) const {
  RequireModifyRight(type, /*predefinedToo=*/true);
  // A type may not come to stand above itself.
  for (CZulType ancestor = ParentOf(m_Parent); !ancestor.IsNull(); ancestor = ancestor.GetParent()) {
    if (ancestor == type) throw CZulException(Error::InvalidType);
  }
}

bool CZulTypeSetParentCmdRep::Changes(const CZulType& type) const { return !(type.GetParent() == ParentOf(m_Parent)); }

// The key has no scope, but the stored parent needs one, so the parent is looked up for it. No
// parent is stored as an empty StoredOID.
void CZulTypeSetParentCmdRep::Execute(CZulODBCConnection& database) {
  const CZulType parent = ParentOf(m_Parent);
  Store<CZulODBCTypeSetParentStatement>(
      database, parent.IsNull() ? StoredOID{} : StoredOID{parent.GetScope(), m_Parent.lid, m_Parent.did});
}

void CZulTypeSetParentCmdRep::Apply(CZulTypeRep& data) const { data.m_Parent = ParentOf(m_Parent); }

void CZulTypeSetParentCmdRep::Mirror() const {
  CZulTypeSetParentCmd(Type(), ParentOf(m_Parent), m_Timestamp).SendLocal();
}

CZulTypeInsertCmdRep::CZulTypeInsertCmdRep(const CZulType& type, const CZulDateTime& timestamp)
    : m_Type(type), m_Timestamp(timestamp) {}

// The order matters: the type and the user's right are tested before the name is reserved, so that
// a refused insert holds no name. The DID comes last, so that none is drawn for a type whose name
// is taken.
bool CZulTypeInsertCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  if (!direct) return true;
  if (m_Type.IsNull() || !IsTypeScope(m_Type.GetScope())) throw CZulException(Error::InvalidType);
  if (!EffectiveUser(m_Type.GetLocationID()).CanCreateType()) throw CZulSecurityException(Error::CannotModifyTypes);
  // Held from here, so that nothing else takes the name before the type is in the table.
  m_Reserved = CZulTypeTable::ReserveName(m_Type, m_Type.GetInternalName());
  if (!m_Reserved) {
    throw CZulException(m_Type.GetScope() == Scope::AttributeType ? Error::DuplicateCategory : Error::DuplicateField);
  }
  // A type that was deleted gets its former DID again, so that what names it by that DID fits once
  // more. A type that never had one reports 0 and draws the next DID of its server.
  m_DID = m_Type.GetOriginalDataID();
  if (m_DID == 0) m_DID = m_Type.GetServer().GetNextDID();
  m_Timestamp = NowUnless(m_Timestamp);
  return true;
}

// The type itself does not have the new DID and time yet, so they are written into the row only.
// If the statement raises, the type is unchanged.
void CZulTypeInsertCmdRep::Execute(CZulODBCConnection& database) {
  CZulODBCTypeRecord row = RowOf(m_Type);
  row.oid.did = m_DID;
  row.timestamp = m_Timestamp;
  database.Borrow<CZulODBCTypeInsertStatement>().Execute(row);
}

bool CZulTypeInsertCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  if (!done) {
    // Gives the name back, so that a later insert can use it. m_Reserved is false if the insert
    // was refused before or at the reservation, and then the name is not ours to drop.
    if (m_Reserved) CZulTypeTable::DropName(m_Type, m_Type.GetInternalName());
    return false;
  }
  // A logged insert that is replayed finds the type here already, with the changes that were logged after it, and
  // leaves it so.
  if (!direct && firstHop && IsInOurCopy()) return true;
  // The type becomes a stored one only here, after the row is written. Both the table entry and
  // the local insert below need it to have its DID.
  m_Type.SetDataID(m_DID);
  m_Type.SetLastModified(m_Timestamp);
  if (direct) {
    CZulTypeTable::AddType(m_Type);
    // A type that comes back from its deletion, or was given choices before it was stored, has them stored now.
    if (const CZulList<CZulValue> choices = m_Type.GetValueList(); Recurses() && !choices.empty()) {
      // Sent with the time of the insert, so that storing the choices does not make the type look
      // changed later than it was.
      CZulTypeSetValuesCmd(m_Type, choices, m_Timestamp).SendLocal();
    }
    Announce(Notification::TypeInserted, m_Type);
  } else if (firstHop) {
    // Our copy is inserted by a command of its own, which runs with `direct` set and so enters the
    // type in the table and tells the listeners here.
    CZulTypeInsertCmd(m_Type, m_Timestamp).SendLocal();
  }
  return true;
}

// Asks by m_DID, the number that the server gave, because m_Type may not have it yet.
bool CZulTypeInsertCmdRep::IsInOurCopy() const {
  return !CZulTypeTable::FindByOID(m_Type.GetLocationID(), m_DID).IsNull();
}

CZulTypeDeleteCmdRep::CZulTypeDeleteCmdRep(const CZulType& type)
    : m_LID(type.GetLocationID()), m_DID(type.GetDataID()) {}

// The right to delete types or ownership is needed. After that a predefined type is refused, and
// so is one for which GetDIDs still lists objects on its server.
bool CZulTypeDeleteCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  if (!direct) return true;
  const CZulType type = KnownType(m_LID, m_DID);
  const CZulUser user = EffectiveUser(m_LID);
  if (!user.CanDeleteType() && !IsOwner(user, type)) throw CZulSecurityException(Error::CannotRemoveTypes);
  if (type.IsPredefined() || !type.GetDIDs(type.GetServer()).GetDIDs().empty()) {
    throw CZulException(Error::TypeInUse);
  }
  return true;
}

// The choices have rows of their own, which are deleted along with the type's row.
void CZulTypeDeleteCmdRep::Execute(CZulODBCConnection& database) {
  database.Borrow<CZulODBCTypeDeleteStatement>().Execute(m_LID, m_DID);
  database.Borrow<CZulODBCTypeDeleteValuesStatement>().Execute({m_LID, m_DID});
}

bool CZulTypeDeleteCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  if (!done) return false;
  // A server in the middle of the way has neither the type's row to answer for nor the first copy,
  // so it only passes the result on.
  if (!firstHop && !direct) return true;
  const CZulType type = KnownType(m_LID, m_DID);
  if (direct) {
    // The type leaves the table before its DID is cleared. With DID 0 it counts as not stored,
    // though whoever still holds it can go on using the object.
    CZulTypeTable::RemoveType(type);
    type.SetDataID(0);
    Announce(Notification::TypeDeleted, type);
  } else {
    // The copy is deleted by the same command, sent while the type still has its DID, from which
    // the command takes its key.
    CZulTypeDeleteCmd(type).SendLocal();
  }
  return true;
}

CZulTypeDeleteLocalCmdRep::CZulTypeDeleteLocalCmdRep(const CZulType& type)
    : m_LID(type.GetLocationID()), m_DID(type.GetDataID()) {}

// Goes further than CZulTypeDeleteCmdRep, which refuses a type in use: the dependents of the type
// are deleted here too, between its row and its choices.
void CZulTypeDeleteLocalCmdRep::Execute(CZulODBCConnection& database) {
  database.Borrow<CZulODBCTypeDeleteStatement>().Execute(m_LID, m_DID);
  database.Borrow<CZulODBCTypeDeleteDependentsStatement>().Execute({m_LID, m_DID});
  database.Borrow<CZulODBCTypeDeleteValuesStatement>().Execute({m_LID, m_DID});
}

bool CZulTypeDeleteLocalCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  if (!done) return false;
  if (!firstHop && !direct) return true;
  CZulTypeTable::RemoveType(CZulTypeTable::FindByOID(m_LID, m_DID));
  // A copy that this process knows but the table does not is deleted too.
  const CZulType type(CZulOID::FindOID(m_LID, m_DID, /*mustExist=*/false));
  // If this process holds no such object, there is nothing to clear and nobody is told.
  if (type.IsNull()) return true;
  type.SetDataID(0);
  // Tells the listeners directly, not through Announce, so the type change mark of the local
  // server is left alone.
  CZulNotifyOIDData::NotifyEveryone(Notification::TypeDeleted, type);
  return true;
}

CZulTypeFetchCmdRep::CZulTypeFetchCmdRep(const CZulType& type)
    : m_LID(type.GetLocationID()), m_DID(type.GetDataID()), m_Type(type) {}

// Fills the given type in place, so whoever holds it sees the fetched data.
void CZulTypeFetchCmdRep::Execute(CZulODBCConnection& database) {
  // A request from a socket names the type by its numbers alone.
  if (m_Type.IsNull()) m_Type = CZulType(CZulOID::FindOID(m_LID, m_DID, /*mustExist=*/false));
  const auto row = database.Borrow<CZulODBCTypeFetchStatement>().Fetch(m_LID, m_DID);
  // Tested before CacheRow, so that a missing row leaves the cached data as it was.
  if (!row || m_Type.IsNull()) throw CZulException(Error::InvalidType);
  CacheRow(m_Type, *row);
  LoadChoices(database, {m_Type});
}

// The statement only looks the type up; the cached data is not touched. AfterExecute hands the
// outcome to NoteInIndex.
void CZulTypeVerifyCmdRep::Execute(CZulODBCConnection& database) {
  Answer(database.Borrow<CZulODBCTypeVerifyStatement>().Fetch(m_LID, m_DID));
}

bool CZulTypeVerifyCmdRep::AfterExecute(bool done, bool /*firstHop*/, bool /*direct*/) { return NoteInIndex(done); }

// Caches each usable row as it is read and collects the types. They enter CZulTypeTable later,
// through EnterLoaded.
void CZulTypeTableLoadCmdRep::Execute(CZulODBCConnection& database) {
  database.Borrow<CZulODBCTypeTableLoadAllStatement>().ForEachRow([this](const CZulODBCTypeRecord& row) {
    // Rows that do not describe a stored type are passed over, so that one of them does not stop
    // the load of the rest.
    if (!IsTypeScope(row.oid.scope) || row.oid.did == 0) return;
    const CZulType type(row.oid.lid, row.oid.did, row.oid.scope);
    if (type.IsNull()) return;
    CacheRow(type, row);
    m_Types.push_back(type);
  });
  // Called once, after all rows are read, for the whole list instead of type by type.
  LoadChoices(database, m_Types);
}

bool CZulTypeTableLoadCmdRep::AfterExecute(bool done, bool firstHop, bool /*direct*/) {
  if (!done) return false;
  // Only the first server enters the types in its table; a server that merely answers leaves its
  // own table as it is.
  if (firstHop) EnterLoaded();
  return true;
}

void CZulTypeTableLoadCmdRep::DumpFields(CZulDump& dump) const { dump << "TypeList: " << m_Types << endl; }

void CZulTypeTableLoadCmdRep::EnterLoaded() const {
  for (const CZulType& type : m_Types) CZulTypeTable::AddType(type);
}

// A change that is made while the type's server is off line is repeated from these.

CZulTypeSetLocalCmd CZulTypeSetLocalCmdRep::Replayed(const TypeHead& head, std::monostate /*value*/) {
  // The recorded flag is a number: 0 means not local, anything else means local. No time is given,
  // so the executing server uses its own.
  return CZulTypeSetLocalCmd(head.FindType(), head.flag != 0);
}

// DID 0 stands for no parent, as it does in the stored row, and is not looked up.
CZulType CZulTypeSetParentCmdRep::FromRecord(const RecordedOID& parent) {
  return parent.did == 0 ? CZulType::NoType : CZulTypeTable::FindByOID(parent.lid, parent.did);
}

// Passes on the time that the type already has, without fetching. With NoDate the type would get
// the time of the replay.
CZulTypeInsertCmd CZulTypeInsertCmdRep::Replayed(const TypeHead& /*head*/, const CZulType& type) {
  return CZulTypeInsertCmd(type, type.GetLastModified(/*fetch=*/false));
}

CZulLogEntry CZulTypeSetNameCmdRep::MakeLogEntry() const { return Recorded<CZulTypeSetNameCmdRep>(m_Name); }

// Records only the identity of the owner, from which FromRecord makes the user again at replay.
CZulLogEntry CZulTypeSetOwnerCmdRep::MakeLogEntry() const {
  return Recorded<CZulTypeSetOwnerCmdRep>(RecordedOID::Of(m_Owner));
}

// Builds the head itself, because Recorded would leave out the flag, and the flag is all that this
// record has to say.
CZulLogEntry CZulTypeSetLocalCmdRep::MakeLogEntry() const {
  return TypeLogEntry<CZulTypeSetLocalCmdRep>(TypeHead::For(Type(), m_IsLocal ? 1 : 0));
}

// ParentOf raises InvalidType if the parent has left the table by now. No parent is recorded as
// such.
CZulLogEntry CZulTypeSetParentCmdRep::MakeLogEntry() const {
  return Recorded<CZulTypeSetParentCmdRep>(RecordedOID::Of(ParentOf(m_Parent)));
}

// Both are needed: the head says which type and server are meant, and the whole type lets the
// insert be repeated where nothing of it is stored.
CZulLogEntry CZulTypeInsertCmdRep::MakeLogEntry() const {
  return TypeLogEntry<CZulTypeInsertCmdRep>(TypeHead::For(m_Type), m_Type);
}

// An insert on our own server is not logged here, since no other server is owed it. Otherwise the
// entry goes to the list of the server that the type belongs to.
void CZulTypeInsertCmdRep::Log() {
  const LID lid = m_Type.GetLocationID();
  if (!RequiresLogging() || lid == CZulServer::GetLocalLID()) return;
  CZulServer::FindServer(lid).AddEntry(MakeLogEntry());
}

// Raises InvalidType once the type has left the table, so the entry has to be made before the
// local deletion removes it.
CZulLogEntry CZulTypeDeleteCmdRep::MakeLogEntry() const {
  return TypeLogEntry<CZulTypeDeleteCmdRep>(TypeHead::For(KnownType(m_LID, m_DID)));
}

CZulTypeReplaceCmdRep::CZulTypeReplaceCmdRep(const CZulType& type, const CZulDateTime& timestamp)
    : m_Type(type), m_Timestamp(timestamp) {}

// Needs a type that has a DID, since a row is to be rewritten, and the general right to modify
// types; being the owner is not enough here.
bool CZulTypeReplaceCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  if (!direct) return true;
  if (m_Type.IsNull() || m_Type.GetDataID() == 0) throw CZulException(Error::InvalidType);
  if (!EffectiveUser(m_Type.GetLocationID()).CanModifyType()) throw CZulSecurityException(Error::CannotModifyTypes);
  // The carried type may have another name now, which it takes at once.
  m_Reserved = CZulTypeTable::ReserveName(m_Type, m_Type.GetInternalName());
  m_Timestamp = NowUnless(m_Timestamp);
  // Taken before Execute deletes the old row and choices, so that the list to store is fixed by
  // then.
  m_Choices = m_Type.GetValueList();
  return true;
}

void CZulTypeReplaceCmdRep::Execute(CZulODBCConnection& database) {
  CZulODBCTypeRecord row = RowOf(m_Type);
  row.timestamp = m_Timestamp;
  // The delete, the insert and the choices are committed together. RunOn uses the same connection,
  // which puts the choices inside this transaction, and Commit has to stay last.
  Transaction transaction(database);
  database.Borrow<CZulODBCTypeDeleteStatement>().Execute(row.oid.lid, row.oid.did);
  database.Borrow<CZulODBCTypeInsertStatement>().Execute(row);
  // This deletes the old choices, and stores those that the type carries.
  CZulTypeSetValuesCmd(m_Type, m_Choices, m_Timestamp).RunOn(database);
  transaction.Commit();
}

bool CZulTypeReplaceCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  if (!done) {
    if (m_Reserved) CZulTypeTable::DropName(m_Type, m_Type.GetInternalName());
    return false;
  }
  if (direct) {
    m_Type.SetLastModified(m_Timestamp);
    // The new row is committed by now, so the name reserved in BeforeExecute can become the type's
    // name in the table.
    CZulTypeTable::SettleName(m_Type);
    Announce(Notification::TypeChanged, m_Type);
  } else if (firstHop) {
    // Carries the time from the reply, so that our copy agrees with the server's row.
    CZulTypeReplaceCmd(m_Type, m_Timestamp).SendLocal();
  }
  return true;
}

CZulLogEntry CZulTypeReplaceCmdRep::MakeLogEntry() const {
  return TypeLogEntry<CZulTypeReplaceCmdRep>(TypeHead::For(m_Type), m_Type);
}

// Asks for no right and does not test whether types are in use. The rows of the types and their
// choices are both selected by the LID alone.
void CZulTypeTableDeleteAllCmdRep::Execute(CZulODBCConnection& database) {
  database.Borrow<CZulODBCTypeTableDeleteAllStatement>().Execute(m_LID);
  database.Borrow<CZulODBCTypeDeleteAllValuesStatement>().Execute(m_LID);
}

bool CZulTypeTableDeleteAllCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  if (!done) return false;
  // Waits for the database, so a failed deletion leaves the table with its types. Servers in the
  // middle of the way keep theirs.
  if (firstHop || direct) CZulTypeTable::RemoveServerTypes(m_LID);
  return true;
}

void CZulTypeTableDeleteAllCmdRep::DumpFields(CZulDump& dump) const { dump << "LID: " << m_LID << endl; }
