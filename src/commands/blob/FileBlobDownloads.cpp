#include "commands/blob/FileBlobDownloads.h"

#include <system_error>

#include <zul/objects/CZulFileBlob.h>

#include "commands/blob/BlobDataCommands.h"
#include "commands/file/FileTransferCommands.h"
#include "platform/File.h"
#include "platform/TransferFiles.h"

namespace zul {
namespace {

void RemoveQuietly(const std::string& path) {
  try {
    RemoveFile(path);
  } catch (const std::system_error&) {
    // Its name cannot be guessed, so a file that stays harms nobody.
  }
}

void RemoveFromOwner(const CZulServer& owner, const CZulString& remote) {
  try {
    CZulDeleteFileCmd(remote).Send(owner.GetServerLID());
  } catch (const CZulException&) {
    // Nobody can guess its name either.
  }
}

/// The owner copies the stream into a transfer file of its own, which is then downloaded into one of ours.
template <class FetchCmd>
std::string DownloadStream(const CZulServer& owner, const CZulFileBlob& blob) {
  FetchCmd fetch(blob);
  fetch.Send(owner.GetServerLID());
  const CZulString remote = fetch->GetTempFileName();
  if (remote.empty()) throw CZulException(Error::ServerUnreachable);
  if (owner.OffLine()) {
    // Our own copy answered, since the owner has gone meanwhile.
    RemoveQuietly(remote.ToUtf8());
    throw CZulException(Error::ServerUnreachable);
  }
  std::string local = WithFileErrors([] { return MakeTempFileName(); });
  bool fetched = false;
  try {
    fetched = CZulFileDownloader(owner, CZulString(local), remote).Download();
  } catch (const CZulException&) {
    RemoveQuietly(local);
    RemoveFromOwner(owner, remote);
    throw;
  }
  RemoveFromOwner(owner, remote);
  if (!fetched) {
    RemoveQuietly(local);
    throw CZulException(Error::ServerUnreachable);
  }
  return local;
}

}  // namespace

FileBlobDownloads::~FileBlobDownloads() {
  for (const auto& [did, files] : m_Files) {
    for (const std::string& file : {files.data, files.fork}) {
      if (!file.empty()) RemoveQuietly(file);
    }
  }
}

void FileBlobDownloads::Download(const CZulServer& owner, const CZulBlob& blob, const BlobDescription& description) {
  if (blob.GetScope() != Scope::FileBlob) return;
  Files& files = m_Files[blob.GetDataID()];
  const CZulFileBlob file(blob);
  if (description.size != 0) files.data = DownloadStream<CZulFileBlobDataFetchCmd>(owner, file);
  if (description.size2 != 0) files.fork = DownloadStream<CZulFileBlobResourceForkFetchCmd>(owner, file);
}

}  // namespace zul
