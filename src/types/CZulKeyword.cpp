/*
 * Implements the keyword handle: a nullable reference to a representation that holds a type index
 * and, for some kinds, a value and a sequence. The type is looked up in the type table by that
 * index on each call. Changes go through the representation, which hands back the keyword to bind
 * to, while comparisons rest on the index, the value or the sequence.
 */
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulException.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulKeyword.h>

#include "foundation/CZulListRep.h"
#include "servers/ServerTables.h"
#include "types/CZulTypeTable.h"
#include "types/KeywordKinds.h"
#include "types/PredefinedTypes.h"

using namespace zul;

template <>
const CZulClassInfo CZulListRep<CZulKeyword>::kClassInfo = Register("CZulListRep_CZulKeyword");
template class CZulList<CZulKeyword>;

// Initialised before any code runs, so initialisers of other statics can use it.
constinit const CZulKeyword CZulKeyword::NoKeyword;

CZulType zul::TypeByName(const CZulString& name, Scope scope, const CZulServer& server, const CZulType& parent,
                         const CZulACL& acl) {
  if (server.IsNull()) throw CZulException(Error::InvalidServer);
  CZulType type(name, scope, server, parent, acl);
  // The constructor may come back with an existing type of that name from another scope.
  if (type.GetScope() != scope) ThrowWrongDataType();
  return type;
}

CZulType zul::TypeOfPredefined(const CZulServer& server, Predefined id) {
  if (server.IsNull()) throw CZulException(Error::InvalidServer);
  // A client has another server's types copied here the first time that it looks for one.
  CopyTablesOf(server);
  // A predefined type has the same DID on every server, so the LID picks the server's own.
  CZulType type = CZulTypeTable::FindByOID(server.GetServerLID(true), CZulKeyword::GetKeywordDIDFromID(id));
  if (type.IsNull()) throw CZulException(Error::InvalidPredefinedKeyword);
  return type;
}

CZulKeyword::CZulKeyword(CZulKeywordRep* rep) : CZulHandle(rep) {}

CZulString CZulKeyword::GetKeywordNameFromID(Predefined id) { return CZulString(Describe(id).name); }

DID CZulKeyword::GetKeywordDIDFromID(Predefined id) { return Describe(id).did; }

CZulType CZulKeyword::GetType() const {
  return IsNull() ? CZulType::NoType : CZulTypeTable::FindByIndex(RepAs<CZulKeywordRep>()->GetIndex());
}

void CZulKeyword::SetType(const CZulType& type) {
  if (Rep().GetIndex() == CZulTypeTable::ReserveIndex(type)) return;
  // Other copies of the handle keep the old type.
  SplitRep();
  const CZulKeyword changed = Rep().SetType(type);
  Rebind(changed);
}

void CZulKeyword::DeleteType() {
  // The type goes first: a refused delete leaves every copy of the keyword with its type.
  GetType().Delete();
  // No SplitRep here, so the copies that share the representation lose the type as well.
  Rep().SetIndex(0);
}

int CZulKeyword::GetSequence() const { return Rep().GetSequence(); }

void CZulKeyword::SetSequence(int sequence) {
  // Ignored for kinds without a sequence, but a null keyword throws in Rep.
  if (!Rep().IsMultivalued()) return;
  const CZulKeyword changed = Rep().SetSequence(sequence);
  Rebind(changed);
}

CZulString CZulKeyword::GetSortString() const { return IsNull() ? CZulString() : Rep().GetSortString(); }

bool CZulKeyword::IsValueEqual(const CZulKeyword& other) const {
  return !IsNull() && !other.IsNull() && Rep().IsValueEqual(other.Rep());
}

// Compares types only: two keywords of one type with different values are equal here.
bool CZulKeyword::Equals(const CZulKeyword& other) const {
  if (IsNull() || other.IsNull()) return IsNull() && other.IsNull();
  return Rep().GetIndex() == other.Rep().GetIndex();
}

// Null sorts first, then the type decides, then the sequence; two nulls are not less than each
// other.
bool CZulKeyword::operator<(const CZulKeyword& other) const {
  if (other.IsNull()) return false;
  if (IsNull()) return true;
  if (Equals(other)) return GetSequence() < other.GetSequence();
  return GetType() < other.GetType();
}

CZulKeywordRep& CZulKeyword::Rep() const {
  if (IsNull()) ThrowWrongDataType();
  return *RepAs<CZulKeywordRep>();
}

bool CZulKeyword::CanHold(const CZulRep& rep) const { return dynamic_cast<const CZulKeywordRep*>(&rep) != nullptr; }
