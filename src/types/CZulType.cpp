/*
 * Implements the type handle: naming, creating, finding, changing and mapping types, and asking
 * which objects carry them. Creation and lookup go through the type table, with a server's tables
 * copied in first where a single server is searched. Setters send a command for a stored type, but
 * for a new one they edit the cached data and then send the whole type. Object, range and date
 * indexes live in the type's representation and are read and written under its lock, and the set
 * queries combine the resulting DID maps.
 */
#include <set>

#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulGroup.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/foundation/CZulString.h>
#include <zul/foundation/StringId.h>
#include <zul/servers/CZulNotifyData.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>
#include <zul/types/CZulType.h>
#include <zul/values/CZulDIDMap.h>
#include <zul/values/CZulDateTimeRange.h>

#include "commands/type/TypeCommands.h"
#include "foundation/Text.h"
#include "servers/ServerTables.h"
#include "types/CZulTypeRep.h"
#include "types/CZulTypeTable.h"
#include "values/OIDTemplates.h"

using namespace zul;

template <>
const CZulClassInfo CZulListRep<CZulType>::kClassInfo = Register("CZulListRep_CZulType");
template class CZulList<CZulType>;
template class CZulOIDListT<CZulType>;
template class CZulOIDReferenceT<CZulType>;
template class CZulStreamedCopyT<CZulType>;

constinit const CZulType CZulType::NoType;

namespace {

// Includes the leading underscore.
constexpr int kMaxInternalName = 99;
constexpr int kMaxName = 80;

/// A letter beyond ASCII is any unit from U+0080 on, surrogates among them, so that a character stays whole.
bool IsLetterOrDigit(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || IsDigit(c) || c >= 0x80;
}

/// Latin-1 has the cases that are simple enough to know without tables; the rest is kept as it is.
char16_t ToCase(char16_t c, bool upper) {
  // Leaves out the multiplication and division signs, which sit among the letters, and the sharp
  // s, which has no capital in Latin-1. U+00FF is beyond the range because its capital lies
  // outside Latin-1.
  const bool latin1Letter = c >= 0xC0 && c <= 0xFE && c != 0xD7 && c != 0xF7 && c != 0xDF;
  const bool isLower = (c >= u'a' && c <= u'z') || (latin1Letter && c >= 0xE0);
  const bool isUpper = (c >= u'A' && c <= u'Z') || (latin1Letter && c < 0xE0);
  // The two cases lie 0x20 apart in both ranges: U+00E9 becomes U+00C9.
  if (upper && isLower) return static_cast<char16_t>(c - 0x20);
  if (!upper && isUpper) return static_cast<char16_t>(c + 0x20);
  return c;
}

/// Sends the whole of a type that is not stored yet, whose cached data has just changed.
void StoreNew(const CZulType& type) { CZulTypeInsertCmd(type).Send(type.GetLocationID()); }

/// A deleted type is neither: only Undelete brings it back.
bool IsStored(const CZulType& type) {
  // Throws instead of answering, so every setter that asks refuses a deleted type.
  if (type.IsDeleted()) throw CZulException(Error::InvalidType);
  return type.GetDataID() != 0;
}

/// `name` followed by `suffix`, cut so that the suffix stays whole and the name fits its column.
CZulString WithSuffix(const CZulString& name, const CZulString& suffix) {
  // A suffix of 2 units leaves 78 for the name. The lower bound of 0 keeps a suffix longer than
  // the column from turning into a huge unsigned length.
  const auto room = static_cast<size_t>(std::max(0, kMaxName - suffix.len()));
  return TypeNameOf(CZulString(CutToCharacters(name.View(), room)) + suffix);
}

CZulType MapToServer(const CZulType& type, const CZulServer& target, std::set<OIDKey>& mapping);

/// The user's list for new things, in which everyone on the server may read a mapped type, delete it and create with
/// it.
CZulACL OpenToEveryone(const CZulUser& user, const CZulServer& server) {
  constexpr uint8_t kReadDeleteCreate = CZulACE::Read | CZulACE::Delete | CZulACE::Create;
  CZulACL acl = user.GetDefaultACL();
  // A user without a default list gets a fresh one to put the owner and the access on.
  if (acl == CZulACL::NoACL) acl = CZulACL();
  acl.SetOwner(user);
  acl.SetAccess(CZulGroup::Everyone(server), /*permit=*/true, kReadDeleteCreate);
  return acl;
}

}  // namespace

// Derives the name that lookups use: an underscore in front unless there is one, every other unit
// that is no letter or digit turned into an underscore, and each word capitalised. "due date"
// becomes "_Due_Date", and so does "DUE-DATE"; an empty name gives "_".
CZulString CZulType::MakeInternalName(const CZulString& name) {
  const std::u16string_view text = name.View();
  std::u16string result = text.starts_with(u'_') ? std::u16string() : std::u16string(u"_");
  result += CutToCharacters(text, kMaxInternalName - result.size());
  bool upper = false;
  // Replaces unit by unit, so the length reached by the cut above stays. The first unit is always
  // an underscore, which is what makes the first word start with a capital.
  for (char16_t& c : result) {
    if (!IsLetterOrDigit(c)) {
      c = u'_';
      upper = true;
    } else {
      c = ToCase(c, upper);
      upper = false;
    }
  }
  return CZulString(std::u16string_view(result));
}

CZulType::CZulType(const CZulString& name, Scope scope, const CZulServer& server, const CZulType& parent,
                   const CZulACL& acl, bool isInternal, bool isLocal, bool isPrivate, bool isConflictFree)
    : CZulType(name, MakeInternalName(name), scope, server, parent, acl, isInternal, isLocal, isPrivate,
               isConflictFree) {}

// With Taken::Any the handle may end up on an existing type, even one of another scope, so callers
// that care compare the scope afterwards, as TypeByName and MapToServer do.
CZulType::CZulType(const CZulString& name, const CZulString& internalName, Scope scope, const CZulServer& server,
                   const CZulType& parent, const CZulACL& acl, bool isInternal, bool isLocal, bool isPrivate,
                   bool isConflictFree)
    : CZulOID(CZulTypeTable::MakeNewType(name, internalName, scope, server, parent, acl, isInternal, isLocal, isPrivate,
                                         isConflictFree, CZulTypeTable::Taken::Any)) {}

// Differs from the constructors in passing Taken::Raises for a name that is in use.
CZulType CZulType::MakeNewType(const CZulString& name, Scope scope, const CZulServer& server, const CZulType& parent,
                               const CZulACL& acl, bool isInternal, bool isLocal, bool isPrivate, bool isConflictFree) {
  return CZulTypeTable::MakeNewType(name, MakeInternalName(name), scope, server, parent, acl, isInternal, isLocal,
                                    isPrivate, isConflictFree, CZulTypeTable::Taken::Raises);
}

CZulType CZulType::MakeMatchingType(const CZulString& name, Scope scope, const CZulServer& server,
                                    const CZulType& parent, const CZulACL& acl, bool isInternal, bool isLocal,
                                    bool isPrivate, bool isConflictFree) {
  return CZulTypeTable::MakeNewType(name, MakeInternalName(name), scope, server, parent, acl, isInternal, isLocal,
                                    isPrivate, isConflictFree, CZulTypeTable::Taken::SameScope);
}

// A null server or one without a LID gives NoType and no exception, so callers can test the result
// alone.
CZulType CZulType::FindType(const CZulString& internalName, const CZulServer& server) {
  if (server.IsNull()) return NoType;
  const LID lid = server.GetServerLID();
  if (lid == 0) return NoType;
  // Has to come before the lookup, which searches only the table of this instance.
  CopyTablesOf(server);
  CZulTypeOIDRep* found = CZulTypeTable::FindByName(internalName, lid);
  return found ? CZulType(CZulOID(found)) : NoType;
}

// Holds at most one type for each known server, and is empty when none has the name.
CZulOIDListT<CZulType> CZulType::FindType(const CZulString& internalName) {
  CZulOIDListT<CZulType> found;
  for (const CZulServer& server : CZulServer::GetServers()) {
    if (const CZulType type = FindType(internalName, server); !type.IsNull()) found.push_back(type);
  }
  return found;
}

CZulOIDListT<CZulType> CZulType::GetTypes(const CZulServer& server) {
  CopyTablesOf(server);
  return CZulTypeTable::GetTypes(server);
}

// Reads the table as it stands for each known server, without the CopyTablesOf call that the
// overload for one server makes.
CZulOIDListT<CZulType> CZulType::GetTypes() {
  CZulOIDListT<CZulType> types;
  for (const CZulServer& server : CZulServer::GetServers()) {
    for (const CZulType& type : CZulTypeTable::GetTypes(server)) types.push_back(type);
  }
  return types;
}

// Asks the server with a command and does not consult the type table.
bool CZulType::Verify(LID lid, DID did) { return CZulTypeVerifyCmd(lid, did).Send(lid)->Exists(); }

// The temporary accessor lasts until the returned value has been made; the getters below rely on
// the same.
CZulString CZulType::GetName() const { return CZulTypeOIDRepAccessor(*this)->m_Name; }

CZulString CZulType::GetInternalName() const { return CZulTypeOIDRepAccessor(*this)->m_InternalName; }

CZulUser CZulType::GetOwner() const { return CZulTypeOIDRepAccessor(*this)->m_ACL.GetOwner(); }

CZulACL CZulType::GetACL() const { return CZulTypeOIDRepAccessor(*this)->m_ACL; }

CZulType CZulType::GetParent() const { return CZulTypeOIDRepAccessor(*this)->m_Parent; }

bool CZulType::IsNative() const { return CZulTypeOIDRepAccessor(*this)->m_IsNative; }

bool CZulType::IsPrivate() const { return CZulTypeOIDRepAccessor(*this)->m_IsPrivate; }

bool CZulType::IsInternal() const { return CZulTypeOIDRepAccessor(*this)->m_IsInternal; }

bool CZulType::IsPredefined() const { return CZulTypeOIDRepAccessor(*this)->m_IsPredefined; }

bool CZulType::IsLocal() const { return CZulTypeOIDRepAccessor(*this)->m_IsLocal; }

bool CZulType::IsConflictFree() const { return CZulTypeOIDRepAccessor(*this)->m_IsConflictFree; }

// The pattern of the setters: take write access, then either send a command for a stored type and
// leave the cached data alone, or change the cached data of a new type and send all of it.
void CZulType::SetName(const CZulString& name) const {
  const CZulTypeOIDRepWriteAccessor data(*this);
  if (IsStored(*this)) {
    CZulTypeSetNameCmd(*this, name).Send(GetLocationID());
    return;
  }
  data->m_Name = TypeNameOf(name);
  // The internal name follows the new name here; for a stored type only the name goes into the
  // command.
  data->m_InternalName = MakeInternalName(name);
  StoreNew(*this);
}

void CZulType::TakeOwnership() const {
  const CZulTypeOIDRepWriteAccessor data(*this);
  const CZulUser user = CZulSession::GetEffectiveUser(GetLocationID());
  // Needs the right to protect types and, besides, a right to take ownership, from the user or
  // from the type's list. This is tested before IsStored, so it holds for stored and new types
  // alike.
  if (!user.CanProtectType() || !(user.CanTakeOwnership() || data->m_ACL.CanTakeOwnership(user))) {
    throw CZulSecurityException(Error::CannotChangeTypeSecurity);
  }
  if (IsStored(*this)) {
    CZulTypeSetOwnerCmd(*this, user).Send(GetLocationID());
    return;
  }
  data->m_ACL.SetOwner(user);
  StoreNew(*this);
}

void CZulType::SetACL(const CZulACL& acl) const {
  const CZulTypeOIDRepWriteAccessor data(*this);
  if (IsStored(*this)) {
    CZulTypeSetACLCmd(*this, acl).Send(GetLocationID());
    return;
  }
  const CZulUser user = CZulSession::GetEffectiveUser(GetLocationID());
  // A null user never counts as the owner, even when the list has a null owner.
  const bool owns = !user.IsNull() && data->m_ACL.GetOwner() == user;
  if (!user.CanProtectType() || !(owns || data->m_ACL.CanModifyAccess(user))) {
    throw CZulSecurityException(Error::CannotChangeTypeSecurity);
  }
  // Read before the assignment below overwrites it: the new list brings its access, but the owner
  // stays, whatever owner the given list names.
  const CZulUser owner = data->m_ACL.GetOwner();
  data->m_ACL = acl;
  data->m_ACL.SetOwner(owner);
  StoreNew(*this);
}

void CZulType::SetLocal(bool isLocal) const {
  const CZulTypeOIDRepWriteAccessor data(*this);
  if (IsStored(*this)) {
    CZulTypeSetLocalCmd(*this, isLocal).Send(GetLocationID());
    return;
  }
  data->m_IsLocal = isLocal;
  StoreNew(*this);
}

void CZulType::SetParent(const CZulType& parent) const {
  const CZulTypeOIDRepWriteAccessor data(*this);
  if (IsStored(*this)) {
    CZulTypeSetParentCmd(*this, parent).Send(GetLocationID());
    return;
  }
  data->m_Parent = parent;
  StoreNew(*this);
}

namespace {

// Gives the type's counterpart on the target server, creating it and its parents there when
// needed. `mapping` holds the keys of the types already being mapped, so that the recursion ends.
CZulType MapToServer(const CZulType& type, const CZulServer& target, std::set<OIDKey>& mapping) {
  // Private types are not copied; the caller gets the original back.
  if (type.GetServer() == target || type.IsPrivate()) return type;
  CZulType found = CZulType::FindType(type.GetInternalName(), target);
  // An existing counterpart is used as it is, and its parents are not looked at.
  if (!found.IsNull() && found.GetScope() == type.GetScope()) return found;
  const CZulUser user = CZulSession::GetEffectiveUser(target.GetServerLID());
  if (user.IsNull()) throw CZulException(Error::InvalidUser);

  const CZulString base = type.GetName();
  const CZulString copy = found.IsNull() ? CZulString() : CZulString(StringId::CopySuffix);
  CZulString name = WithSuffix(base, copy);
  // When the name is free, the original internal name is kept, even if it no longer matches the
  // display name, so that the next mapping finds this type again. When a type of another scope
  // holds it, a new one is derived from the suffixed name.
  CZulString internalName = found.IsNull() ? type.GetInternalName() : CZulType::MakeInternalName(name);
  // A cycle of parents, which another server may have let in, ends where it meets itself.
  CZulType parent;
  // Inserting fails for a type already being mapped, and the copy then gets no parent. If A and B
  // are each other's parent, mapping A inserts B and maps it; B finds A present, so B's copy has
  // no parent and A's copy has B's copy.
  if (const CZulType own = type.GetParent(); !own.IsNull() && mapping.insert(own.GetKey()).second) {
    parent.Rebind(MapToServer(own, target, mapping));
  }
  const CZulACL acl = OpenToEveryone(user, target);
  // Ends at the first name that gives a type of the right scope, be it new or already there. For
  // "Plan" the next tries are "Plan 2", with "_Plan_2" inside, and "Plan 3".
  for (int n = 2;; ++n) {
    CZulType candidate(name, internalName, type.GetScope(), target, parent, acl);
    if (candidate.GetScope() == type.GetScope()) return candidate;
    CZulString number;
    number.sprintf(" %d", n);
    // Starts from the base each time, so numbers do not pile up as in "Plan 2 3".
    name = WithSuffix(base, copy + number);
    internalName = CZulType::MakeInternalName(name);
  }
}

}  // namespace

CZulType CZulType::MapTypeToServer(const CZulServer& server) const {
  // Starts with this type's own key, so that a chain of parents leading back here stops.
  std::set<OIDKey> mapping{GetKey()};
  return MapToServer(*this, server, mapping);
}

// Takes no lock; a null type has index 0.
TypeIndex CZulType::GetIndex() const { return IsNull() ? 0 : TypeRepOf(*this).m_Index.load(); }

// The index of objects takes the whole key, while ranges and dates below are filed under the DID
// alone.
void CZulType::AddObject(OIDKey object) const {
  const CZulWriteLock lock(*this);
  TypeRepOf(*this).AddObject(object);
}

void CZulType::RemoveObject(OIDKey object) const {
  const CZulWriteLock lock(*this);
  TypeRepOf(*this).RemoveObject(object);
}

void CZulType::AddRange(OIDKey object, const CZulDateTimeRange& range) const {
  // An object without a range has nothing to file, so the lock is not taken.
  if (range == CZulDateTimeRange::NoRange) return;
  const CZulWriteLock lock(*this);
  TypeRepOf(*this).AddRange(object.did, range.GetStart(), range.GetEnd());
}

void CZulType::RemoveRange(OIDKey object, const CZulDateTimeRange& range) const {
  if (range == CZulDateTimeRange::NoRange) return;
  const CZulWriteLock lock(*this);
  TypeRepOf(*this).RemoveRange(object.did, range.GetStart(), range.GetEnd());
}

void CZulType::AddDate(OIDKey object, const CZulDateTime& date) const {
  if (date == CZulDateTime::NoDate) return;
  const CZulWriteLock lock(*this);
  TypeRepOf(*this).AddDate(object.did, date);
}

void CZulType::RemoveDate(OIDKey object, const CZulDateTime& date) const {
  if (date == CZulDateTime::NoDate) return;
  const CZulWriteLock lock(*this);
  TypeRepOf(*this).RemoveDate(object.did, date);
}

CZulDIDMap CZulType::GetDIDs(const CZulServer& server) const {
  // Worked out before the lock is taken, so that the lock covers only the reading of the map.
  const LID lid = server.IsNull() ? 0 : server.GetServerLID();
  const CZulReadLock lock(*this);
  return TypeRepOf(*this).GetDIDs(lid);
}

namespace {

CZulDIDMap AllObjectsOf(const CZulServer& server) {
  // With no server there are no objects, which leaves the queries built on this one empty.
  return server.IsNull() ? CZulDIDMap() : server.GetDIDMap(Scope::NoScope);
}

}  // namespace

// Starts from all objects and narrows, so an empty list of types finds every object. If the server
// has 1, 2 and 3, one type {1, 2} and another {2, 3}, the result is {2}.
CZulDIDMap CZulType::FindObjectsWithAll(const CZulServer& server, const CZulOIDListT<CZulType>& types) {
  CZulDIDMap found = AllObjectsOf(server);
  for (const CZulType& type : types) found &= type.GetDIDs(server);
  return found;
}

// Starts empty and grows, so an empty list of types finds nothing.
CZulDIDMap CZulType::FindObjectsWithAny(const CZulServer& server, const CZulOIDListT<CZulType>& types) {
  CZulDIDMap found;
  for (const CZulType& type : types) found |= type.GetDIDs(server);
  return found;
}

// The complement of FindObjectsWithAll: {1, 3} in the example there, and nothing for an empty list
// of types.
CZulDIDMap CZulType::FindObjectsWithNotAll(const CZulServer& server, const CZulOIDListT<CZulType>& types) {
  return AllObjectsOf(server) -= FindObjectsWithAll(server, types);
}

// The complement of FindObjectsWithAny, so an empty list of types finds every object.
CZulDIDMap CZulType::FindObjectsWithNotAny(const CZulServer& server, const CZulOIDListT<CZulType>& types) {
  return AllObjectsOf(server) -= FindObjectsWithAny(server, types);
}

CZulDIDMap CZulType::GetTodoDIDsInDateRange(const CZulDateTimeRange& range) const {
  // Only the server's own "_Due_Date" type answers; any other gives an empty map. The lookup comes
  // before the lock, so the type is not held locked while tables may be copied.
  if (range == CZulDateTimeRange::NoRange || !(FindType("_Due_Date", GetServer()) == *this)) return {};
  const CZulReadLock lock(*this);
  return TypeRepOf(*this).GetDateDIDs(range.GetStart(), range.GetEnd());
}

// Works like GetTodoDIDsInDateRange, but for "_Time_Range" and the filed ranges instead of the
// single dates.
CZulDIDMap CZulType::GetEventDIDsInDateRange(const CZulDateTimeRange& range) const {
  if (range == CZulDateTimeRange::NoRange || !(FindType("_Time_Range", GetServer()) == *this)) return {};
  const CZulReadLock lock(*this);
  return TypeRepOf(*this).GetRangeDIDs(range.GetStart(), range.GetEnd());
}

void CZulType::NotifyChanged() const { CZulNotifyOIDData::NotifyEveryone(Notification::TypeChanged, *this); }

// A null type has a text of its own, so this can be called on any handle.
CZulString CZulType::GetDecoratedName() const { return IsNull() ? "T<0@0>" : CZulOID::GetDecoratedName(); }

bool CZulType::CanName(Scope scope) const { return IsTypeScope(scope); }
