#include "commands/object/FetchCommands.h"

#include <memory>

#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulTempObjectTemplate.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulAttribute.h>
#include <zul/values/CZulDateTimeSpan.h>

#include "commands/object/InsertCommands.h"
#include "commands/object/ObjectWriters.h"
#include "database/CZulODBCConnection.h"
#include "database/statements/ObjectStatements.h"
#include "database/statements/ValueStatements.h"
#include "objects/CZulObjectRep.h"
#include "servers/CommandQueue.h"
#include "types/CZulKeywordRep.h"
#include "types/CZulTypeTable.h"
#include "types/ValueRows.h"

using namespace zul;

namespace {

StoredKey KeyOf(const CZulOID& object) { return {object.GetLocationID(), object.GetDataID()}; }

CZulUser UserOf(LID lid, DID did) { return did == 0 ? CZulUser::Nobody : CZulUser(lid, did); }

/// Calls `take` with each value that a row of ZULValues holds, of a type that is known and not native, also with one
/// that names something gone (IsDangling). `filed` sees every known type, native or not.
void ForEachValue(CZulODBCConnection& database, const CZulODBCValueRecord& row, LID columnLID, auto&& filed,
                  auto&& take) {
  const CZulType type = CZulTypeTable::FindByOID(columnLID, row.column.did);
  if (type.IsNull()) return;
  filed(type);
  if (IsNativeType(type)) return;
  const CZulKeyword value = ReadValueRow(database, row, type);
  if (value.IsNull()) return;
  take(value);
}

void Append(CZulAttributeList& attributes, CZulKeywordList& keywords, const CZulKeyword& value) {
  if (IsDangling(value)) return;
  if (value.Rep().GetKind() == Scope::AttributeType) {
    attributes.push_back(CZulAttribute(value));
  } else {
    keywords.push_back(value);
  }
}

/// A value that names something gone is kept out of sight, for its sequence.
void Keep(CZulObjectRep& data, const CZulKeyword& value) {
  if (IsDangling(value)) {
    data.m_Dangling.push_back(value);
  } else {
    Append(data.m_Attributes, data.m_Keywords, value);
  }
}

/// Every value of the data, the native ones too.
std::vector<CZulKeyword> ValuesOf(const CZulObjectRep& data) {
  std::vector<CZulKeyword> values(data.m_Attributes.begin(), data.m_Attributes.end());
  values.insert(values.end(), data.m_Keywords.begin(), data.m_Keywords.end());
  values.insert(values.end(), data.m_NativeValues.begin(), data.m_NativeValues.end());
  return values;
}

}  // namespace

void zul::FileObjectData(const CZulObject& object, const CZulObjectRep& data) {
  for (const CZulKeyword& value : ValuesOf(data)) FileValue(object, value);
}

void zul::UnfileObjectData(const CZulObject& object, const CZulObjectRep& data) {
  for (const CZulKeyword& value : ValuesOf(data)) UnfileValue(object, value, /*lastOfType=*/true);
}

CZulACL zul::AccessListOf(const CZulODBCObjectRecord& row) {
  return CZulACL::MakeACL(UserOf(row.oid.lid, row.ownerDID), row.acl, /*intern=*/true);
}

CZulObjectRep* zul::ReadObjectRows(CZulODBCConnection& database, const CZulObject& object,
                                   const CZulODBCObjectRecord& row) {
  // What may raise comes first, so that nothing is left half made.
  const CZulACL acl = AccessListOf(row);
  const CZulUser lastModifier = UserOf(row.lastModifier.lid, row.lastModifier.did);
  std::unique_ptr<CZulObjectRep> data(object.GetObjectOIDRep().NewData());
  data->m_ACL.Rebind(acl);
  data->m_LastModifier.Rebind(lastModifier);
  data->m_ConflictTime = row.conflictTime;
  database.Borrow<CZulODBCObjectFetchValuesStatement>().ForEachRow(
      KeyOf(object), [&](const CZulODBCValueRecord& value) {
        ForEachValue(
            database, value, value.column.lid, [](const CZulType&) {},
            [&](const CZulKeyword& keyword) { Keep(*data, keyword); });
      });
  const std::array<CZulKeyword, kNativeSlotCount> natives = NativeKeywordsOf(row);
  for (size_t position = 0; position < natives.size(); ++position) {
    if (!natives[position].IsNull()) data->SetNative(static_cast<NativeSlot>(position), natives[position]);
  }
  return data.release();
}

CZulObjectFetchCmdRep::CZulObjectFetchCmdRep(const CZulObject& object, bool returnData, bool noLocalRead)
    : m_Object(object), m_ReturnData(returnData), m_NoLocalRead(noLocalRead) {}

bool CZulObjectFetchCmdRep::BeforeExecute(bool /*firstHop*/, bool direct) {
  if (m_Object.IsNull() || m_Object.GetDataID() == 0) throw CZulException(Error::InvalidObject);
  if (CZulServer::FindServer(m_Object.GetLocationID()).IsNull()) throw CZulException(Error::InvalidServer);
  if (!direct || m_NoLocalRead) return true;
  if (m_Object.IsDeleted()) throw CZulException(Error::InvalidObject);
  if (!m_ReturnData) return true;
  CZulObjectOIDRepReadAccessor cached(m_Object, /*fetch=*/false);
  if (cached.GetDataRep() == nullptr) return true;
  m_LastModified = m_Object.GetLastModified(/*fetch=*/false);
  cached.Unlock();
  PrepareReply();
  return false;
}

void CZulObjectFetchCmdRep::PrepareReply() {
  if (!IsFromPeer()) return;
  CZulObject copy = m_Object;
  MakeTemporaryCopy(copy, /*force=*/true);
  const CZulObjectOIDRepWriteAccessor data(copy, /*fetch=*/false);
  CZulKeywordList keywords;
  for (const CZulKeyword& keyword : data->m_Keywords) {
    if (!keyword.GetType().IsPrivate()) keywords.push_back(keyword);
  }
  CZulAttributeList attributes;
  for (const CZulAttribute& attribute : data->m_Attributes) {
    if (!attribute.GetType().IsPrivate()) attributes.push_back(attribute);
  }
  data->m_Keywords = keywords;
  data->m_Attributes = attributes;
  // Time stamps count whole seconds: a copy taken in the second of its stamp would share it with a further change in
  // that second, and no run would bring that change. Such a copy is stamped a second earlier, so that the next run
  // takes the object again. A stamp ahead of our clock stays: no change can share it yet, and an earlier one would make
  // every run send the object again.
  if (m_LastModified == CZulDateTime()) {
    m_LastModified -= CZulDateTimeSpan(0, 0, 0, 0, 0, 0, 1);
    copy.SetLastModified(m_LastModified);
  }
  m_PeersCopy.Rebind(copy);
}

void CZulObjectFetchCmdRep::SendData(CZulStream& stream) const {
  if (Replied().IsNull()) {
    stream << static_cast<const CZulStreamable*>(nullptr) << m_LastModified;
    return;
  }
  const CZulObjectOIDRepReadAccessor data(Replied(), /*fetch=*/false);
  stream << static_cast<const CZulStreamable*>(data.GetDataRep()) << m_LastModified;
}

void CZulObjectFetchCmdRep::ReceiveData(CZulStream& stream) {
  const auto fits = [](const CZulStreamable& object, const void* identifier) {
    const auto* data = dynamic_cast<const CZulObjectRep*>(&object);
    return data != nullptr && (identifier == nullptr || static_cast<const CZulOIDRep*>(identifier)->CanCache(*data));
  };
  std::unique_ptr<CZulObjectRep> data(
      static_cast<CZulObjectRep*>(stream.CreateObject(fits, m_Object.IsNull() ? nullptr : &m_Object.GetOIDRep())));
  stream >> m_LastModified;
  if (data == nullptr || m_Object.IsNull()) return;
  CZulObjectOIDRepWriteAccessor(m_Object, /*fetch=*/false).SetDataRep(data.release());
  m_Object.SetLastModified(m_LastModified);
}

void CZulObjectFetchCmdRep::Execute(CZulODBCConnection& database) {
  if (m_NoLocalRead || m_Object.IsNull()) throw CZulException(Error::InvalidObject);
  CZulObjectOIDRepWriteAccessor data(m_Object, /*fetch=*/false);
  // Under the lock no change to the object can be queued, and what was queued before is written now, so the row is at
  // least as new as the cache.
  if (!database.InTransaction()) CommandQueue::WaitUntilWritten();
  const auto row = database.Borrow<CZulODBCObjectFetchStatement>().Fetch(KeyOf(m_Object));
  if (!row) throw CZulException(Error::InvalidObject);
  CZulObjectRep* fresh = ReadObjectRows(database, m_Object, *row);
  if (const CZulObjectRep* old = data.GetDataRep()) UnfileObjectData(m_Object, *old);
  data.SetDataRep(fresh);
  FileObjectData(m_Object, *fresh);
  m_Object.SetLastModified(row->timestamp);
  m_LastModified = row->timestamp;
  data.Unlock();
  PrepareReply();
}

bool CZulObjectFetchCmdRep::AfterExecute(bool done, bool firstHop, bool direct) {
  if (done || !firstHop || !direct || m_Object.IsNull() || m_Object.GetDataID() == 0) return done;
  // Only a missing row is asked of the owner; any other failure is the caller's to see.
  const CZulException* failure = GetException();
  if (failure == nullptr || failure->GetType() != Error::InvalidObject) return false;
  if (m_Object.GetLocationID() == CZulServer::GetLocalLID()) return false;
  return CopyFromOwner();
}

bool CZulObjectFetchCmdRep::CopyFromOwner() {
  const LID lid = m_Object.GetLocationID();
  const LID local = CZulServer::GetLocalLID();
  const CZulServer server = CZulServer::FindServer(lid);
  if (server.IsNull() || server.OffLine()) return false;

  CZulKeywordList localKeywords;
  CZulAttributeList localAttributes;
  {
    CZulObjectOIDRepReadAccessor cached(m_Object, /*fetch=*/false);
    if (!m_NoLocalRead || cached.GetDataRep() == nullptr) {
      cached.Unlock();
      CZulObjectFetchLocalValuesCmd values(lid, m_Object.GetDataID(), local);
      values.Send(local);
      localKeywords = values->Keywords();
      localAttributes = values->Attributes();
    } else {
      for (const CZulKeyword& keyword : cached->m_Keywords) {
        if (keyword.GetType().GetLocationID() == local) localKeywords.push_back(keyword);
      }
      for (const CZulAttribute& attribute : cached->m_Attributes) {
        if (attribute.GetType().GetLocationID() == local) localAttributes.push_back(attribute);
      }
    }
  }

  CZulObjectFetchCmd(m_Object, /*returnData=*/false, /*noLocalRead=*/false).Send(lid);
  server.AddOID(m_Object);
  {
    // The copy is ours to keep whatever the user may create.
    const CZulSystemUserScope systemUser;
    // A copy that arrives is no news to anybody.
    CZulObjectInsertCmd(m_Object, Locality::RemoteCopy, m_Object.GetLastModified(/*fetch=*/false))
        .WithoutRecursion()
        .SendLocal();
  }
  {
    CZulObjectOIDRepWriteAccessor data(m_Object);
    for (const CZulKeyword& keyword : localKeywords) {
      data->m_Keywords.push_back(keyword);
      FileValue(m_Object, keyword);
    }
    for (const CZulAttribute& attribute : localAttributes) {
      data->m_Attributes.push_back(attribute);
      FileValue(m_Object, attribute);
    }
  }
  m_LastModified = m_Object.GetLastModified(/*fetch=*/false);
  CZulCmd(this).ResetException();
  return true;
}

CZulObjectFetchValuesCmdRep::CZulObjectFetchValuesCmdRep(const CZulObject& object) : m_Object(object) {}

void CZulObjectFetchValuesCmdRep::Execute(CZulODBCConnection& database) {
  const CZulObjectOIDRepWriteAccessor data(m_Object);
  data->m_Attributes.remove_all();
  data->m_Keywords.remove_all();
  data->m_Dangling.remove_all();
  database.Borrow<CZulODBCObjectFetchValuesStatement>().ForEachRow(
      KeyOf(m_Object), [&](const CZulODBCValueRecord& row) {
        ForEachValue(
            database, row, row.column.lid, [&](const CZulType& type) { type.AddObject(m_Object.GetKey()); },
            [&](const CZulKeyword& keyword) { Keep(*data, keyword); });
      });
}

CZulObjectFetchLocalValuesCmdRep::CZulObjectFetchLocalValuesCmdRep(LID recordLID, DID recordDID, LID columnLID)
    : m_Record{recordLID, recordDID}, m_ColumnLID(columnLID) {}

void CZulObjectFetchLocalValuesCmdRep::Execute(CZulODBCConnection& database) {
  m_Keywords.remove_all();
  m_Attributes.remove_all();
  database.Borrow<CZulODBCObjectFetchLocalValuesStatement>().ForEachRow(
      m_Record, m_ColumnLID, [&](const CZulODBCValueRecord& row) {
        ForEachValue(
            database, row, m_ColumnLID, [](const CZulType&) {},
            [&](const CZulKeyword& keyword) { Append(m_Attributes, m_Keywords, keyword); });
      });
}

void CZulObjectVerifyCmdRep::Execute(CZulODBCConnection& database) {
  Answer(database.Borrow<CZulODBCObjectVerifyStatement>().Fetch({m_LID, m_DID}));
}

bool CZulObjectVerifyCmdRep::AfterExecute(bool done, bool /*firstHop*/, bool /*direct*/) { return NoteInIndex(done); }
