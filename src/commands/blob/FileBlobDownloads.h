#pragma once

#include <map>
#include <string>

#include <zul/objects/CZulBlob.h>
#include <zul/servers/CZulServer.h>

#include "objects/BlobLogEntries.h"

namespace zul {

/// The streams of file blobs, downloaded from their owner into files of our transfer directory, so that a copy can be
/// read while the owner is away. Each file is this object's until a save takes it; what no save has taken goes with
/// this object. The owner's transfer files go as soon as they have been read.
class FileBlobDownloads {
 public:
  /// The files of one blob. An empty name is a stream that was not downloaded, or has been taken.
  struct Files {
    std::string data;
    std::string fork;
  };

  FileBlobDownloads() = default;
  FileBlobDownloads(const FileBlobDownloads&) = delete;
  FileBlobDownloads& operator=(const FileBlobDownloads&) = delete;
  ~FileBlobDownloads();

  /// Downloads the streams that `description` says the owner holds; a blob that is not a file blob has none. A failure
  /// raises, also when the owner has gone meanwhile and our own copy answered, and leaves no file behind.
  void Download(const CZulServer& owner, const CZulBlob& blob, const BlobDescription& description);
  /// The files of one blob that no save has taken yet.
  Files& Of(DID did) { return m_Files[did]; }

 private:
  std::map<DID, Files> m_Files;
};

}  // namespace zul
