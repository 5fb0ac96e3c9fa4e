/*
 * Turns a new list of categories or keywords into additions and removals, and applies them to a
 * list that may hold values the user cannot read. The constructors or BeforeExecute fill the
 * difference lists, and BeforeExecute checks rights. Where the command ends, QueueRequest then
 * builds the whole list in m_NewList and hands it to the command cache. Execute writes that list
 * as rows, and AfterExecute puts the same list into the object in memory and its indexes. The
 * templates reach the code for each kind of list through overloaded helpers.
 */
#include "commands/object/ListCommands.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include <zul/foundation/CZulLock.h>
#include <zul/servers/CZulServer.h>
#include <zul/values/CZulOIDException.h>

#include "commands/object/ObjectNotices.h"
#include "commands/object/ObjectWriters.h"
#include "commands/object/SecurityCommands.h"
#include "database/CZulODBCConnection.h"
#include "database/statements/ObjectStatements.h"
#include "database/statements/ValueStatements.h"
#include "objects/CZulObjectRep.h"
#include "objects/ObjectLocal.h"
#include "types/ValueRows.h"

using namespace zul;

namespace {

// Only the type's data ID is looked at, so the type's server makes no difference.
bool IsNative(const CZulKeyword& value) { return NativeSlotOf(value.GetType().GetDataID()).has_value(); }

// The colon keeps the two numbers apart: location 1 with data ID 23 gives "1:23" and 12 with 3
// gives "12:3", which would otherwise both be "123".
std::string TypeKey(const CZulKeyword& value) {
  const CZulType type = value.GetType();
  return std::to_string(type.GetLocationID()) + ':' + std::to_string(type.GetDataID());
}

/// Values that no list changes: a user's contact keeps its "_User_Contact", and time blocks have commands of their own.
bool Kept(const CZulAttribute& value) {
  return value.GetType().GetDataID() == CZulKeyword::GetKeywordDIDFromID(CZulKeyword::User_Contact);
}
bool Kept(const CZulKeyword& value) {
  return value.GetType().GetDataID() == CZulKeyword::GetKeywordDIDFromID(CZulKeyword::Time_Block);
}

/// Categories are equal by their type, other values by their type and value.
std::string BucketOf(const CZulAttribute& value) { return TypeKey(value); }
// Values that Same calls equal must give the same string here, because Missing looks in one bucket
// only. Unequal values may share a bucket, since Same decides within it.
std::string BucketOf(const CZulKeyword& value) { return TypeKey(value) + ':' + value.GetSortString().ToUtf8(); }

bool Same(const CZulAttribute& left, const CZulAttribute& right) { return left.GetType() == right.GetType(); }
bool Same(const CZulKeyword& left, const CZulKeyword& right) {
  return left.GetType() == right.GetType() && left.IsValueEqual(right);
}

/// The values of `from` that `to` lacks, as often as it lacks them, in the order of `from`. Values are bucketed by what
/// equal ones share, so that long lists do not compare every pair.
template <class List>
List Missing(const List& from, const List& to) {
  // Each bucket holds the indexes in `to` that are not yet paired. With A, A, B in `from` and A, C
  // in `to`, the first A uses up the only A, so the result is A, B.
  std::unordered_map<std::string, std::vector<int>> unmatched;
  for (int index = 0; index < to.size(); ++index) unmatched[BucketOf(to[index])].push_back(index);
  List missing;
  for (const auto& value : from) {
    // A key that `to` lacks gets an empty bucket here, so its value counts as missing.
    std::vector<int>& bucket = unmatched[BucketOf(value)];
    const auto match = std::ranges::find_if(bucket, [&](int index) { return Same(value, to[index]); });
    if (match == bucket.end()) {
      missing.push_back(value);
    } else {
      // A paired index is taken out so that it cannot match a second equal value; this is what
      // makes duplicates count.
      bucket.erase(match);
    }
  }
  return missing;
}

template <class List>
List Without(const List& list, auto unwanted) {
  List kept;
  for (const auto& value : list) {
    if (!unwanted(value)) kept.push_back(value);
  }
  return kept;
}

template <class List>
void Append(List& list, const List& more) {
  for (const auto& value : more) list.push_back(value);
}

/// `list` without one value for each of `removed`, then with `added`.
template <class List>
List Changed(const List& list, const List& removed, const List& added) {
  // Taking X from X, Y, X drops the first X only and leaves Y, X; adding Z then gives Y, X, Z. A
  // removed value that the list does not hold is ignored.
  List result = Missing(list, removed);
  Append(result, added);
  return result;
}

/// The values of each type numbered from 0, in their order. Native values have no number.
void Renumber(CZulKeywordList& keywords) {
  // A type's counter starts at 0 when it is first looked up. Values of types T, U, T get 0, 0, 1,
  // and a native value between them uses up no number.
  std::unordered_map<std::string, int> next;
  for (CZulKeyword& keyword : keywords) {
    if (IsNative(keyword)) continue;
    keyword.SetSequence(next[TypeKey(keyword)]++);
  }
}
void Renumber(CZulAttributeList& /*attributes*/) {}

// The pointer is never read and callers pass null: its type alone picks the overload, as functions
// cannot differ only in what they return.
CZulAttributeList Stored(const CZulObjectRep& data, const CZulAttributeList* /*kind*/) { return data.m_Attributes; }
CZulKeywordList Stored(const CZulObjectRep& data, const CZulKeywordList* /*kind*/) { return AllKeywords(data); }

CZulAttributeList Readable(const CZulObject& object, const CZulAttributeList* /*kind*/) {
  return object.GetAttributes(/*excludePrivate=*/false);
}
CZulKeywordList Readable(const CZulObject& object, const CZulKeywordList* /*kind*/) {
  return object.GetKeywords(/*excludePrivate=*/false);
}

void Install(const CZulObject& object, CZulObjectRep& data, const CZulAttributeList& attributes) {
  data.m_Attributes = attributes;
  static_cast<void>(object);
}
void Install(const CZulObject& object, CZulObjectRep& data, const CZulKeywordList& keywords) {
  SetKeywordsLocally(object, data, keywords);
}

/// Gives the object's server's "_Unfiled" to a list of categories that has no other of that server, and takes it
/// from one that has.
void FileUnderUnfiled(const CZulObject& object, CZulAttributeList& attributes) {
  const CZulServer server = CZulServer::FindServer(object.GetLocationID());
  // Without a known server the list stays as it is.
  if (server.IsNull()) return;
  const CZulAttribute unfiled(CZulKeyword::Unfiled, server);
  switch (attributes.CheckUnfiled(server)) {
    case CZulAttributeList::UnfiledAdd: attributes.push_back(unfiled); break;
    case CZulAttributeList::UnfiledRemove: attributes.remove(unfiled); break;
    case CZulAttributeList::UnfiledNoChange: break;
  }
}
void FileUnderUnfiled(const CZulObject& /*object*/, CZulKeywordList& /*keywords*/) {}

/// Rewrites the object's rows of that kind from `list`.
void WriteRows(CZulODBCConnection& database, StoredKey object, const CZulAttributeList& attributes, LocalFlag flag) {
  // The old rows go first, then the list is inserted. The caller must hold a transaction around
  // both, or a failure between them would leave the object with only part of its values.
  database.Borrow<CZulODBCObjectRemoveAttributesStatement>().Execute(object);
  for (const CZulAttribute& attribute : attributes) {
    InsertObjectValue(database, object, StoredTypeOf(attribute), attribute,
                      RowLocality(flag, attribute.GetType().GetLocationID()));
  }
}
void WriteRows(CZulODBCConnection& database, StoredKey object, const CZulKeywordList& keywords, LocalFlag flag) {
  database.Borrow<CZulODBCObjectRemoveKeywordsStatement>().Execute(object);
  // Native keywords have a removal statement of their own, so both must run before the loop writes
  // either kind again.
  database.Borrow<CZulODBCObjectRemoveNativeKeywordsStatement>().Execute(object);
  for (const CZulKeyword& keyword : keywords) {
    if (IsNative(keyword)) {
      WriteNativeKeyword(database, object, keyword);
    } else {
      InsertObjectValue(database, object, StoredTypeOf(keyword), keyword,
                        RowLocality(flag, keyword.GetType().GetLocationID()));
    }
  }
}

}  // namespace

template <class List>
CZulObjectListChangeCmdRep<List>::CZulObjectListChangeCmdRep(const CZulObject& object, const List& list, LocalFlag flag,
                                                             const CZulDateTime& time)
    : CZulObjectChangeCmdRep(object, flag, time) {
  // m_NewList stays empty here; QueueRequest fills it where the command ends.
  FillDifferenceLists(object, Readable(object, static_cast<const List*>(nullptr)), list);
}

template <class List>
CZulObjectListChangeCmdRep<List>::CZulObjectListChangeCmdRep(const CZulObject& object, const List& list,
                                                             const CZulDateTime& time, const CZulDateTime& conflictTime)
    : CZulObjectChangeCmdRep(object, LocalFlag::Normal, time), m_AgainstOwner(true) {
  m_ConflictTime = conflictTime;
  // Values of our own types stay with our copy.
  for (const Element& value : list) {
    if (value.GetType().GetLocationID() == m_LID) m_NewList.push_back(value);
  }
}

template <class List>
CZulObjectListChangeCmdRep<List>::CZulObjectListChangeCmdRep(LID lid, DID did, Scope scope, const List& list,
                                                             LocalFlag flag)
    : CZulObjectChangeCmdRep(lid, did, scope, flag), m_NewList(list) {}

template <class List>
void CZulObjectListChangeCmdRep<List>::FillDifferenceLists(const CZulObject& object, const List& from, const List& to) {
  const LID local = CZulServer::GetLocalLID();
  const auto split = [&](const Element& value, List& own, List& mine) {
    const LID lid = value.GetType().GetLocationID();
    // This test comes first, so for an object of the local server everything goes to the own lists
    // and the local ones stay empty. For an object of server 5 seen from server 1, types of 5 are
    // own, types of 1 are local, and a type of 7 raises.
    if (lid == object.GetLocationID()) {
      own.push_back(value);
    } else if (lid == local) {
      mine.push_back(value);
    } else {
      throw CZulException(Error::InvalidServer);
    }
  };
  for (const Element& value : Missing(to, from)) {
    // Kept values are passed over before the split, so one of a third server's type does not
    // raise.
    if (!Kept(value)) split(value, m_OwnAdds, m_LocalAdds);
  }
  for (const Element& value : Missing(from, to)) {
    if (!Kept(value)) split(value, m_OwnRemoves, m_LocalRemoves);
  }
}

template <class List>
bool CZulObjectListChangeCmdRep<List>::HasChanges() const {
  // m_NewList does not count, so a list sent whole shows no changes until its differences have
  // been taken.
  return !m_OwnAdds.empty() || !m_OwnRemoves.empty() || !m_LocalAdds.empty() || !m_LocalRemoves.empty();
}

// Only values of the object's server's types may come from outside, and of them only the removals of unknown types
// are harmless.
template <class List>
void CZulObjectListChangeCmdRep<List>::ValidateReceived() {
  for (const Element& value : m_OwnAdds) {
    const CZulType type = value.GetType();
    if (!type.IsValid() || type.GetLocationID() != m_LID) throw CZulOIDException(Error::InvalidType, type);
  }
  // Kept values are dropped without an error, so the rest of the change goes on.
  m_OwnAdds = Without(m_OwnAdds, [&](const Element& value) { return Kept(value); });
  m_OwnRemoves = Without(m_OwnRemoves, [&](const Element& value) { return !value.GetType().IsValid() || Kept(value); });
}

template <class List>
List CZulObjectListChangeCmdRep<List>::Result(const CZulObject& object, const List& current) const {
  // The order matters: "_Unfiled" depends on the finished list, and the numbers must cover what
  // was added. Keywords a, b, c of one type, less b and plus d, come out as a 0, c 1, d 2.
  List removed = m_OwnRemoves;
  Append(removed, m_LocalRemoves);
  List added = m_OwnAdds;
  Append(added, m_LocalAdds);
  List result = Changed(current, removed, added);
  FileUnderUnfiled(object, result);
  Renumber(result);
  return result;
}

// Each value that comes or goes is checked as CanAddKeyword and CanRemoveKeyword answer, before anything changes.
template <class List>
void CZulObjectListChangeCmdRep<List>::RequireRights(const CZulObject& object, const List& adds,
                                                     const List& removes) const {
  for (const Element& value : adds) RequireMayChangeValues(object, value.GetType(), TypeRight::Create);
  for (const Element& value : removes) {
    // A type that is not valid is not asked for its right, so values left over from it can still
    // be removed.
    if (value.GetType().IsValid()) RequireMayChangeValues(object, value.GetType(), TypeRight::Delete);
  }
}

template <class List>
bool CZulObjectListChangeCmdRep<List>::BeforeExecute(bool firstHop, bool direct) {
  // Removals are not tested, since they are never written as rows.
  for (const List* added : {&m_LocalAdds, &m_OwnAdds, &m_NewList}) {
    for (const auto& value : *added) RequireStorable(value);
  }
  if (!direct) {
    // The values of our own types stay with our copy, so their rights are ours to check, before the owner acts.
    if (firstHop && (!m_LocalAdds.empty() || !m_LocalRemoves.empty())) {
      RequireRights(Object(), m_LocalAdds, m_LocalRemoves);
    }
    // A list sent whole must travel on even with empty difference lists, because its differences
    // are not known yet.
    return HasChanges() || m_AgainstOwner;
  }
  const CZulObject object = CheckedObject();
  // AfterExecute lets the object go through its ObjectRelease; the early return below has to do so
  // itself.
  HoldObject(object);
  // A list sent whole is checked as the differences that it makes.
  if (m_AgainstOwner) FillDifferenceLists(object, Readable(object, static_cast<const List*>(nullptr)), m_NewList);
  if (IsFromPeer()) ValidateReceived();
  if (!HasChanges()) {
    // Reply sends m_Time back, so a change that alters nothing answers with the time the object
    // already had.
    m_Time = m_LastModified;
    ReleaseObject();
    return false;
  }
  const bool offline = !IsLocal(m_LID) && CZulServer::FindServer(m_LID).OffLine();
  // Rights to own values are checked on the object's server, or here while that server is off
  // line. When it is on line, a direct run here checks only the local values.
  const bool ownApply = IsLocal(m_LID) || offline;
  if (ownApply) RequireRights(object, m_OwnAdds, m_OwnRemoves);
  RequireRights(object, m_LocalAdds, m_LocalRemoves);
  FollowConflict();
  CheckConflictTime(object);
  StampNow();
  return true;
}

template <class List>
bool CZulObjectListChangeCmdRep<List>::QueueRequest() {
  const CZulObject object = Object();
  // This starts from the stored list, not the readable one: the rows are rewritten whole, so
  // values that the user cannot read would otherwise be lost. AfterExecute installs this same
  // list.
  m_NewList = Result(object, Stored(*CZulObjectOIDRepReadAccessor(object), static_cast<const List*>(nullptr)));
  CZulServer::FindServer(m_LID).CacheCommand(Queued(m_NewList));
  return true;
}

template <class List>
void CZulObjectListChangeCmdRep<List>::Execute(CZulODBCConnection& database) {
  // Commit is reached only once the old rows are gone and the whole list is written. Only the
  // object's IDs, m_NewList and the flag are used, which is what the queue's writer supplies.
  Transaction transaction(database);
  WriteRows(database, {m_LID, m_DID}, m_NewList, m_LocalFlag);
  transaction.Commit();
}

template <class List>
bool CZulObjectListChangeCmdRep<List>::AfterExecute(bool done, bool firstHop, bool direct) {
  const ObjectRelease release(*this);
  // A hop that neither started the command nor ends it just passes the outcome on.
  if (!firstHop && !direct) return done;
  if (!done && !TakeConflict(firstHop, direct)) return false;
  const CZulObject object = Object();
  if (!direct) {
    // From what the user reads, as the mirrored command takes its differences from that.
    const List mirrored = Result(object, Readable(object, static_cast<const List*>(nullptr)));
    // The mirrored list also has the local additions and removals, which Request does not send to
    // the object's server.
    FollowOwner(object, [&] { Mirror(object, mirrored, m_Conflict ? LocalFlag::Conflict : LocalFlag::Copy); });
    return true;
  }
  {
    const CZulObjectOIDRepWriteAccessor data(object);
    // Reindex must run before Install, while the stored list is still the old one; afterwards the
    // two lists would be equal and nothing would be refiled. The block ends the write access
    // before the timestamp command is sent.
    Reindex(object, Stored(*data, static_cast<const List*>(nullptr)), m_NewList);
    Install(object, *data, m_NewList);
  }
  // A change of local types alone sends no timestamp command.
  if (!m_OwnAdds.empty() || !m_OwnRemoves.empty()) {
    CZulObjectSetTimestampCmd(object, StampOf(object, m_Time), m_Time).SendLocal();
  }
  PostObjectChanged(object);
  return true;
}

template <class List>
void CZulObjectListChangeCmdRep<List>::Reindex(const CZulObject& object, const List& before, const List& after) const {
  std::unordered_map<std::string, int> left;
  for (const Element& value : after) ++left[TypeKey(value)];
  // The last argument is true when no value of the type remains. If a type had two keywords and
  // one goes, its count is 1 and the argument is false; if both go, it is 0 and true for each.
  for (const Element& value : Missing(before, after)) UnfileValue(object, value, left[TypeKey(value)] == 0);
  for (const Element& value : Missing(after, before)) FileValue(object, value);
}

template <class List>
void CZulObjectListChangeCmdRep<List>::Log() {
  if (GetDestinationLID() == CZulServer::GetLocalLID()) return;
  const CZulObject object = Object();
  // The stored list includes values of local types; the constructor that Replay uses leaves them
  // out.
  const List list = Stored(*CZulObjectOIDRepReadAccessor(object), static_cast<const List*>(nullptr));
  CZulServer::FindServer(GetDestinationLID()).AddEntry(Logged(list));
}

template <class List>
ObjectHead CZulObjectListChangeCmdRep<List>::HeadFor(LID destination, LocalFlag flag) const {
  return ObjectHead::For(destination, m_LID, m_LID, m_DID, m_Scope, ObjectHead::ModeOf(flag));
}

// The member bodies are in this source file only, so another kind of list needs an instantiation
// here and its extern line in the header, or it will not link.
template class CZulObjectListChangeCmdRep<CZulAttributeList>;
template class CZulObjectListChangeCmdRep<CZulKeywordList>;
