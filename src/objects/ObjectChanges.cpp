// The changes of an object that its handle makes. A stored object sends each one as a command to the server that owns
// what changes, and changes nothing here itself: the server updates the shared data when it has stored the change. A
// temporary one changes only its own data.

#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulObjectListT.h>
#include <zul/servers/CZulConflictTable.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>
#include <zul/types/Keywords.h>
#include <zul/values/CZulOIDException.h>

#include "commands/object/KeywordCommands.h"
#include "commands/object/ListCommands.h"
#include "commands/object/SecurityCommands.h"
#include "objects/CZulObjectRep.h"
#include "objects/ObjectLocal.h"

using namespace zul;

namespace {

/// Where a change goes, and how it is written there.
struct Route {
  LID target;
  LocalFlag flag;
};

/// A change that the object's conflict would send to another server goes to the local copy, now the conflict copy.
Route RouteTo(const CZulObject& object, LID target) {
  const LID local = CZulServer::GetLocalLID();
  if (target != local && CZulConflictTable::HasConflict(object.GetLocationID(), object.GetDataID())) {
    return {local, LocalFlag::Conflict};
  }
  return {target, LocalFlag::Normal};
}

LID TypeLIDOf(const CZulKeyword& value) { return value.GetType().GetLocationID(); }

/// The user for whom the object's server decides.
CZulUser EffectiveUserOf(const CZulObject& object) { return CZulSession::GetEffectiveUser(object.GetLocationID()); }

template <class Command>
void SendValueChange(const CZulObject& object, const CZulKeyword& value) {
  // No server would take it.
  if (const LID lid = TypeLIDOf(value); lid != object.GetLocationID() && lid != CZulServer::GetLocalLID()) {
    throw CZulOIDException(Error::InvalidType, value.GetType());
  }
  const Route route = RouteTo(object, TypeLIDOf(value));
  const CZulWriteLock lock(object);
  CZulCmdT<Command>(object, value, route.flag).Send(route.target);
}

template <class Command, class List>
void SendListChange(const CZulObject& object, const List& list) {
  const Route route = RouteTo(object, object.GetLocationID());
  const CZulWriteLock lock(object);
  CZulCmdT<Command>(object, list, route.flag, CZulDateTime::NoDate).Send(route.target);
}

/// ACL and owner changes carry no flag: the conflict copy takes them as any other.
template <class Command>
void SendProtectionChange(const CZulObject& object, const auto& operand) {
  const LID target = CZulConflictTable::HasConflict(object.GetLocationID(), object.GetDataID())
                         ? CZulServer::GetLocalLID()
                         : object.GetLocationID();
  const CZulWriteLock lock(object);
  CZulCmdT<Command>(object, operand).Send(target);
}

bool IsUnfiled(const CZulKeyword& attribute) {
  return attribute.GetType().GetDataID() == CZulKeyword::GetKeywordDIDFromID(Predefined::Unfiled);
}

bool IsUserContact(const CZulKeyword& attribute) {
  return attribute.GetType().GetDataID() == CZulKeyword::GetKeywordDIDFromID(Predefined::User_Contact);
}

void RequireChangeableAttribute(const CZulAttribute& attribute) {
  if (IsUnfiled(attribute)) throw CZulException(Error::IllegalUnfiledChange);
  if (IsUserContact(attribute)) throw CZulException(Error::IllegalUserAttributeChange);
}

/// The temporary object's own data, under its write lock.
void ChangeTemporary(const CZulObject& object, auto change) {
  const CZulObjectOIDRepWriteAccessor data(object);
  change(*data);
}

bool IsStringKind(const CZulKeyword& keyword) {
  switch (keyword.GetType().GetScope()) {
    case Scope::StringType:
    case Scope::URLType:
    case Scope::PhoneType:
    case Scope::EMailType: return true;
    default: return false;
  }
}

bool IsEmptyString(const CZulKeyword& keyword) {
  return IsStringKind(keyword) && CZulStringKeyword(keyword).GetValue().empty();
}

/// The server on which related objects are filed: ours when the other object is here, else this object's.
CZulServer RelationServer(const CZulObject& object, const CZulObject& other) {
  CZulServer server = other.GetLocationID() == CZulServer::GetLocalLID() ? CZulServer::LocalServer : object.GetServer();
  if (server.IsNull()) throw CZulException(Error::InvalidServer);
  return server;
}

CZulOIDKeyword Relation(const CZulServer& server, const CZulOID& other) {
  return CZulOIDKeyword(Predefined::Related_Object, other, server);
}

}  // namespace

void CZulObject::AddAttribute(const CZulAttribute& attribute) const {
  RequireChangeableAttribute(attribute);
  if (IsTemporary()) {
    ChangeTemporary(*this, [&](CZulObjectRep& data) { AddAttributeLocally(*this, data, attribute); });
    return;
  }
  if (!GetAttribute(attribute).IsNull()) return;
  SendValueChange<CZulObjectAddAttributeCmdRep>(*this, attribute);
}

void CZulObject::RemoveAttribute(const CZulAttribute& attribute) const {
  RequireChangeableAttribute(attribute);
  if (IsTemporary()) {
    ChangeTemporary(*this, [&](CZulObjectRep& data) { RemoveAttributeLocally(*this, data, attribute); });
    return;
  }
  if (GetAttribute(attribute).IsNull()) return;
  SendValueChange<CZulObjectRemoveAttributeCmdRep>(*this, attribute);
}

void CZulObject::SetAttributes(const CZulAttributeList& list) const {
  if (IsTemporary()) {
    ChangeTemporary(*this, [&](CZulObjectRep& data) { SetAttributesLocally(*this, data, list); });
    return;
  }
  if (GetAttributes(/*excludePrivate=*/false) == list) return;
  SendListChange<CZulObjectSetAttributesCmdRep>(*this, list);
}

void CZulObject::RemovePrivateAttributes() const {
  CZulAttributeList shared;
  for (const CZulAttribute& attribute : GetAttributes(/*excludePrivate=*/true)) shared.push_back(attribute);
  if (IsTemporary()) {
    ChangeTemporary(*this, [&](CZulObjectRep& data) { SetAttributesLocally(*this, data, shared); });
    return;
  }
  SendListChange<CZulObjectSetAttributesCmdRep>(*this, shared);
}

void CZulObject::SetPrimaryAttribute(const CZulAttribute& attribute, bool shared) const {
  const CZulServer server = shared ? GetServer() : CZulServer::LocalServer;
  const CZulOIDKeyword keyword(Predefined::Primary_Category,
                               attribute.IsNull() ? CZulOID::NoOID : CZulOID(attribute.GetType()), server);
  if (attribute.IsNull() || IsUnfiled(attribute)) {
    RemoveKeywords(keyword);
    return;
  }
  if (GetAttribute(attribute).IsNull()) AddAttribute(attribute);
  ReplaceKeyword(keyword);
}

void CZulObject::AddKeyword(const CZulKeyword& keyword) const {
  if (FindKeyword(keyword)) return;
  if (IsTemporary()) {
    AddKeywordP(keyword);
    return;
  }
  SendValueChange<CZulObjectAddKeywordCmdRep>(*this, keyword);
}

void CZulObject::RemoveKeyword(const CZulKeyword& keyword) const {
  if (!FindKeyword(keyword)) return;
  if (IsTemporary()) {
    const CZulWriteLock lock(*this);
    RemoveKeywordP(keyword);
    return;
  }
  SendValueChange<CZulObjectRemoveKeywordCmdRep>(*this, keyword);
}

void CZulObject::RemoveKeywords(const CZulKeyword& keyword) const {
  if (GetKeywords(keyword).empty()) return;
  if (IsTemporary()) {
    RemoveKeywordsP(keyword);
    return;
  }
  SendValueChange<CZulObjectRemoveKeywordsCmdRep>(*this, keyword);
}

void CZulObject::ReplaceKeyword(const CZulKeyword& keyword) const {
  const CZulKeywordList current = GetKeywords(keyword);
  if (current.empty() && IsEmptyString(keyword)) return;
  if (current.size() == 1 && current[0].IsValueEqual(CZulObjectRep::AsStored(keyword))) return;
  if (IsTemporary()) {
    // Under one lock, so that no reader finds the type without a value, and a refused type changes nothing.
    ChangeTemporary(*this, [&](CZulObjectRep& data) {
      RequireTypeOfObjectOrLocal(*this, keyword.GetType());
      RemoveKeywordsLocally(data, keyword);
      AddKeywordLocally(*this, data, keyword);
    });
    return;
  }
  SendValueChange<CZulObjectReplaceKeywordCmdRep>(*this, keyword);
}

void CZulObject::ChangeKeyword(const CZulKeyword& old, const CZulKeyword& replacement) const {
  if (!(old.GetType() == replacement.GetType()) || old.IsValueEqual(replacement)) return;
  if (!FindKeyword(old) || FindKeyword(replacement)) return;
  RemoveKeyword(old);
  AddKeyword(replacement);
}

void CZulObject::SetKeywords(const CZulKeywordList& list) const {
  if (GetKeywords(false) == list) return;
  if (IsTemporary()) {
    ChangeTemporary(*this, [&](CZulObjectRep& data) { SetKeywordsLocally(*this, data, list); });
    return;
  }
  SendListChange<CZulObjectSetKeywordsCmdRep>(*this, list);
}

void CZulObject::RemovePrivateKeywords() const {
  CZulKeywordList shared;
  {
    const CZulSystemUserScope everything;
    for (const CZulKeyword& keyword : GetKeywords(false)) {
      if (!keyword.GetType().IsPrivate()) shared.push_back(keyword);
    }
  }
  if (IsTemporary()) {
    ChangeTemporary(*this, [&](CZulObjectRep& data) { SetKeywordsLocally(*this, data, shared); });
    return;
  }
  SendListChange<CZulObjectSetKeywordsCmdRep>(*this, shared);
}

void CZulObject::AddRelatedObject(const CZulObject& other) const {
  const CZulServer server = RelationServer(*this, other);
  try {
    AddKeyword(Relation(server, other));
  } catch (const CZulException&) {
    const LID local = CZulServer::GetLocalLID();
    if (GetLocationID() == local || other.GetLocationID() == local) throw;
    AddKeyword(Relation(CZulServer::LocalServer, other));
  }
}

void CZulObject::RemoveRelatedObject(const CZulObject& other) const {
  const CZulOIDKeyword reference = Relation(RelationServer(*this, other), other);
  for (const CZulKeyword& keyword : GetKeywords(reference)) {
    if (keyword.IsValueEqual(reference)) {
      RemoveKeyword(keyword);
      return;
    }
  }
}

void CZulObject::SetRelatedObjects(const CZulObjectListT<CZulObject>& others) const {
  const CZulWriteLock lock(*this);
  const CZulServer server = GetServer();
  if (server.IsNull()) throw CZulException(Error::InvalidServer);
  RemoveKeywords(Relation(server, CZulOID::NoOID));
  if (server.GetLocationID() != CZulServer::GetLocalLID()) {
    RemoveKeywords(Relation(CZulServer::LocalServer, CZulOID::NoOID));
  }
  for (const CZulObject& other : others) AddRelatedObject(other);
}

void CZulObject::SetACL(const CZulACL& acl) const {
  const CZulUser user = EffectiveUserOf(*this);
  // Nobody is there to own a new list, or to be refused.
  if (user == CZulUser::Nobody) return;
  CZulACL wanted = acl == CZulACL::NoACL ? user.GetDefaultACL() : acl;
  const CZulACL current = GetACL();
  if (wanted == current) return;
  if (IsTemporary()) {
    if (!user.CanProtectObject()) throw CZulSecurityException(Error::CannotChangePermissions);
    if (!current.CanModifyAccess(user) && !(current.GetOwner() == user)) {
      throw CZulSecurityException(Error::CannotChangePermissions);
    }
    wanted.SetOwner(current.GetOwner());
    CZulObjectOIDRepWriteAccessor(*this)->m_ACL = wanted;
    return;
  }
  SendProtectionChange<CZulObjectSetACLCmdRep>(*this, wanted);
}

void CZulObject::TakeOwnership() const {
  const CZulUser user = EffectiveUserOf(*this);
  const CZulACL current = GetACL();
  if (!user.CanTakeOwnership() && !current.CanTakeOwnership(user)) {
    throw CZulSecurityException(Error::CannotTakeOwnership);
  }
  if (IsTemporary()) {
    CZulObjectOIDRepWriteAccessor(*this)->m_ACL.SetOwner(user);
    return;
  }
  SendProtectionChange<CZulObjectSetOwnerCmdRep>(*this, user);
}

void CZulObject::SetOwner(const CZulUser& owner) const {
  if (GetACL().GetOwner() == owner) return;
  if (IsTemporary()) {
    CZulObjectOIDRepWriteAccessor(*this)->m_ACL.SetOwner(owner);
    return;
  }
  SendProtectionChange<CZulObjectSetOwnerCmdRep>(*this, owner);
}
