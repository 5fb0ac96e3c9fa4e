#include <string>
#include <utility>

#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulFileBlob.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>

#include "commands/blob/BlobDataCommands.h"
#include "commands/blob/BlobRecordCommands.h"
#include "commands/file/FileTransferCommands.h"
#include "objects/FileBlobRep.h"
#include "platform/File.h"
#include "platform/TransferFiles.h"
#include "servers/CZulServerOIDRep.h"
#include "types/ValueRows.h"
#include "values/OIDTemplates.h"

using namespace zul;

template <>
const CZulClassInfo CZulListRep<CZulFileBlob>::kClassInfo = Register("CZulListRep_CZulFileBlob");
template class CZulList<CZulFileBlob>;
template class CZulOIDReferenceT<CZulFileBlob>;

namespace {

void RemoveQuietly(const std::string& path) {
  if (path.empty()) return;
  try {
    RemoveFile(path);
  } catch (const std::system_error&) {
    // Its name cannot be guessed, so a file that stays harms nobody.
  }
}

/// A new file of the transfer directory that is removed with this, unless it is let go.
class ScratchFile {
 public:
  ScratchFile() : m_Path(WithFileErrors([] { return MakeTempFileName(); })) {}
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile() { RemoveQuietly(m_Path); }

  const std::string& Path() const { return m_Path; }
  std::string Release() { return std::exchange(m_Path, {}); }

 private:
  std::string m_Path;
};

CZulServer ServerOf(const CZulOID& blob) { return CZulServer::FindServer(blob.GetLocationID()); }

bool IsLocal(const CZulOID& blob) { return blob.GetLocationID() == CZulServer::GetLocalLID(); }

/// A remote server that could not be reached for a transfer.
[[noreturn]] void ThrowUnreachable(const CZulServer& server) {
  throw CZulException(server != CZulServer::NoServer && server.OffLine() ? Error::NotWhileOffLine
                                                                         : Error::ServerUnreachable);
}

/// The contents of `file` on the blob's server, as the name of a transfer file there that the caller then owns.
std::string PlaceOnServer(const CZulOID& blob, const std::string& file) {
  if (IsLocal(blob)) {
    ScratchFile copy;
    WithFileErrors([&] { CopyFileContents(file, copy.Path()); });
    return copy.Release();
  }
  // While changes wait in its log, the save would be made on the local copy, as off line, where no upload is.
  if (HoldsLoggedChanges(blob.GetLocationID())) throw CZulException(Error::NotWhileOffLine);
  CZulFileUploader uploader(ServerOf(blob), CZulString(file));
  if (!uploader.Upload()) ThrowUnreachable(ServerOf(blob));
  return uploader.GetRemoteFileName().ToUtf8();
}

/// Removes a transfer file that a failed save left on the blob's server.
void RemoveFromServer(const CZulOID& blob, const std::string& remote) {
  if (IsLocal(blob)) {
    RemoveQuietly(remote);
    return;
  }
  try {
    CZulDeleteFileCmd(CZulString(remote)).Send(blob.GetLocationID());
  } catch (const CZulException&) {
    // The failure of the save is the one to report.
  }
}

struct FileTimes {
  uint32_t attributes;
  CZulDateTime created;
  CZulDateTime modified;
  CZulDateTime accessed;
};

FileTimes TimesOf(const FileStatus& status) {
  return {status.attributes, CZulDateTime(static_cast<std::time_t>(status.created)),
          CZulDateTime(static_cast<std::time_t>(status.modified)),
          CZulDateTime(static_cast<std::time_t>(status.accessed))};
}

/// A file system may hold times that no row does.
void RequireStorableTimes(const FileTimes& times) {
  for (const CZulDateTime& time : {times.created, times.modified, times.accessed}) RequireStorableDate(time);
}

}  // namespace

CZulFileBlob::CZulFileBlob(const CZulServer& server, const CZulACL& acl)
    : CZulBlob(new CZulFileBlobOIDRep(server, Scope::FileBlob, new CZulFileBlobRep)) {
  const LID lid = server.GetServerLID(true);
  CZulBlobInsertCmd(*this, static_cast<uint8_t>(IsLocal(*this)), CZulDateTime::NoDate, 0, acl, /*checkRights=*/true)
      .Send(lid);
}

CZulFileBlob::CZulFileBlob(CZulFileBlobOIDRep* rep) : CZulBlob(rep) {}

CZulFileBlob::~CZulFileBlob() = default;

CZulFileBlobOIDRep& CZulFileBlob::GetFileBlobOIDRep() const { return CheckedCast<CZulFileBlobOIDRep>(GetOIDRep()); }

bool CZulFileBlob::CanName(Scope scope) const { return scope == Scope::FileBlob; }

CZulString CZulFileBlob::GetFileName() const { return CZulFileBlobOIDRepReadAccessor(*this)->m_FileName; }

uint32_t CZulFileBlob::GetCRC2() const { return CZulFileBlobOIDRepReadAccessor(*this)->m_CRC2; }

namespace {

/// A field that only a reader may see.
template <class Field>
auto Guarded(const CZulFileBlob& blob, Field field) {
  const CZulFileBlobOIDRepReadAccessor data(blob);
  CheckBlobRead(blob.GetLocationID(), data->m_ACL);
  return (*data).*field;
}

}  // namespace

uint32_t CZulFileBlob::GetCreator() const { return Guarded(*this, &CZulFileBlobRep::m_Creator); }
uint32_t CZulFileBlob::GetFileType() const { return Guarded(*this, &CZulFileBlobRep::m_FileType); }
uint32_t CZulFileBlob::GetResourceForkSize() const { return Guarded(*this, &CZulFileBlobRep::m_Size2); }
uint32_t CZulFileBlob::GetResourceForkCRC() const { return Guarded(*this, &CZulFileBlobRep::m_CRC2); }
uint32_t CZulFileBlob::GetAttributes() const { return Guarded(*this, &CZulFileBlobRep::m_Attributes); }
CZulDateTime CZulFileBlob::GetCreateTime() const { return Guarded(*this, &CZulFileBlobRep::m_CreateTime); }
CZulDateTime CZulFileBlob::GetLastModifiedTime() const { return Guarded(*this, &CZulFileBlobRep::m_LastModifiedTime); }
CZulDateTime CZulFileBlob::GetLastAccessTime() const { return Guarded(*this, &CZulFileBlobRep::m_LastAccessTime); }

void CZulFileBlob::GetDataFromFile(const CZulString& file) const { GetDataFromFile(file, file); }

void CZulFileBlob::GetDataFromFile(const CZulString& file, const CZulString& name) const {
  TakeFile(file, name, /*timesOf=*/nullptr);
}

void CZulFileBlob::TakeFile(const CZulString& file, const CZulString& name, const CZulFileBlob* timesOf) const {
  if (!GetOIDRep().IsValid()) throw CZulException(Error::InvalidObject);
  const std::string path = file.ToUtf8();
  FileStatus status;
  try {
    status = StatusOf(path);
  } catch (const std::system_error&) {
    throw CZulException(Error::FileRead);
  }
  if (status.size > ServerOf(*this).GetMaxBlobSize()) throw CZulException(Error::BlobTooLarge);
  const FileTimes times = timesOf ? FileTimes{timesOf->GetAttributes(), timesOf->GetCreateTime(),
                                              timesOf->GetLastModifiedTime(), timesOf->GetLastAccessTime()}
                                  : TimesOf(status);
  RequireStorableTimes(times);
  const CZulString kept = CZulFileBlobRep::KeptName(name);

  if (IsTemporary()) {
    CZulFileBlobOIDRep& rep = GetFileBlobOIDRep();
    const CZulFileBlobOIDRepWriteAccessor data(*this);
    if (rep.TemporaryDataFile().empty()) rep.SetTemporaryDataFile(WithFileErrors([] { return MakeTempFileName(); }));
    WithFileErrors([&] { CopyFileContents(path, rep.TemporaryDataFile()); });
    const FileCRC crc = ComputeFileCRC(rep.TemporaryDataFile());
    data->m_FileName = kept;
    data->m_Size = crc.size;
    data->m_CRC = crc.crc;
    data->m_Size2 = 0;
    data->m_CRC2 = 0;
    data->m_Attributes = times.attributes;
    data->m_CreateTime = times.created;
    data->m_LastModifiedTime = times.modified;
    data->m_LastAccessTime = times.accessed;
    return;
  }

  const std::string remote = PlaceOnServer(*this, path);
  FileSaveFields fields{.lid = GetLocationID(),
                        .did = GetDataID(),
                        .tempFileName = CZulString(remote),
                        .fileName = kept,
                        .save = {.local = static_cast<uint8_t>(IsLocal(*this)),
                                 .timestamp = CZulDateTime::NoDate,
                                 .acl = CZulACL::NoACL,
                                 .modifier = 0,
                                 .checkRights = true},
                        .attributes = times.attributes,
                        .createTime = times.created,
                        .lastModifiedTime = times.modified,
                        .lastAccessTime = times.accessed};
  try {
    CZulFileBlobDataSaveCmd(fields, CZulLogEntry()).Send(GetLocationID());
  } catch (const CZulException&) {
    RemoveFromServer(*this, remote);
    throw;
  }
}

namespace {

/// The name of a transfer file that holds the stored contents, and whether the local server made it. While the blob's
/// server is off line, the copy that a synchronisation keeps here answers; and so it does for a blob that the server
/// lacks while changes for it wait in the log here.
std::pair<std::string, bool> FetchTransferFile(const CZulFileBlob& blob) {
  const CZulServer server = ServerOf(blob);
  const auto fetch = [&](LID from) {
    CZulFileBlobDataFetchCmd command(blob);
    command.Send(from);
    return command->GetTempFileName().ToUtf8();
  };
  if (IsLocal(blob)) return {fetch(blob.GetLocationID()), true};
  try {
    std::string remote = fetch(blob.GetLocationID());
    return {std::move(remote), server.OffLine()};
  } catch (const CZulException&) {
    if (server.IsNull() || server.OffLine() || !HoldsLoggedChanges(blob.GetLocationID())) throw;
  }
  return {fetch(CZulServer::GetLocalLID()), true};
}

/// Makes `target` hold the stored contents of `blob`.
void FetchInto(const CZulFileBlob& blob, const std::string& target) {
  const auto [remote, here] = FetchTransferFile(blob);
  if (remote.empty()) ThrowUnreachable(ServerOf(blob));
  if (here) {
    WithFileErrors([&, &file = remote] { MoveFile(CheckTransferFile(file), target); });
    return;
  }
  const bool fetched = CZulFileDownloader(ServerOf(blob), CZulString(target), CZulString(remote)).Download();
  RemoveFromServer(blob, remote);
  if (!fetched) ThrowUnreachable(ServerOf(blob));
}

/// Makes `target` hold the contents, without asking for rights.
void CopyContents(const CZulFileBlob& blob, const std::string& target) {
  if (blob.IsTemporary()) {
    const CZulFileBlobOIDRepReadAccessor data(blob);
    const std::string source = blob.GetFileBlobOIDRep().TemporaryDataFile();
    WithFileErrors([&] {
      if (source.empty()) {
        File(target, File::Mode::Overwrite).Close();
      } else {
        CopyFileContents(source, target);
      }
    });
    return;
  }
  FetchInto(blob, target);
}

}  // namespace

void CZulFileBlob::SaveDataToFile(const CZulString& target) const {
  {
    const CZulFileBlobOIDRepReadAccessor data(*this);
    CheckBlobRead(GetLocationID(), data->m_ACL);
  }
  CopyContents(*this, target.ToUtf8());
}

bool CZulFileBlob::operator==(const CZulFileBlob& other) const {
  if (!CZulBlob::operator==(other)) return false;
  if (&GetOIDRep() == &other.GetOIDRep() ||
      (GetLocationID() == other.GetLocationID() && GetDataID() == other.GetDataID())) {
    return true;
  }
  return GetCRC2() == other.GetCRC2();
}

CZulFileBlob& CZulFileBlob::operator=(const CZulFileBlob& other) {
  if (IsNull() || other.IsNull() || IsTemporary() == other.IsTemporary()) {
    Rebind(other);
    return *this;
  }
  ScratchFile copy;
  other.SaveDataToFile(CZulString(copy.Path()));
  GetDataFromFile(CZulString(copy.Path()), other.GetFileName());
  SetACL(other.GetACL());
  return *this;
}

void CZulFileBlob::DeleteBlob(bool checkRights) const {
  if (!GetOIDRep().IsValid() || IsTemporary()) throw CZulException(Error::InvalidObject);
  // The copy comes first: a blob whose contents cannot be kept is not deleted.
  ScratchFile saved;
  CopyContents(*this, saved.Path());
  CZulBlobDeleteCmd(*this, checkRights).Send(GetLocationID());
  const CZulFileBlobOIDRepWriteAccessor data(*this, /*fetch=*/false);
  CZulFileBlobOIDRep& rep = GetFileBlobOIDRep();
  RemoveQuietly(rep.SavedDataFile());
  rep.SetSavedDataFile(saved.Release());
}

void CZulFileBlob::UndeleteBlob(bool checkRights) const {
  if (!GetOIDRep().IsDeleted()) throw CZulException(Error::InvalidObject);
  CZulFileBlobOIDRep& rep = GetFileBlobOIDRep();
  const std::string saved = rep.SavedDataFile();
  FileSaveFields fields;
  fields.lid = GetLocationID();
  {
    const CZulFileBlobOIDRepReadAccessor data(*this, /*fetch=*/false);
    fields.fileName = data->m_FileName;
    fields.save.acl = data->m_ACL;
    fields.attributes = data->m_Attributes;
    fields.fileType = data->m_FileType;
    fields.creator = data->m_Creator;
    fields.createTime = data->m_CreateTime;
    fields.lastModifiedTime = data->m_LastModifiedTime;
    fields.lastAccessTime = data->m_LastAccessTime;
  }
  fields.save.local = static_cast<uint8_t>(IsLocal(*this));
  fields.save.checkRights = checkRights;
  // The contents go to the blob's server first: where they cannot, as while it is off line, the blob stays deleted,
  // and keeps them for a later undelete.
  const std::string remote = saved.empty() ? std::string() : PlaceOnServer(*this, saved);
  try {
    CZulBlobInsertCmd(*this, fields.save.local, CZulDateTime::NoDate, 0, fields.save.acl, checkRights)
        .Send(GetLocationID());
  } catch (const CZulException&) {
    if (!remote.empty()) RemoveFromServer(*this, remote);
    throw;
  }
  if (saved.empty()) return;
  fields.did = GetDataID();
  fields.tempFileName = CZulString(remote);
  try {
    // Unchecked, the contents are the blob's own again; another server, which checks the rights of every save that
    // comes from elsewhere, hears that from the system user.
    const CZulSystemUserScope systemUser(!checkRights);
    CZulFileBlobDataSaveCmd(fields, CZulLogEntry()).Send(GetLocationID());
  } catch (const CZulException&) {
    RemoveFromServer(*this, remote);
    throw;
  }
  const CZulFileBlobOIDRepWriteAccessor data(*this, /*fetch=*/false);
  RemoveQuietly(saved);
  rep.SetSavedDataFile({});
}

CZulTempFileBlob::CZulTempFileBlob(const CZulFileBlob& other) : CZulFileBlob(other) {
  if (other.IsNull() || other.IsTemporary()) return;
  auto* rep = new CZulFileBlobOIDRep(other.GetLocationID(), other.GetDataID(), Scope::FileBlob);
  const CZulFileBlob copy{CZulOID(static_cast<CZulOIDRep*>(rep))};
  {
    const CZulFileBlobOIDRepReadAccessor source(other);
    CheckBlobRead(other.GetLocationID(), source->m_ACL);
    auto* data = new CZulFileBlobRep(*source);
    data->m_Temporary = true;
    rep->SetData(data);
  }
  Rebind(copy);
  ScratchFile contents;
  CopyContents(other, contents.Path());
  GetDataFromFile(CZulString(contents.Path()), other.GetFileName());
}

CZulTempFileBlob::CZulTempFileBlob(const CZulServer& server, const CZulACL& acl)
    : CZulFileBlob(new CZulFileBlobOIDRep(server, Scope::FileBlob, new CZulFileBlobRep)) {
  const CZulUser user = CZulSession::GetEffectiveUser(server);
  if (user == CZulUser::Nobody) throw CZulException(Error::InvalidUser);
  const CZulFileBlobOIDRepWriteAccessor data(*this, /*fetch=*/false);
  data->m_ACL = acl == CZulACL::NoACL ? user.GetDefaultACL() : acl;
  data->m_Temporary = true;
  data->m_LastModifier = user.GetDataID();
}

CZulTempFileBlob::~CZulTempFileBlob() = default;
