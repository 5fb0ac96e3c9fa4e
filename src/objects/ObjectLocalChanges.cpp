/*
 * Changes the values and categories in an object's data in memory, and decides who may read them.
 * A value whose type has a native slot lives in that slot, and other values live in the list
 * `m_Keywords`. The free functions work on data that the caller has already opened, while the
 * `CZulObject` methods at the end open it with an accessor and pass it on. The changing functions
 * ask for no access right, and at most check which server a type belongs to. Each change to the
 * categories ends in `FileOrUnfile`, so that the Unfiled category stays in step with the rest.
 */
#include <algorithm>
#include <utility>

#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/CZulType.h>
#include <zul/types/Keywords.h>

#include "objects/ObjectLocal.h"

using namespace zul;

namespace {

/// The slot of a value's type, when that type keeps its values in the object's row.
std::optional<NativeSlot> SlotOf(const CZulKeyword& keyword) { return NativeSlotOf(keyword.GetType()); }

/// A value that names a temporary object, as the stored data keeps it: naming what the temporary's numbers name here,
/// as it would after travelling. So the stored copy of a temporary copy is named, and the temporary's own data, which
/// is nobody else's, is not reached through the value.
CZulKeyword StoredForm(const CZulKeyword& keyword, const CZulType& type) {
  if (type.GetScope() != Scope::OIDType) return keyword;
  CZulOIDKeyword reference(keyword);
  const CZulOID value = reference.GetValue();
  if (!CZulObject(value).IsTemporary()) return keyword;
  // The sequence is read from the original and set again after the assignment, so that the stored
  // form keeps its place among the values of its type.
  const int sequence = keyword.GetSequence();
  reference = CZulObject(value.GetLocationID(), value.GetDataID(), value.GetScope());
  reference.SetSequence(sequence);
  return reference;
}

}  // namespace

namespace zul {

// With an object on server 5 and the local server 1, types of servers 5 and 1 pass, and a type of
// server 7 throws, as does a null type.
void RequireTypeOfObjectOrLocal(const CZulObject& object, const CZulType& type) {
  if (type.IsNull()) throw CZulException(Error::InvalidType);
  const LID lid = type.GetLocationID();
  if (lid != object.GetLocationID() && lid != CZulServer::GetLocalLID()) throw CZulException(Error::InvalidType);
}

// The type is checked before anything is written, so a refused value leaves the data as it was. A
// type with a slot never reaches `m_Keywords`, and the list is not searched for an equal value
// first.
void AddKeywordLocally(const CZulObject& object, CZulObjectRep& data, const CZulKeyword& keyword) {
  const CZulType type = keyword.GetType();
  RequireTypeOfObjectOrLocal(object, type);
  if (const std::optional<NativeSlot> slot = NativeSlotOf(type)) return data.SetNative(*slot, keyword);
  // A native type without a column of its own keeps no value.
  if (type.IsNative()) return;
  // A temporary object keeps the value as it was given; data of other objects must hold the stored
  // form.
  data.m_Keywords.push_back(object.IsTemporary() ? keyword : StoredForm(keyword, type));
}

bool RemoveKeywordLocally(CZulObjectRep& data, const CZulKeyword& keyword) {
  if (const std::optional<NativeSlot> slot = SlotOf(keyword)) {
    // The slot is cleared only if it holds this very value; with another value in it the answer is
    // false and the slot stays.
    return data.HoldsNative(*slot, keyword) && data.ClearNative(*slot);
  }
  const auto found = data.m_Keywords.find(keyword);
  if (found == data.m_Keywords.end()) return false;
  // One call erases one match, so an equal second value would stay in the list.
  data.m_Keywords.erase(found);
  return true;
}

// Only the type of `keyword` counts here; its value is not compared, unlike in
// `RemoveKeywordLocally`.
int RemoveKeywordsLocally(CZulObjectRep& data, const CZulKeyword& keyword) {
  if (const std::optional<NativeSlot> slot = SlotOf(keyword)) return data.ClearNative(*slot) ? 1 : 0;
  const CZulType type = keyword.GetType();
  // One pass into a new list, so that many values of the type cost no more than one.
  CZulKeywordList kept;
  for (const CZulKeyword& value : std::as_const(data.m_Keywords)) {
    if (value.GetType() != type) kept.push_back(value);
  }
  // With five values of which two have the type, three are kept and the result is 2. When nothing
  // matches, the old list stays in place.
  const int removed = data.m_Keywords.size() - kept.size();
  if (removed > 0) data.m_Keywords.Rebind(kept);
  return removed;
}

void SetKeywordsLocally(const CZulObject& object, CZulObjectRep& data, const CZulKeywordList& keywords) {
  // Checked first, so that a refused list changes nothing.
  for (const CZulKeyword& keyword : keywords) RequireTypeOfObjectOrLocal(object, keyword.GetType());
  // The old values must go before the loop, because `AddKeywordLocally` only adds to the list.
  data.ClearKeywords();
  for (const CZulKeyword& keyword : keywords) AddKeywordLocally(object, data, keyword);
}

// Call this after a change to `m_Attributes`, since `CheckUnfiled` judges the list as it then
// stands. Unfiled belongs to a server, so without a known server the list is left alone.
void FileOrUnfile(const CZulObject& object, CZulObjectRep& data) {
  const CZulServer server = CZulServer::FindServer(object.GetLocationID());
  if (server.IsNull()) return;
  const CZulAttribute unfiled(CZulKeyword::Unfiled, server);
  switch (data.m_Attributes.CheckUnfiled(server)) {
    case CZulAttributeList::UnfiledAdd: data.m_Attributes.push_back(unfiled); break;
    case CZulAttributeList::UnfiledRemove: data.m_Attributes.remove(unfiled); break;
    case CZulAttributeList::UnfiledNoChange: break;
  }
}

void SetAttributesLocally(const CZulObject& object, CZulObjectRep& data, const CZulAttributeList& attributes) {
  for (const CZulAttribute& attribute : attributes) RequireTypeOfObjectOrLocal(object, attribute.GetType());
  // The categories are copied into a new list, so that the object's list is not the one the caller
  // passed.
  CZulAttributeList own;
  for (const CZulAttribute& attribute : attributes) own.push_back(attribute);
  data.m_Attributes.Rebind(own);
  FileOrUnfile(object, data);
}

// A category already present gives false and changes nothing, whereas values may be added again.
bool AddAttributeLocally(const CZulObject& object, CZulObjectRep& data, const CZulAttribute& attribute) {
  if (data.m_Attributes.contains(attribute)) return false;
  data.m_Attributes.push_back(attribute);
  FileOrUnfile(object, data);
  return true;
}

bool RemoveAttributeLocally(const CZulObject& object, CZulObjectRep& data, const CZulAttribute& attribute) {
  if (data.m_Attributes.remove(attribute) == 0) return false;
  FileOrUnfile(object, data);
  return true;
}

// Values from the list come first and those of the slots after them; `GetKeywords(bool)` hands
// them out in this order.
CZulKeywordList AllKeywords(const CZulObjectRep& data) {
  CZulKeywordList all;
  for (const CZulKeyword& keyword : data.m_Keywords) all.push_back(keyword);
  for (const CZulKeyword& value : data.m_NativeValues) all.push_back(value);
  return all;
}

bool HasRight(const CZulUser& user, CZulEntity::AccessType right) {
  // The bits of `GetRights` are tried first, and `TestRight` is asked only when none of them
  // match.
  return (user.GetRights() & right) != 0 || user.TestRight(right);
}

bool CanReadObject(const CZulObject& object, const CZulObjectRep& data) {
  return CanReadObject(object.GetLocationID(), data.m_ACL);
}

bool CanReadObject(LID lid, const CZulACL& acl) {
  if (CZulSystemUserScope::IsSystemUser()) return true;
  const CZulUser user = CZulSession::GetEffectiveUser(lid);
  // Both are needed: the user's general right on the object's server and the object's own access
  // list.
  return HasRight(user, CZulEntity::ReadObject) && acl.CanRead(user);
}

bool CanReadType(const CZulType& type) {
  // The system user passes before the null test, so for it even a null type counts as readable.
  if (CZulSystemUserScope::IsSystemUser()) return true;
  if (type.IsNull()) return false;
  return type.GetACL().CanRead(CZulSession::GetEffectiveUser(type.GetLocationID()));
}

// Three things must agree: the user's right to read objects, the object's access list and the
// type's access list.
bool CanReadValue(const CZulObject& object, const CZulObjectRep& data, const CZulType& type) {
  if (CZulSystemUserScope::IsSystemUser()) return true;
  const LID lid = object.GetLocationID();
  const CZulUser user = CZulSession::GetEffectiveUser(lid);
  if (!HasRight(user, CZulEntity::ReadObject) || !data.m_ACL.CanRead(user) || type.IsNull()) return false;
  const LID typeLID = type.GetLocationID();
  // The type's list is asked about the user on the type's own server, which for a local type on
  // another server's object is not `user`.
  return type.GetACL().CanRead(typeLID == lid ? user : CZulSession::GetEffectiveUser(typeLID));
}

void RequireReadValue(const CZulObject& object, const CZulObjectRep& data, const CZulType& type) {
  if (!CanReadValue(object, data, type)) throw CZulSecurityException(Error::NoReadAccess);
}

}  // namespace zul

void CZulObject::AddKeywordP(const CZulKeyword& keyword) const {
  const CZulObjectOIDRepWriteAccessor data(*this);
  AddKeywordLocally(*this, *data, keyword);
}

void CZulObject::AddKeywordsP(const CZulKeywordList& keywords) const {
  const CZulObjectOIDRepWriteAccessor data(*this);
  // Checked first, so that a refused list adds nothing.
  for (const CZulKeyword& keyword : keywords) RequireTypeOfObjectOrLocal(*this, keyword.GetType());
  for (const CZulKeyword& keyword : keywords) AddKeywordLocally(*this, *data, keyword);
}

bool CZulObject::RemoveKeywordP(const CZulKeyword& keyword) const {
  const CZulObjectOIDRepWriteAccessor data(*this);
  return RemoveKeywordLocally(*data, keyword);
}

void CZulObject::RemoveKeywordP(const CZulListIterator<CZulKeyword>& position) const {
  const CZulObjectOIDRepWriteAccessor data(*this);
  const int index = position.Index();
  // An index outside the list is ignored, so a position at the end removes nothing.
  if (index >= 0 && index < data->m_Keywords.size()) data->m_Keywords.erase(index);
}

int CZulObject::RemoveKeywordsP(const CZulKeyword& keyword) const {
  const CZulObjectOIDRepWriteAccessor data(*this);
  return RemoveKeywordsLocally(*data, keyword);
}

int CZulObject::CalcSequenceNumber(const CZulType& type) const {
  const CZulObjectOIDRepReadAccessor data(*this);
  return data->NextSequence(type);
}

int CZulObject::CalcSequenceNumber(const CZulType& type, const CZulKeywordList& keywords) {
  int next = 0;
  for (const CZulKeyword& keyword : keywords) {
    // Sequences 0 and 3 of the type give 4: gaps are not filled. Without a value of the type the
    // result is 0.
    if (keyword.GetType() == type) next = std::max(next, keyword.GetSequence() + 1);
  }
  return next;
}
