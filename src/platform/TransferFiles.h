#pragma once

#include <cstdint>
#include <string>

namespace zul {

// Contents that move between processes, or between this server and another, pass through files that lie directly in
// the instance's transfer directory. A peer names such files by their full path, so a path from outside is accepted
// only when it names one of them. Every failure is a `std::system_error` naming the path; a path that is refused is
// EACCES.

/// Creates a new, empty file whose name cannot be guessed, and returns its full path.
std::string MakeTempFileName();

/// `path` itself when it names a regular file directly in the transfer directory: not a link, a directory or a file
/// elsewhere, however it is spelt.
const std::string& CheckTransferFile(const std::string& path);

/// Whether `path` is spelt as a name directly in the transfer directory; the file need not exist.
bool IsTransferFileName(const std::string& path);

/// Makes `target` hold exactly the bytes of `source`, copying in blocks. `target` is created when missing.
void CopyFileContents(const std::string& source, const std::string& target);

/// Renames `source` to `target`, replacing it, or copies and removes `source` where a rename cannot cross file systems.
void MoveFile(const std::string& source, const std::string& target);

/// Returns when the contents of the file, and its name, are on disk.
void SyncFile(const std::string& path);

/// The size of the file and the attribute byte that describes it to clients: 0x01 for a file that its owner cannot
/// write.
struct FileStatus {
  uint64_t size = 0;
  uint32_t attributes = 0;
  /// Seconds since 1970. A file system that keeps no time of creation gives that of the last change.
  int64_t created = 0;
  int64_t modified = 0;
  int64_t accessed = 0;
};
FileStatus StatusOf(const std::string& path);

}  // namespace zul
