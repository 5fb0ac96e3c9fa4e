#include "objects/ObjectCopy.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include <zul/calendar/CZulEvent.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulMemoryBlock.h>
#include <zul/foundation/CZulSecurityException.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulFileBlob.h>
#include <zul/objects/CZulMemoryBlob.h>
#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulTempObjectTemplate.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>
#include <zul/types/CZulAttribute.h>
#include <zul/types/CZulAttributeList.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/types/Keywords.h>

#include "objects/CZulObjectRep.h"
#include "objects/FileBlobRep.h"
#include "platform/TransferFiles.h"

// A copy of an object on another server: its values go there with their types mapped to that server's, and each blob
// that it refers to is copied into a new blob there.

using namespace zul;

namespace {

/// Where the copy goes, and what may follow it there.
struct CopyRoute {
  const CZulServer& destination;
  LID source = 0;
  LID target = 0;
  /// Between two servers of which neither is the local one: a type of a third server cannot follow.
  bool cross = false;
  /// The source is temporary, and so are the copy and its blobs.
  bool temporary = false;

  /// The destination's type for `type`, or NoType.
  CZulType Map(const CZulType& type) const {
    return type.GetLocationID() == target ? type : type.MapTypeToServer(destination);
  }
  /// Whether a value of a type of `lid` may be mapped to the destination.
  bool Maps(LID lid) const { return !cross || lid == source; }
  /// A private type is never mapped, and stays a type of its own server: the copy may hold it when that is the copy's
  /// server or the local one.
  bool Keeps(LID lid) const { return lid == target || lid == CZulServer::GetLocalLID(); }
};

/// The values of the copy: the first ones go in with it, the others are added afterwards.
struct CopyValues {
  CZulAttributeList attributes;
  CZulAttributeList laterAttributes;
  CZulKeywordList keywords;
  CZulKeywordList laterKeywords;
};

bool IsUserContact(const CZulType& type) {
  return type.GetDataID() == CZulKeyword::GetKeywordDIDFromID(Predefined::User_Contact);
}

template <class List, class Value>
void AddOnce(List& list, const Value& value) {
  if (!list.contains(value)) list.push_back(value);
}

void SortAttribute(const CopyRoute& route, const CZulAttribute& attribute, CopyValues& values) {
  const CZulType type = attribute.GetType();
  if (type.IsNull() || IsUserContact(type)) return;
  if (type.IsPrivate()) {
    if (route.Keeps(type.GetLocationID()) && !values.attributes.contains(attribute)) {
      AddOnce(values.laterAttributes, attribute);
    }
    return;
  }
  if (!route.Maps(type.GetLocationID())) return;
  const CZulType mapped = route.Map(type);
  if (!mapped.IsNull()) AddOnce(values.attributes, CZulAttribute(mapped));
}

/// A new blob on the destination with the contents of `blob`, and the effective user's default list there.
CZulOID CopyMemoryBlob(const CopyRoute& route, const CZulOID& blob) {
  const CZulMemoryBlob original(blob);
  const CZulMemoryBlock contents = original.GetData();
  if (route.temporary) {
    CZulTempMemoryBlob copy(route.destination, CZulACL::NoACL);
    copy.SetData(contents);
    return copy;
  }
  CZulMemoryBlob copy(route.destination, CZulACL::NoACL);
  copy.SetData(contents);
  return copy;
}

/// A file of the transfer directory, removed with this guard.
class ScratchFile {
 public:
  ScratchFile() : m_Path(MakeTempFileName()) {}
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile() {
    std::error_code ignored;
    std::filesystem::remove(m_Path, ignored);
  }

  CZulString Path() const { return m_Path; }
  const std::string& Name() const { return m_Path; }

 private:
  std::string m_Path;
};

/// A new file blob on the destination with the contents, the name and the times of `blob`, and the effective user's
/// default list there.
CZulOID CopyFileBlob(const CopyRoute& route, const CZulOID& blob) {
  const CZulFileBlob original(blob);
  const ScratchFile scratch;
  original.SaveDataToFile(scratch.Path());
  CZulFileBlob copy = route.temporary ? CZulTempFileBlob(route.destination, CZulACL::NoACL)
                                      : CZulFileBlob(route.destination, CZulACL::NoACL);
  CZulFileBlobOIDRep::TakeCopy(copy, scratch.Path(), original);
  return copy;
}

/// An identifier value: a reference to an object stays, one to a type names the destination's type; others go.
CZulKeyword MapReference(const CopyRoute& route, const CZulKeyword& keyword, const CZulType& mapped) {
  CZulOIDKeyword reference(keyword);
  const CZulOID value = reference.GetValue();
  if (IsObjectScope(value.GetScope())) {
    CZulKeyword copy = keyword;
    copy.SetType(mapped);
    return copy;
  }
  if (!IsTypeScope(value.GetScope())) return CZulKeyword::NoKeyword;
  const CZulType type = route.Map(CZulType(value));
  if (type.IsNull()) return CZulKeyword::NoKeyword;
  return CZulOIDKeyword(mapped, type);
}

/// The value that stands for `keyword` on the destination, or NoKeyword when it has none there.
CZulKeyword MapKeyword(const CopyRoute& route, const CZulKeyword& keyword, const CZulType& mapped) {
  switch (mapped.GetScope()) {
    case Scope::MemoryBlobType: {
      const CZulOID blob = CZulMemoryBlobKeyword(keyword).GetValue();
      if (blob.IsNull()) return CZulKeyword::NoKeyword;
      return CZulMemoryBlobKeyword(mapped, CopyMemoryBlob(route, blob));
    }
    case Scope::FileBlobType: {
      const CZulOID blob = CZulFileBlobKeyword(keyword).GetValue();
      if (blob.IsNull()) return CZulKeyword::NoKeyword;
      return CZulFileBlobKeyword(mapped, CopyFileBlob(route, blob));
    }
    case Scope::OIDType: return MapReference(route, keyword, mapped);
    default: {
      CZulKeyword copy = keyword;
      copy.SetType(mapped);
      return copy;
    }
  }
}

void SortKeyword(const CopyRoute& route, const CZulKeyword& keyword, CopyValues& values) {
  const CZulType type = keyword.GetType();
  if (type.IsNull()) return;
  if (type.IsPrivate()) {
    if (route.Keeps(type.GetLocationID())) values.laterKeywords.push_back(keyword);
    return;
  }
  if (!route.Maps(type.GetLocationID())) return;
  const CZulType mapped = route.Map(type);
  if (mapped.IsNull()) return;
  // Every value travels, in its order; keywords are equal by type alone, so none may be taken for another.
  if (const CZulKeyword copy = MapKeyword(route, keyword, mapped); !copy.IsNull()) values.keywords.push_back(copy);
}

/// The blob of a value of a blob kind, or NoOID.
CZulOID BlobIn(const CZulKeyword& keyword) {
  const CZulType type = keyword.GetType();
  if (type.IsNull()) return CZulOID::NoOID;
  if (type.GetScope() == Scope::MemoryBlobType) return CZulMemoryBlobKeyword(keyword).GetValue();
  if (type.GetScope() == Scope::FileBlobType) return CZulFileBlobKeyword(keyword).GetValue();
  return CZulOID::NoOID;
}

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

/// Blobs that hold the same bytes, and for file blobs the same name. One that the user may not read counts as
/// different.
bool SameContents(const CZulOID& first, const CZulOID& second) {
  try {
    if (first.GetScope() != second.GetScope()) return false;
    if (first.GetScope() == Scope::MemoryBlob)
      return CZulMemoryBlob(first).GetData() == CZulMemoryBlob(second).GetData();
    const CZulFileBlob one(first);
    const CZulFileBlob other(second);
    if (one.GetFileName() != other.GetFileName() || one.GetSize() != other.GetSize() ||
        one.GetCRC() != other.GetCRC()) {
      return false;
    }
    const ScratchFile oneFile;
    const ScratchFile otherFile;
    one.SaveDataToFile(oneFile.Path());
    other.SaveDataToFile(otherFile.Path());
    return FileText(oneFile.Name()) == FileText(otherFile.Name());
  } catch (const CZulSecurityException&) {
    return false;
  }
}

/// A value of `own` of the type of `keyword` whose stored blob holds what `blob` holds, or NoKeyword.
CZulKeyword SameBlobValue(const CZulKeywordList& own, const CZulKeyword& keyword, const CZulOID& blob) {
  for (const CZulKeyword& value : own) {
    if (value.GetType() != keyword.GetType()) continue;
    const CZulOID stored = BlobIn(value);
    if (!stored.IsNull() && !CZulBlob(stored).IsTemporary() && SameContents(stored, blob)) return value;
  }
  return CZulKeyword::NoKeyword;
}

/// A new stored blob of the temporary blob's server that takes its contents, its list and a file blob's name.
CZulKeyword StoredCopy(const CZulKeyword& keyword, const CZulOID& blob) {
  if (blob.GetScope() == Scope::MemoryBlob) {
    const CZulMemoryBlob temporary(blob);
    CZulMemoryBlob copy(blob.GetServer(), temporary.GetACL());
    copy = temporary;
    return CZulMemoryBlobKeyword(keyword.GetType(), copy);
  }
  const CZulFileBlob temporary(blob);
  CZulFileBlob copy(blob.GetServer(), temporary.GetACL());
  copy = temporary;
  return CZulFileBlobKeyword(keyword.GetType(), copy);
}

}  // namespace

CZulKeywordList zul::WithStoredBlobs(const CZulObject& object, const CZulKeywordList& keywords) {
  const CZulKeywordList own = object.GetKeywords(/*excludePrivate=*/false);
  CZulKeywordList stored;
  for (const CZulKeyword& keyword : keywords) {
    const CZulOID blob = BlobIn(keyword);
    if (blob.IsNull() || !CZulBlob(blob).IsTemporary()) {
      stored.push_back(keyword);
    } else if (const CZulKeyword same = SameBlobValue(own, keyword, blob); !same.IsNull()) {
      stored.push_back(same);
    } else {
      stored.push_back(StoredCopy(keyword, blob));
    }
  }
  return stored;
}

CZulObject zul::CopyObjectToServer(const CZulObject& object, const CZulServer& dest, bool stored) {
  if (object.IsNull()) throw CZulException(Error::InvalidObject);
  const LID target = dest.GetServerLID(true);
  const LID local = CZulServer::GetLocalLID();
  const CZulUser user = CZulSession::GetEffectiveUser(target);
  if (user.IsNull() || user == CZulUser::Nobody) throw CZulException(Error::InvalidUser);
  if (!CZulSystemUserScope::IsSystemUser() && !user.CanCreateObject()) {
    throw CZulSecurityException(Error::NoCreateAccess);
  }
  const LID source = object.GetLocationID();
  const CopyRoute route{dest, source, target, source != local && target != local, !stored};

  CopyValues values;
  for (const CZulAttribute& attribute : object.GetAttributes(/*excludePrivate=*/false)) {
    SortAttribute(route, attribute, values);
  }
  for (const CZulKeyword& keyword : object.GetKeywords(/*excludePrivate=*/false)) SortKeyword(route, keyword, values);

  // A new temporary of the destination: no DID of its own yet, and the user's default list there.
  const CZulTempObjectTemplate<CZulObject> copy(object.GetScope(), dest, CZulACL::NoACL);
  CZulObjectOIDRepAccessor(copy, /*fetch=*/false)->m_LastModifier.Rebind(CZulSession::GetRealUser(target));
  copy.SetAttributes(values.attributes);
  copy.SetKeywords(values.keywords);

  CZulObject result = route.temporary ? CZulObject(copy)
                                      : CZulObject(copy, /*saveAsNew=*/true, /*onLocalServer=*/false,
                                                   /*copyTimeBlocking=*/false);
  for (const CZulAttribute& attribute : values.laterAttributes) result.AddAttribute(attribute);
  for (const CZulKeyword& keyword : values.laterKeywords) result.AddKeyword(keyword);
  return result;
}

void zul::CopyTimeBlocking(const CZulObject& source, const CZulObject& copy) {
  if (source.GetScope() != Scope::Event || copy.GetScope() != Scope::Event) return;
  const CZulEvent original(source);
  const CZulEvent event(copy);
  // As booking does, whatever the copying user may read of the blockables: their blocks are not shown to the caller.
  const CZulSystemUserScope systemUser;
  // The original's lists are those that the copy took, unless the copy has forgotten its uninvited blockables.
  CZulObjectListT<CZulBlockable> blockables = original.GetInvitees();
  for (const CZulBlockable& uninvited : original.GetUninvitedBlockables()) blockables.push_back(uninvited);
  for (const CZulBlockable& blockable : blockables) {
    if (blockable.IsBlocking(original)) blockable.BlockTime(event);
  }
}

void zul::ForgetUninvitedBlockables(const CZulObject& copy) {
  if (copy.GetScope() != Scope::Event) return;
  copy.RemoveKeywords(
      CZulOIDKeyword(Predefined::Uninvited_Blockable, CZulOID::NoOID, CZulServer::FindServer(copy.GetLocationID())));
}

CZulObject CZulObject::CopyToServer(const CZulServer& dest) const {
  CZulObject copy = CopyObjectToServer(*this, dest, /*stored=*/!IsTemporary());
  if (!copy.IsTemporary()) CopyTimeBlocking(*this, copy);
  return copy;
}
