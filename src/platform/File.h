#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/Descriptor.h"

namespace zul {

/// Who may use a file or directory that is being created.
enum class Access {
  Instance,  ///< whoever may use the instance
  Default,   ///< as the umask says: for files that belong to the application
  Owner,     ///< this process's user alone, also in an instance that is shared with a group: for secrets
};

/// An open file, unbuffered. Here and in the functions below every failure is a `std::system_error` naming the path.
class File {
 public:
  enum class Mode {
    Read,       ///< the file must exist; the other modes create it, and can read too
    Overwrite,  ///< empties the file
    Append,     ///< every write goes to the end
    Update,     ///< keeps the contents
  };
  enum class LockKind { Shared, Exclusive };

  File() = default;
  File(std::string path, Mode mode, Access access = Access::Instance);

  bool IsOpen() const { return static_cast<bool>(m_Descriptor); }
  const std::string& Path() const { return m_Path; }
  int GetDescriptor() const { return m_Descriptor.Get(); }

  /// Give fewer bytes than asked for only at the end of the file.
  size_t Read(void* buffer, size_t size);
  size_t ReadAt(uint64_t offset, void* buffer, size_t size) const;
  std::string ReadToEnd();

  void Write(const void* data, size_t size);
  void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
  void WriteAt(uint64_t offset, const void* data, size_t size);

  void Seek(uint64_t offset);
  uint64_t Position() const;
  uint64_t Size() const;
  /// Tells this file from any other on its file system that exists at the same time: a file that replaces it by a
  /// rename has another.
  uint64_t Identity() const;
  void Truncate(uint64_t size);
  /// Sets aside the room for `size` bytes from `offset` on, so that writing them cannot fail for want of space. The
  /// size of the file stays. Where the file system cannot set room aside, it does nothing.
  void Reserve(uint64_t offset, uint64_t size);
  /// Returns when the contents are on disk. The name of a new file also needs `SyncDirectory`.
  void Sync();
  /// As RenameFile; the file stays open.
  void Rename(std::string path);
  /// Unlike the destructor, reports a failure.
  void Close();

  /// An advisory lock that belongs to this object, so it also excludes other threads. It ends when the file is closed
  /// or the process dies. Changing its kind is not atomic.
  void Lock(LockKind kind);
  bool TryLock(LockKind kind);
  void Unlock();

 private:
  std::string m_Path;
  Descriptor m_Descriptor;
};

/// Nothing when there is no such file.
std::optional<std::string> ReadFile(const std::string& path);
/// Readers, and the disk after a crash, see the old contents or the new. Writers of one path must exclude each other.
void ReplaceFile(const std::string& path, std::string_view contents, Access access = Access::Instance);
/// Replaces `to` atomically and returns when the new name is on disk.
void RenameFile(const std::string& from, const std::string& to);
/// False when there was no such file.
bool RemoveFile(const std::string& path);
bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);
/// Whether a failure of the system means that the disk, or the user's share of it, is full.
bool IsLackOfRoom(const std::system_error& error);
/// The bytes that the file system of `path` still has for this process; nothing when that cannot be told.
std::optional<uint64_t> FreeSpaceAt(const std::string& path);

/// Creates whatever is missing of the path.
void MakeDirectories(const std::string& path, Access access = Access::Instance);
/// The names in a directory, sorted; none when it does not exist.
std::vector<std::string> ListDirectory(const std::string& path);
void SyncDirectory(const std::string& path);
/// Creates a private directory with a new name that starts with `prefix`, in the system's place for temporary files.
std::string MakeTemporaryDirectory(const std::string& prefix);
void RemoveTree(const std::string& path);
/// Where a test holds the process: creates "<path>.held", waits for the lock on the file at `path`, which the test
/// holds until the process may go on, and then removes that file, so that no later hold waits.
void AwaitTestHold(const std::string& path);

/// `name` itself when it is absolute, and `directory` itself when `name` is empty.
std::string JoinPath(const std::string& directory, const std::string& name);
std::string DirectoryOf(const std::string& path);
std::string FileNameOf(const std::string& path);
/// The absolute path of something that exists, with links resolved.
std::string CanonicalPath(const std::string& path);

}  // namespace zul
