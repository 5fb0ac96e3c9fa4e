#include "commands/object/InsertCommands.h"

#include <algorithm>
#include <map>
#include <set>

#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulFileBlob.h>
#include <zul/objects/CZulMemoryBlob.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/Keywords.h>
#include <zul/values/CZulOIDException.h>

#include "commands/object/ObjectNotices.h"
#include "commands/object/ObjectWriters.h"
#include "commands/object/SecurityCommands.h"
#include "database/CZulODBCConnection.h"
#include "database/statements/ObjectStatements.h"
#include "objects/CZulObjectRep.h"
#include "types/ValueRows.h"

using namespace zul;

namespace {

StoredKey KeyOf(const CZulOID& object) { return {object.GetLocationID(), object.GetDataID()}; }

CZulUser UserOf(LID lid, DID did) { return did == 0 ? CZulUser::Nobody : CZulUser(lid, did); }

DID DIDOf(const CZulOID& oid) { return oid.IsNull() ? 0 : oid.GetDataID(); }

/// Whether the value goes to the own list, to the local one, or raises InvalidServer.
bool IsOwn(const CZulObject& object, const CZulKeyword& value) {
  const LID lid = value.GetType().GetLocationID();
  const LID local = CZulServer::GetLocalLID();
  if (lid == object.GetLocationID() || object.GetLocationID() == local) return true;
  if (lid == local) return false;
  throw CZulException(Error::InvalidServer);
}

template <class List>
void Split(const CZulObject& object, const List& values, List& local, List& own) {
  for (const auto& value : values) (IsOwn(object, value) ? own : local).push_back(value);
}

/// Every value names a type that this server knows, or InvalidType.
template <class List>
void RequireKnownTypes(const List& values) {
  for (const auto& value : values) {
    if (const CZulType type = value.GetType(); type.IsNull() || !type.IsValid()) {
      throw CZulOIDException(Error::InvalidType, type);
    }
  }
}

/// Every value can be stored as it is, or InvalidDateTime.
void RequireStorableValues(const CZulObject& object, const CZulKeywordList& own, const CZulKeywordList& local) {
  for (const CZulKeywordList& values : {own, local}) {
    for (const CZulKeyword& value : values) RequireStorable(value);
  }
  const CZulObjectOIDRepReadAccessor data(object, /*fetch=*/false);
  if (data.GetDataRep() == nullptr) return;
  for (const CZulKeyword& value : data.GetDataRep()->m_NativeValues) RequireStorable(value);
}

/// An object without a DID takes its original one, so that DID counts too.
DID ChosenDID(const CZulObject& object) {
  return object.GetDataID() != 0 ? object.GetDataID() : object.GetOriginalDataID();
}

/// Another server stores only objects of this one.
void RequireStorableFromPeer(const CZulObject& object) {
  if (object.GetLocationID() != CZulServer::GetLocalLID()) throw CZulException(Error::InvalidServer);
}

/// The server that sent it took the DID from a block of ours. So an object that lives here under that DID is this
/// very insert, sent again after its reply was lost, and never a second object over the first.
bool IsRepeatFromPeer(const CZulObject& object) {
  const DID did = ChosenDID(object);
  return did != 0 && CZulObject::Verify(object.GetLocationID(), did);
}

template <class List>
List Joined(const List& first, const List& second) {
  List joined;
  for (const auto& value : first) joined.push_back(value);
  for (const auto& value : second) joined.push_back(value);
  return joined;
}

/// Gives the values of each type sequences of their own, so that no two rows of one type meet. A value keeps its
/// sequence unless an earlier value of its type has it, so that a copy keeps the numbers of its owner's rows; the
/// others follow the highest.
void Number(CZulKeywordList& first, CZulKeywordList& second) {
  const auto numbered = [](const CZulKeyword& value) {
    const CZulType type = value.GetType();
    return !type.IsNull() && !IsNativeType(type);
  };
  std::map<OIDKey, int> highest;
  for (const CZulKeywordList* list : {&first, &second}) {
    for (const CZulKeyword& value : *list) {
      if (!numbered(value)) continue;
      const auto [entry, added] = highest.try_emplace(value.GetType().GetKey(), value.GetSequence());
      if (!added) entry->second = std::max(entry->second, value.GetSequence());
    }
  }
  std::map<OIDKey, std::set<int>> taken;
  for (CZulKeywordList* list : {&first, &second}) {
    CZulKeywordList renumbered;
    for (CZulKeyword value : *list) {
      if (numbered(value)) {
        const OIDKey type = value.GetType().GetKey();
        if (value.GetSequence() < 0 || !taken[type].insert(value.GetSequence()).second) {
          value.SetSequence(std::max(highest[type], -1) + 1);
          highest[type] = value.GetSequence();
          taken[type].insert(value.GetSequence());
        }
      }
      renumbered.push_back(value);
    }
    *list = renumbered;
  }
}

/// Lends the values of an object's data to the lists after the object, for as long as the object is written, under
/// the object's write lock.
class ValuesLent {
 public:
  explicit ValuesLent(CZulObjectRep& data)
      : m_Data(data), m_Keywords(data.m_Keywords), m_Attributes(data.m_Attributes) {
    m_Data.m_Keywords.remove_all();
    m_Data.m_Attributes.remove_all();
  }
  ValuesLent(const ValuesLent&) = delete;
  ValuesLent& operator=(const ValuesLent&) = delete;
  ~ValuesLent() {
    m_Data.m_Keywords = m_Keywords;
    m_Data.m_Attributes = m_Attributes;
  }

 private:
  CZulObjectRep& m_Data;
  const CZulKeywordList m_Keywords;
  const CZulAttributeList m_Attributes;
};

}  // namespace

void zul::WideLocality::Fields(WireReader& wire) const {
  uint32_t number = 0;
  wire(number);
  if (number > static_cast<uint32_t>(Locality::ConflictCopy)) throw CZulException(Error::StreamRead);
  m_Locality = static_cast<Locality>(number);
}

CZulObjectInsertCmdRep::CZulObjectInsertCmdRep(const CZulObject& object, Locality locality, const CZulDateTime& time)
    : m_Object(object), m_Locality(locality), m_Timestamp(time) {
  const CZulObjectOIDRepReadAccessor data(m_Object);
  Split(m_Object, data->m_Keywords, m_LocalKeywords, m_OwnKeywords);
  Split(m_Object, data->m_Attributes, m_LocalAttributes, m_OwnAttributes);
  m_ConflictTime = data->m_ConflictTime;
}

CZulObjectInsertCmdRep::CZulObjectInsertCmdRep(const CZulObject& object, const CZulKeywordList& localKeywords,
                                               const CZulKeywordList& ownKeywords,
                                               const CZulAttributeList& localAttributes,
                                               const CZulAttributeList& ownAttributes, Locality locality,
                                               const CZulDateTime& time, const CZulDateTime& conflictTime,
                                               DID lastModifier)
    : m_Object(object),
      m_Locality(locality),
      m_LocalKeywords(localKeywords),
      m_OwnKeywords(ownKeywords),
      m_LocalAttributes(localAttributes),
      m_OwnAttributes(ownAttributes),
      m_Timestamp(time),
      m_ConflictTime(conflictTime),
      m_LastModifier(lastModifier) {
  SetRequirements(/*login=*/true, /*logging=*/false);
}

CZulLogEntry CZulObjectInsertCmdRep::MakeLogEntry() const {
  return Logged(m_Object.GetLocationID(), m_Object, m_Locality);
}

void CZulObjectInsertCmdRep::Log() {
  const LID lid = m_Object.GetLocationID();
  if (lid == CZulServer::GetLocalLID()) return;
  CZulServer::FindServer(lid).AddEntry(MakeLogEntry());
}

void CZulObjectInsertCmdRep::SendObject(CZulStream& stream) const {
  if (m_Object.IsNull()) {
    stream << m_Object;
    return;
  }
  const CZulObjectOIDRepWriteAccessor data(m_Object, /*fetch=*/false);
  if (data.GetDataRep() == nullptr) {
    stream << m_Object;
    return;
  }
  const ValuesLent lent(*data);
  stream << m_Object;
}

void CZulObjectInsertCmdRep::TakeConflictTime() {
  if (m_Object.IsNull()) return;
  const CZulObjectOIDRepReadAccessor data(m_Object, /*fetch=*/false);
  if (data.GetDataRep() != nullptr) m_ConflictTime = data->m_ConflictTime;
}

void CZulObjectInsertCmdRep::RequireCreateRight() const {
  if (CZulSystemUserScope::IsSystemUser()) return;
  const CZulUser user = CZulSession::GetEffectiveUser(m_Object.GetLocationID());
  if (user.IsNull() || !user.CanCreateObject()) throw CZulSecurityException(Error::NoCreateAccess);
}

bool CZulObjectInsertCmdRep::BeforeExecute(bool firstHop, bool direct) {
  if (m_Object.IsNull()) throw CZulException(Error::InvalidObject);
  RequireKnownTypes(m_OwnKeywords);
  RequireKnownTypes(m_LocalKeywords);
  RequireKnownTypes(m_OwnAttributes);
  RequireKnownTypes(m_LocalAttributes);
  RequireStorableValues(m_Object, m_OwnKeywords, m_LocalKeywords);
  if (!direct) {
    if (firstHop) {
      // Taken here, before the owner acts: when its reply is lost, the repetition that follows names the same object.
      GiveDID();
      // The owner's clock gives an object without a time both of its times, and the reply brings that one.
      if (m_Timestamp == CZulDateTime::NoDate) m_ConflictTime = CZulDateTime::NoDate;
    }
    return true;
  }
  if (IsFromPeer()) {
    RequireStorableFromPeer(m_Object);
    if (IsRepeatFromPeer(m_Object)) {
      TakeSendersStamps();
      AnswerAsStored();
      return false;
    }
    // Only this server's own objects come this way, and their rows are ours whatever the sender says.
    m_Locality = Locality::Local;
  }
  RequireCreateRight();
  {
    const CZulObjectOIDRepWriteAccessor data(m_Object);
    if (data->m_ACL == CZulACL::NoACL) {
      data->m_ACL.Rebind(CZulSession::GetEffectiveUser(m_Object.GetLocationID()).GetDefaultACL());
    }
  }
  if (m_Timestamp == CZulDateTime::NoDate) {
    m_Timestamp = CZulDateTime();
    m_ConflictTime = m_Timestamp;
  }
  // A logged insert carries the time that the object got where it was made, which was its conflict time there too;
  // the changes logged after it are made against that.
  if (m_ConflictTime == CZulDateTime::NoDate) m_ConflictTime = m_Timestamp;
  return true;
}

void CZulObjectInsertCmdRep::AnswerAsStored() {
  m_DID = ChosenDID(m_Object);
  m_OriginalDID = m_DID;
  const CZulObjectOIDRepReadAccessor data(m_Object, /*fetch=*/false);
  m_ACL.Rebind(data->m_ACL);
}

// This server stamped the object with its own clock when the request first came; the sender, whose reply was lost, made
// its copy with its own clock once the reply failed, and the changes that it logged after the insert were made against
// that copy's stamps. So the object takes the sender's stamps where no other user has changed it since, nor its user
// after the sender made its copy, and those changes are no conflict; a change of that user's here would have a conflict
// time of its own, the sender's or a later one.
void CZulObjectInsertCmdRep::TakeSendersStamps() const {
  if (m_Timestamp == CZulDateTime::NoDate || m_ConflictTime == CZulDateTime::NoDate) return;
  const LID lid = m_Object.GetLocationID();
  const CZulObject stored = CZulObject::FindObject(lid, ChosenDID(m_Object), /*mustExist=*/true);
  const CZulWriteLock held(stored);
  const CZulDateTime modified = stored.GetLastModified(/*fetch=*/true);
  {
    const CZulObjectOIDRepReadAccessor data(stored);
    if (!(data->m_ConflictTime < m_ConflictTime) || !(data->m_ConflictTime == modified)) return;
    if (!(data->m_LastModifier == CZulSession::GetRealUser(lid))) return;
  }
  CZulObjectSetTimestampCmd(stored, m_Timestamp, m_ConflictTime).SendLocal();
}

void CZulObjectInsertCmdRep::GiveDID() {
  if (m_Object.GetDataID() != 0) return;
  if (const DID original = m_Object.GetOriginalDataID(); original != 0) {
    m_Object.SetDataID(original);
  } else {
    m_Object.AssignNextDID();
  }
}

void CZulObjectInsertCmdRep::TakeValues(CZulObjectRep& data) {
  const DID modifier = DIDOf(data.m_LastModifier);
  m_LastModifier = modifier != 0 ? modifier : DIDOf(CZulSession::GetRealUser(m_Object.GetLocationID()));
  data.m_Keywords.remove_all();
  data.m_Attributes.remove_all();
  m_Taken = true;
  Number(m_LocalKeywords, m_OwnKeywords);

  const CZulServer server = CZulServer::FindServer(m_Object.GetLocationID());
  const CZulAttribute unfiled(CZulKeyword::Unfiled, server);
  switch (Joined(m_LocalAttributes, m_OwnAttributes).CheckUnfiled(server)) {
    case CZulAttributeList::UnfiledAdd: m_OwnAttributes.push_back(unfiled); break;
    case CZulAttributeList::UnfiledRemove: {
      CZulAttributeList kept;
      for (const CZulAttribute& attribute : m_OwnAttributes) {
        if (!attribute.Equals(unfiled)) kept.push_back(attribute);
      }
      m_OwnAttributes = kept;
      break;
    }
    default: break;
  }
}

void CZulObjectInsertCmdRep::FileValues() const {
  for (const CZulKeyword& value : Joined(m_LocalKeywords, m_OwnKeywords)) FileValue(m_Object, value);
  for (const CZulAttribute& value : Joined(m_LocalAttributes, m_OwnAttributes)) FileValue(m_Object, value);
  const CZulObjectOIDRepReadAccessor data(m_Object);
  for (const CZulKeyword& value : data->m_NativeValues) FileValue(m_Object, value);
}

void CZulObjectInsertCmdRep::PutValuesBack(CZulObjectRep& data) const {
  data.m_Keywords = Joined(m_OwnKeywords, m_LocalKeywords);
  data.m_Attributes = Joined(m_OwnAttributes, m_LocalAttributes);
}

bool CZulObjectInsertCmdRep::QueueRequest() {
  GiveDID();
  {
    const CZulObjectOIDRepWriteAccessor data(m_Object);
    TakeValues(*data);
  }
  FileValues();
  const CZulLogEntry entry = Queued(GetDestinationLID(), m_Object, m_LocalKeywords, m_OwnKeywords, m_LocalAttributes,
                                    m_OwnAttributes, m_Locality, m_Timestamp, m_ConflictTime, m_LastModifier);
  CZulServer::FindServer(m_Object.GetLocationID()).CacheCommand(entry);
  return true;
}

namespace {

/// A command that makes its record before it is sent does not know its destination yet: that is the object's server.
ObjectHead InsertHead(LID destination, const CZulObject& object, Locality locality) {
  const LID lid = object.GetLocationID();
  return ObjectHead::For(destination != 0 ? destination : lid, lid, lid, object.GetDataID(), object.GetScope(),
                         ObjectHead::ModeOf(locality));
}

}  // namespace

CZulLogEntry CZulObjectInsertCmdRep::Logged(LID destination, const CZulObject& object, Locality locality) {
  return CZulObjectLogEntryRep::Logged(InsertHead(destination, object, locality), LoggedObjectInsert{object});
}

CZulLogEntry CZulObjectInsertCmdRep::Queued(LID destination, const CZulObject& object,
                                            const CZulKeywordList& firstKeywords, const CZulKeywordList& secondKeywords,
                                            const CZulAttributeList& firstAttributes,
                                            const CZulAttributeList& secondAttributes, Locality locality,
                                            const CZulDateTime& timestamp, const CZulDateTime& conflictTime,
                                            DID modifier) {
  return CZulObjectLogEntryRep::Queued(InsertHead(destination, object, locality),
                                       QueuedObjectInsert{object, timestamp, conflictTime, modifier, firstKeywords,
                                                          secondKeywords, firstAttributes, secondAttributes});
}

// Our copy was made when the insert was logged, and has what followed it.
void zul::LoggedObjectInsert::Replay(const ObjectHead& head) const {
  CZulObjectInsertCmd(object, head.InsertLocality(), object.GetLastModified(/*fetch=*/false))
      .WithoutRecursion()
      .Send(head.destination);
}

void zul::QueuedObjectInsert::Write(const ObjectHead& head, CZulODBCConnection& database) const {
  CZulObjectInsertCmd(object, firstKeywords, secondKeywords, firstAttributes, secondAttributes, head.InsertLocality(),
                      timestamp, conflictTime, modifier)
      .RunOn(database);
}

CZulODBCObjectRecord CZulObjectInsertCmdRep::ObjectRow() const {
  // The queue's writer asks no server: the entry carries the data.
  const CZulObjectOIDRepReadAccessor data(m_Object, /*fetch=*/false);
  CZulODBCObjectRecord row;
  row.oid = {m_Object.GetScope(), m_Object.GetLocationID(), m_Object.GetDataID()};
  row.acl = data->m_ACL.Encode();
  row.ownerDID = DIDOf(data->m_ACL.GetOwner());
  row.lastModifier = {m_Object.GetLocationID(), m_LastModifier};
  row.timestamp = m_Timestamp;
  row.conflictTime = m_ConflictTime;
  for (const CZulKeyword& value : data->m_NativeValues) PutNative(row, value);
  return row;
}

void CZulObjectInsertCmdRep::WriteValues(CZulODBCConnection& database) const {
  const LID local = CZulServer::GetLocalLID();
  const LID destination = GetDestinationLID() != 0 ? GetDestinationLID() : m_Object.GetLocationID();
  const bool copy = m_Locality != Locality::Local;
  const auto write = [&](const CZulKeyword& value) {
    const StoredOID type = StoredTypeOf(value);
    if (type.did == 0) return;
    // A third server's values belong to that server's own copy.
    if (type.lid != destination && type.lid != local && !copy) return;
    InsertObjectValue(database, KeyOf(m_Object), type, value, ValueLocality(type.lid, local, m_Locality));
  };
  for (const CZulKeyword& value : Joined(m_LocalKeywords, m_OwnKeywords)) write(value);
  for (const CZulAttribute& value : Joined(m_LocalAttributes, m_OwnAttributes)) write(value);
}

void CZulObjectInsertCmdRep::Execute(CZulODBCConnection& database) {
  GiveDID();
  // The row is there when the insert is written again after a crash: then so are its values.
  const CZulODBCObjectRecord row = ObjectRow();
  // The row of another server's object is a copy, as its values are, whatever the caller asked for.
  const Locality locality = ValueLocality(m_Object.GetLocationID(), CZulServer::GetLocalLID(), m_Locality);
  if (!database.Borrow<CZulODBCObjectInsertStatement>().TryInsert(row, locality)) return;
  WriteValues(database);
}

bool CZulObjectInsertCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  if (!done) {
    if (m_Taken) PutValuesBack(*CZulObjectOIDRepWriteAccessor(m_Object));
    return false;
  }
  if (!direct) {
    // A replayed insert leaves our copy as it is: it holds the changes that were logged after the insert, and the next
    // synchronisation brings the owner's stamp.
    if (!firstHop || !Recurses()) return true;
    // The object is stored on its server: the reply names it, and our copy follows.
    m_Object.SetDataID(m_DID);
    // The owner took the conflict time that the object has, or else the time.
    if (m_ConflictTime == CZulDateTime::NoDate) m_ConflictTime = m_Timestamp;
    {
      const CZulObjectOIDRepWriteAccessor data(m_Object);
      data->m_ConflictTime = m_ConflictTime;
      data->m_ACL.Rebind(m_ACL);
    }
    m_Object.SetLastModified(m_Timestamp);
    const CZulSystemUserScope systemUser;
    CZulObjectInsertCmd(m_Object, Locality::RemoteCopy, m_Timestamp).SendLocal();
    UndeleteBlobValues();
    return true;
  }
  {
    const CZulObjectOIDRepWriteAccessor data(m_Object);
    data->m_LastModifier.Rebind(UserOf(m_Object.GetLocationID(), m_LastModifier));
    data->m_ConflictTime = m_ConflictTime;
    PutValuesBack(*data);
    m_ACL.Rebind(data->m_ACL);
  }
  m_Object.SetLastModified(m_Timestamp);
  m_DID = m_Object.GetDataID();
  m_OriginalDID = m_Object.GetOriginalDataID();
  const CZulServer server = CZulServer::FindServer(m_Object.GetLocationID());
  server.AddOID(m_Object);
  server.AddObject(m_Object);
  if (Recurses() && firstHop) {
    UndeleteBlobValues();
    PostObjectInserted(m_Object);
  }
  return true;
}

namespace {

/// The handle that this process shares on a deleted blob that a value names. A deleted blob travels without its DID,
/// so a reply that names one makes a handle of its own, which holds nothing of what the delete kept for an undelete.
CZulOID SharedBlob(const CZulOID& named) {
  if (named.IsNull() || !named.IsDeleted()) return named;
  const CZulServer server = CZulServer::FindServer(named.GetLocationID());
  if (server.IsNull()) return named;
  const CZulOID shared = server.FindAnyOID(named.GetOriginalDataID(), named.GetScope(), /*mustExist=*/false);
  return shared.IsNull() ? named : shared;
}

}  // namespace

void CZulObjectInsertCmdRep::UndeleteBlobValues() const {
  for (const CZulKeyword& value : Joined(m_OwnKeywords, m_LocalKeywords)) {
    const Scope kind = value.GetType().GetScope();
    if (kind == Scope::MemoryBlobType) {
      const CZulMemoryBlob blob(SharedBlob(CZulMemoryBlobKeyword(value).GetValue()));
      if (!blob.IsNull() && blob.IsDeleted()) blob.UndeleteBlob(/*checkRights=*/false);
    } else if (kind == Scope::FileBlobType) {
      const CZulFileBlob blob(SharedBlob(CZulFileBlobKeyword(value).GetValue()));
      if (!blob.IsNull() && blob.IsDeleted()) blob.UndeleteBlob(/*checkRights=*/false);
    }
  }
}

CZulObjectInsertValueCmdRep::CZulObjectInsertValueCmdRep(LID recordLID, DID recordDID, Locality locality,
                                                         const CZulKeyword& keyword)
    : m_Record{recordLID, recordDID}, m_Locality(locality), m_Keyword(keyword) {}

void CZulObjectInsertValueCmdRep::Execute(CZulODBCConnection& database) {
  const StoredOID type = StoredTypeOf(m_Keyword);
  if (type.did == 0) throw CZulOIDException(Error::InvalidType, m_Keyword.GetType());
  InsertObjectValue(database, m_Record, type, m_Keyword, m_Locality);
}
