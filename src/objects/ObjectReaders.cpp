/*
 * Answers questions about an object: its categories, values and related objects, and whether the
 * current user may read or change them. The value readers open the data with a read accessor, ask
 * for the access rights, and then look in the native slot of a type or, when it has none, in the
 * list `m_Keywords`. What the user may not read is treated like what is absent, so these readers
 * return an empty result and do not throw for it. Changes of values are judged in
 * `ValueChangeRefusal`, which the `Can...Keyword` methods turn into yes or no and
 * `RequireMayChangeValues` into an exception.
 */
#include <optional>
#include <span>

#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObjectListT.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/Keywords.h>
#include <zul/values/CZulOIDException.h>

#include "objects/ObjectLocal.h"
#include "servers/ServerTables.h"

using namespace zul;

namespace {

using enum NativeSlot;

constexpr NativeSlot kStringSlots[] = {LastName,  FirstName, MiddleName, Company,     Title,     HomeCity, HomeCountry,
                                       HomeState, HomeZip,   WorkCity,   WorkCountry, WorkState, WorkZip};
constexpr NativeSlot kDateTimeSlots[] = {DueDate};
constexpr NativeSlot kIntegerSlots[] = {Completion, Priority, EventType};
constexpr NativeSlot kRangeSlots[] = {TimeRange};
/// The home phone comes first.
constexpr NativeSlot kPhoneSlots[] = {HomePhone, WorkPhone};
constexpr NativeSlot kEMailSlots[] = {Email};

/// The native slots of one kind of keyword, in the order that readers list them.
std::span<const NativeSlot> NativeSlotsOfKind(Scope kind) {
  switch (kind) {
    case Scope::StringType: return kStringSlots;
    case Scope::DateTimeType: return kDateTimeSlots;
    case Scope::IntegerType: return kIntegerSlots;
    case Scope::DateTimeRangeType: return kRangeSlots;
    case Scope::PhoneType: return kPhoneSlots;
    case Scope::EMailType: return kEMailSlots;
    // Kinds without slots, such as `URLType`, get an empty span, so their values come from the
    // list alone.
    default: return {};
  }
}

// These are the kinds that `FirstText` reads through `CZulStringKeyword`; a new text kind must be
// added here or its text comes back empty.
bool IsTextKind(Scope kind) {
  return kind == Scope::StringType || kind == Scope::URLType || kind == Scope::PhoneType || kind == Scope::EMailType;
}

/// Whether a value of `type` belongs in a list of all values.
bool Listable(const CZulType& type, bool excludePrivate) {
  if (type.IsNull() || type.GetDataID() == 0) return false;
  if (excludePrivate && type.IsPrivate()) return false;
  return CanReadType(type);
}

/// The first readable value of `type`, or NoKeyword.
CZulKeyword FirstValue(const CZulObject& object, const CZulObjectRep& data, const CZulType& type) {
  // Rights are asked before any lookup, so a caller cannot tell an unreadable value from a missing
  // one.
  if (!CanReadValue(object, data, type)) return CZulKeyword::NoKeyword;
  if (const std::optional<NativeSlot> slot = NativeSlotOf(type)) return data.GetNative(*slot);
  for (const CZulKeyword& keyword : data.m_Keywords) {
    if (keyword.GetType() == type) return keyword;
  }
  return CZulKeyword::NoKeyword;
}

/// The text of the first value of `type`; empty for a value that is no text.
CZulString FirstText(const CZulObject& object, const CZulType& type) {
  const CZulObjectOIDRepReadAccessor data(object);
  const CZulKeyword value = FirstValue(object, *data, type);
  if (value.IsNull() || !IsTextKind(value.GetType().GetScope())) return CZulString();
  return CZulStringKeyword(value).GetValue();
}

// The result may be null, and callers must test it. `CopyTablesOf` comes before the lookup of the
// type and must stay there.
CZulType PredefinedType(LID lid, Predefined id) {
  CopyTablesOf(CZulServer::FindServer(lid));
  return CZulType(CZulOID::FindOID(lid, CZulKeyword::GetKeywordDIDFromID(id), false));
}

CZulServer RequireServer(const CZulObject& object) {
  CZulServer server = object.GetServer();
  if (server.IsNull()) throw CZulException(Error::InvalidServer);
  return server;
}

CZulUser EffectiveUser(LID lid) { return CZulSession::GetEffectiveUser(lid); }

}  // namespace

CZulAttribute CZulObject::GetAttribute(const CZulAttribute& attribute) const {
  const CZulObjectOIDRepReadAccessor data(*this);
  if (!CanReadValue(*this, *data, attribute.GetType())) return CZulKeyword::NoKeyword;
  const auto found = data->m_Attributes.find(attribute);
  // The stored category is returned, not the one passed in.
  return found == data->m_Attributes.end() ? CZulAttribute(CZulKeyword::NoKeyword) : *found;
}

CZulAttribute CZulObject::GetAttribute(const CZulString& name, const CZulServer& server) const {
  // Found, never made: a reader creates no type.
  CZulType type = CZulType::FindType(name, server);
  // The name is tried as given first, so a type with exactly that name wins over one found by its
  // internal name.
  if (type.IsNull()) type = CZulType::FindType(CZulType::MakeInternalName(name), server);
  // A name that belongs to another kind of type, such as a text value, gives no category.
  if (type.IsNull() || type.GetScope() != Scope::AttributeType) return CZulKeyword::NoKeyword;
  return GetAttribute(CZulAttribute(type));
}

CZulAttributeList CZulObject::GetAttributes(bool excludePrivate) const {
  const CZulObjectOIDRepReadAccessor data(*this);
  CZulAttributeList readable;
  if (!CanReadObject(*this, *data)) return readable;
  for (const CZulAttribute& attribute : data->m_Attributes) {
    if (Listable(attribute.GetType(), excludePrivate)) readable.push_back(attribute);
  }
  return readable;
}

// Tries the category named by the primary category value, then the first category that is not
// internal, and last Unfiled. Whatever the value names must still be among the readable categories
// of the object.
CZulAttribute CZulObject::GetPrimaryAttribute() const {
  const CZulServer server = GetServer();
  CZulType chosen;
  // The local server's value goes before that of the object's server. For a local object both
  // rounds look at the same type.
  for (const LID lid : {CZulServer::GetLocalLID(), GetLocationID()}) {
    const CZulType primary = PredefinedType(lid, Predefined::Primary_Category);
    if (primary.IsNull()) continue;
    // The accessor lives only inside the lambda, so the object's data is not held open while the
    // next round looks up its type or while `GetAttributes` opens it again.
    const CZulKeyword value = [&] {
      const CZulObjectOIDRepReadAccessor data(*this);
      return FirstValue(*this, *data, primary);
    }();
    if (value.IsNull()) continue;
    chosen = CZulType(CZulOIDKeyword(value).GetValue());
    // The first value found ends the search, even if the type it names is null or has index 0. The
    // candidate is then Unfiled, not the other server's value.
    break;
  }
  CZulAttribute unfiled =
      server.IsNull() ? CZulAttribute(CZulKeyword::NoKeyword) : CZulAttribute(CZulKeyword::Unfiled, server);
  CZulAttribute candidate = !chosen.IsNull() && chosen.GetIndex() != 0 ? CZulAttribute(chosen) : unfiled;
  const CZulAttributeList attributes = GetAttributes(/*excludePrivate=*/false);
  // If the value names category A but the object has only B and C, A is passed over and the loop
  // below returns B, unless B is internal.
  if (!candidate.IsNull() && attributes.contains(candidate)) return candidate;
  for (const CZulAttribute& attribute : attributes) {
    if (!attribute.GetType().IsInternal()) return attribute;
  }
  // Unfiled is returned here even when the object's list does not hold it; without a server it is
  // `NoKeyword`.
  return unfiled;
}

// A value that the user may not read counts as not found.
bool CZulObject::FindKeyword(const CZulKeyword& keyword) const { return !GetKeyword(keyword).IsNull(); }

CZulKeyword CZulObject::GetKeyword(const CZulKeyword& keyword) const {
  const CZulObjectOIDRepReadAccessor data(*this);
  const CZulType type = keyword.GetType();
  if (!CanReadValue(*this, *data, type)) return CZulKeyword::NoKeyword;
  if (const std::optional<NativeSlot> slot = NativeSlotOf(type)) {
    // The slot must hold this same value, not merely some value of the type. `GetFirstKeyword` is
    // the reader that looks at the type alone.
    return data->HoldsNative(*slot, keyword) ? data->GetNative(*slot) : CZulKeyword::NoKeyword;
  }
  const auto found = data->m_Keywords.find(keyword);
  return found == data->m_Keywords.end() ? CZulKeyword::NoKeyword : *found;
}

CZulKeyword CZulObject::GetFirstKeyword(const CZulKeyword& keyword) const {
  const CZulObjectOIDRepReadAccessor data(*this);
  return FirstValue(*this, *data, keyword.GetType());
}

CZulKeywordList CZulObject::GetKeywords(bool excludePrivate) const {
  const CZulObjectOIDRepReadAccessor data(*this);
  CZulKeywordList readable;
  // The object is checked once for the whole list, and `Listable` then checks the type of each
  // value.
  if (!CanReadObject(*this, *data)) return readable;
  for (const CZulKeyword& keyword : AllKeywords(*data)) {
    if (Listable(keyword.GetType(), excludePrivate)) readable.push_back(keyword);
  }
  return readable;
}

CZulKeywordList CZulObject::GetKeywords(const CZulKeyword& keyword) const {
  const CZulObjectOIDRepReadAccessor data(*this);
  const CZulType type = keyword.GetType();
  CZulKeywordList values;
  if (!CanReadValue(*this, *data, type)) return values;
  if (const std::optional<NativeSlot> slot = NativeSlotOf(type)) {
    // A slot gives at most one value, and the list is not searched for a type that has a slot.
    if (data->HasNative(*slot)) values.push_back(data->GetNative(*slot));
    return values;
  }
  for (const CZulKeyword& value : data->m_Keywords) {
    if (value.GetType() == type) values.push_back(value);
  }
  return values;
}

// Slot values come first and list values after them, the reverse of `GetKeywords(bool)`. Values of
// private types are included.
CZulKeywordList CZulObject::GetKeywords(Scope kind) const {
  const CZulObjectOIDRepReadAccessor data(*this);
  CZulKeywordList values;
  if (!CanReadObject(*this, *data)) return values;
  for (const NativeSlot slot : NativeSlotsOfKind(kind)) {
    // An empty slot gives a null value and is skipped, so the result has no gaps.
    if (const CZulKeyword value = data->GetNative(slot); !value.IsNull() && CanReadType(value.GetType())) {
      values.push_back(value);
    }
  }
  for (const CZulKeyword& value : data->m_Keywords) {
    const CZulType type = value.GetType();
    if (type.GetScope() == kind && CanReadType(type)) values.push_back(value);
  }
  return values;
}

CZulString CZulObject::GetStringKeywordValue(const CZulString& typeName) const {
  const CZulType type = CZulType::FindType(typeName, RequireServer(*this));
  // An unknown type name throws, but a known type whose value is missing, unreadable or no text
  // gives an empty string.
  if (type.IsNull()) throw CZulException(Error::InvalidTypeName);
  return FirstText(*this, type);
}

CZulString CZulObject::GetStringKeywordValue(Predefined id) const {
  // Called only for its check: an object without a server throws `InvalidServer` before the type
  // is looked up.
  RequireServer(*this);
  const CZulType type = PredefinedType(GetLocationID(), id);
  if (type.IsNull()) throw CZulException(Error::InvalidTypeName);
  return FirstText(*this, type);
}

// The system user reads without fetching the object.
bool CZulObject::CanRead() const {
  // The temporary accessor lives until the end of the whole expression, so the data stays open
  // while its access list is read.
  return CZulSystemUserScope::IsSystemUser() || CanReadObject(*this, *CZulObjectOIDRepReadAccessor(*this));
}

bool CZulObject::CanModify() const {
  if (CZulSystemUserScope::IsSystemUser()) return true;
  const CZulUser user = EffectiveUser(GetLocationID());
  // The general right is tested first, so a user without it is refused without opening the object.
  // `CanDelete` and `CanModifyAccess` work the same way.
  return HasRight(user, CZulEntity::ModifyObject) && CZulObjectOIDRepReadAccessor(*this)->m_ACL.CanModify(user);
}

bool CZulObject::CanDelete() const {
  if (CZulSystemUserScope::IsSystemUser()) return true;
  const CZulUser user = EffectiveUser(GetLocationID());
  return HasRight(user, CZulEntity::DeleteObject) && CZulObjectOIDRepReadAccessor(*this)->m_ACL.CanDelete(user);
}

bool CZulObject::CanModifyAccess() const {
  if (CZulSystemUserScope::IsSystemUser()) return true;
  const CZulUser user = EffectiveUser(GetLocationID());
  return HasRight(user, CZulEntity::ProtectObject) && CZulObjectOIDRepReadAccessor(*this)->m_ACL.CanModifyAccess(user);
}

namespace {

/// Nothing when the type's list lets `user` do `right`, else the code of its refusal.
std::optional<Error> TypeRefusal(const CZulType& type, TypeRight right, const CZulUser& user) {
  const CZulACL acl = type.GetACL();
  if (right == TypeRight::Create) return acl.CanCreate(user) ? std::nullopt : std::optional(Error::NoCreateAccess);
  // Every right other than `Create` is judged as the right to delete.
  return acl.CanDelete(user) ? std::nullopt : std::optional(Error::NoDeleteAccess);
}

bool MayChangeValues(const CZulObject& object, const CZulType& type, TypeRight right) {
  return !ValueChangeRefusal(object, type, right);
}

}  // namespace

// Returns nothing when the change is allowed, else the reason. The type is judged before the user,
// so even the system user is refused with `InvalidType` for a null type or one of a third server.
// `AddKeywordLocally` throws for such types too, so the two rules must stay alike.
std::optional<Error> zul::ValueChangeRefusal(const CZulObject& object, const CZulType& type, TypeRight right) {
  if (type.IsNull() || !type.IsValid()) return Error::InvalidType;
  const LID typeLID = type.GetLocationID();
  const LID objectLID = object.GetLocationID();
  const LID localLID = CZulServer::GetLocalLID();
  if (typeLID != objectLID && typeLID != localLID) return Error::InvalidType;
  if (CZulSystemUserScope::IsSystemUser()) return std::nullopt;
  if (typeLID == objectLID) {
    const CZulUser user = EffectiveUser(objectLID);
    // A refusal by the type's own list is final; neither rights on the object nor a private type
    // can lift it.
    if (const std::optional<Error> refusal = TypeRefusal(type, right, user)) return refusal;
    if (HasRight(user, CZulEntity::ModifyObject) && CZulObjectOIDRepReadAccessor(object)->m_ACL.CanModify(user)) {
      return std::nullopt;
    }
    // On a local object, a user who may not modify it can still change values of a private type,
    // if the type's list allows that. On another server's object, a private type of that server
    // does not help.
    return type.IsPrivate() && typeLID == localLID ? std::nullopt : std::optional(Error::NoModifyAccess);
  }
  // A value of a local type on another server's object is kept here only.
  const CZulUser user = EffectiveUser(localLID);
  if (const std::optional<Error> refusal = TypeRefusal(type, right, user)) return refusal;
  // The object's own access list is not asked in this branch; the user's general right on the
  // local server or a private type is enough.
  return HasRight(user, CZulEntity::ModifyObject) || type.IsPrivate() ? std::nullopt
                                                                      : std::optional(Error::NoModifyAccess);
}

void zul::RequireMayChangeValues(const CZulObject& object, const CZulType& type, TypeRight right) {
  const std::optional<Error> refusal = ValueChangeRefusal(object, type, right);
  if (!refusal) return;
  // `InvalidType` is an error in the argument and carries the type; the other refusals concern
  // rights and are thrown as security exceptions.
  if (*refusal == Error::InvalidType) throw CZulOIDException(Error::InvalidType, type);
  throw CZulSecurityException(*refusal);
}

bool CZulObject::CanAddKeyword(const CZulType& type) const { return MayChangeValues(*this, type, TypeRight::Create); }

bool CZulObject::CanAddKeyword(const CZulKeyword& keyword) const { return CanAddKeyword(keyword.GetType()); }

bool CZulObject::CanRemoveKeyword(const CZulType& type) const {
  return MayChangeValues(*this, type, TypeRight::Delete);
}

bool CZulObject::CanRemoveKeyword(const CZulKeyword& keyword) const { return CanRemoveKeyword(keyword.GetType()); }

// Replacing takes one value away and adds another, so it needs both the create and the delete
// right on the type.
bool CZulObject::CanReplaceKeyword(const CZulType& type) const { return CanAddKeyword(type) && CanRemoveKeyword(type); }

bool CZulObject::CanReplaceKeyword(const CZulKeyword& keyword) const { return CanReplaceKeyword(keyword.GetType()); }

// Collects the objects named by the related object values, those of the object's server's type
// first. Types that the user may not read are passed over without an error.
CZulObjectListT<CZulObject> CZulObject::GetRelatedObjects() const {
  const CZulServer server = RequireServer(*this);
  CZulObjectListT<CZulObject> related;
  const CZulType own = PredefinedType(server.GetServerLID(), Predefined::Related_Object);
  const CZulType local = PredefinedType(CZulServer::GetLocalLID(), Predefined::Related_Object);
  const CZulObjectOIDRepReadAccessor data(*this);
  // The local server's values follow, unless the object is the local server's, when the two are one type.
  const CZulType types[] = {own, local == own ? CZulType::NoType : local};
  for (const CZulType& type : types) {
    if (type.IsNull()) continue;
    if (!CanReadValue(*this, *data, type)) continue;
    for (const CZulKeyword& keyword : data->m_Keywords) {
      if (keyword.GetType() != type) continue;
      // A value that names nothing is left out: no stored object, or one that was deleted.
      const CZulOID value = CZulOIDKeyword(keyword).GetValue();
      if (value.IsNull() || !value.IsObject() || value.IsDeleted()) continue;
      const CZulObject object(value);
      // A data id of 0 is accepted only for a temporary object, which can be named without one.
      if (value.GetDataID() != 0 || object.IsTemporary()) related.push_back(object);
    }
  }
  return related;
}

// The relation is read from this object's side only: if A has a value naming B, A is related to B,
// but B need not be related to A. Each call builds the whole list again.
bool CZulObject::IsRelated(const CZulObject& other) const { return GetRelatedObjects().contains(other); }
