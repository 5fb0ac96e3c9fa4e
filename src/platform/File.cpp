/*
 * Wraps Linux file calls and throws a system error for failures that a return value does not
 * report. A File opens in its constructor, and its reads and writes go through TransferAll, which
 * carries on after partial transfers. ReplaceFile builds on that: it fills a draft, syncs and
 * closes it, renames it over the old file and syncs the directory. New files and directories get
 * their permissions from Instance unless the caller asks for other access.
 */
#include "platform/File.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/Instance.h"
#include "platform/SystemError.h"

namespace zul {
namespace {

namespace fs = std::filesystem;

constexpr size_t kReadChunk = 16384;

int OpenFlags(File::Mode mode) {
  switch (mode) {
    case File::Mode::Read: return O_RDONLY;
    case File::Mode::Overwrite: return O_RDWR | O_TRUNC;
    case File::Mode::Append: return O_RDWR | O_APPEND;
    case File::Mode::Update: break;
  }
  return O_RDWR;
}

Descriptor Open(const std::string& path, int flags, mode_t permissions = 0) {
  return Descriptor(RetryInterrupted([&] { return open(path.c_str(), flags | O_CLOEXEC, permissions); }));
}

Descriptor OpenOrCreate(const std::string& path, int flags, Access access) {
  if (access == Access::Default) return Open(path, flags | O_CREAT, DEFFILEMODE);
  if (access == Access::Owner) {
    // Also a file that was there before, with other permissions, is the owner's alone before anything is written.
    Descriptor file = Open(path, flags | O_CREAT, S_IRUSR | S_IWUSR);
    if (file && fchmod(file.Get(), S_IRUSR | S_IWUSR) != 0) ThrowSystemError("make private", path);
    return file;
  }
  // O_EXCL makes the open fail with EEXIST when the file is there, so permissions are applied to a
  // file made here, while an existing one keeps its own. The new file starts private, and
  // ApplyPermissions may then admit the group.
  if (Descriptor created = Open(path, flags | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR)) {
    Instance::ApplyPermissions(created.Get());
    return created;
  }
  // `errno` is still that of the failed open, as an empty Descriptor closes nothing. The second
  // open takes the existing file, and O_TRUNC in `flags` empties it only now.
  return errno == EEXIST ? Open(path, flags) : Descriptor();
}

Descriptor OpenDirectory(const std::string& path) {
  Descriptor directory = Open(path, O_RDONLY | O_DIRECTORY);
  if (!directory) ThrowSystemError("open", path);
  return directory;
}

/// Calls `transfer(done)` until `size` bytes have moved or it moves none.
size_t TransferAll(size_t size, const char* action, const std::string& path, auto transfer) {
  size_t done = 0;
  while (done < size) {
    // If 10000 bytes are asked for and 4096 move, the next call gets `done` = 4096 and asks for
    // the other 5904.
    const ssize_t moved = RetryInterrupted([&] { return transfer(done); });
    if (moved < 0) ThrowSystemError(action, path);
    if (moved == 0) break;
    done += static_cast<size_t>(moved);
  }
  return done;
}

void WriteAll(size_t size, const std::string& path, auto transfer) {
  if (TransferAll(size, "write", path, transfer) == size) return;
  // A write that moves nothing sets no error of its own, so it is reported as ENOSPC, a code that
  // IsLackOfRoom recognises.
  errno = ENOSPC;
  ThrowSystemError("write", path);
}

int LockOperation(File::LockKind kind) { return kind == File::LockKind::Shared ? LOCK_SH : LOCK_EX; }

}  // namespace

// `m_Path` is declared before `m_Descriptor` and so is initialised first; the open must use it,
// since `path` has been moved from. `access` has no effect in Read mode.
File::File(std::string path, Mode mode, Access access)
    : m_Path(std::move(path)),
      m_Descriptor(mode == Mode::Read ? Open(m_Path, OpenFlags(mode)) : OpenOrCreate(m_Path, OpenFlags(mode), access)) {
  if (!m_Descriptor) ThrowSystemError("open", m_Path);
}

size_t File::Read(void* buffer, size_t size) {
  return TransferAll(size, "read", m_Path, [&](size_t done) {
    return read(GetDescriptor(), static_cast<char*>(buffer) + done, size - done);
  });
}

size_t File::ReadAt(uint64_t offset, void* buffer, size_t size) const {
  return TransferAll(size, "read", m_Path, [&](size_t done) {
    return pread(GetDescriptor(), static_cast<char*>(buffer) + done, size - done, static_cast<off_t>(offset + done));
  });
}

// Starts at the current position, not at the beginning, and ends with the first Read that gives 0
// bytes.
std::string File::ReadToEnd() {
  std::string contents;
  char chunk[kReadChunk];
  while (const size_t size = Read(chunk, sizeof chunk)) contents.append(chunk, size);
  return contents;
}

void File::Write(const void* data, size_t size) {
  WriteAll(size, m_Path,
           [&](size_t done) { return write(GetDescriptor(), static_cast<const char*>(data) + done, size - done); });
}

// On Linux, pwrite to a file opened in Append mode writes at the end, whatever `offset` says.
void File::WriteAt(uint64_t offset, const void* data, size_t size) {
  WriteAll(size, m_Path, [&](size_t done) {
    return pwrite(GetDescriptor(), static_cast<const char*>(data) + done, size - done,
                  static_cast<off_t>(offset + done));
  });
}

void File::Seek(uint64_t offset) {
  if (lseek(GetDescriptor(), static_cast<off_t>(offset), SEEK_SET) < 0) ThrowSystemError("seek in", m_Path);
}

uint64_t File::Position() const {
  const off_t position = lseek(GetDescriptor(), 0, SEEK_CUR);
  if (position < 0) ThrowSystemError("seek in", m_Path);
  return static_cast<uint64_t>(position);
}

uint64_t File::Size() const {
  struct stat status {};
  if (fstat(GetDescriptor(), &status) != 0) ThrowSystemError("examine", m_Path);
  return static_cast<uint64_t>(status.st_size);
}

uint64_t File::Identity() const {
  struct stat status {};
  if (fstat(GetDescriptor(), &status) != 0) ThrowSystemError("examine", m_Path);
  return static_cast<uint64_t>(status.st_ino);
}

void File::Truncate(uint64_t size) {
  if (RetryInterrupted([&] { return ftruncate(GetDescriptor(), static_cast<off_t>(size)); }) != 0) {
    ThrowSystemError("truncate", m_Path);
  }
}

// A `size` of 0 is an error to fallocate (EINVAL), and so throws.
void File::Reserve(uint64_t offset, uint64_t size) {
  const auto reserve = [&] {
    return fallocate(GetDescriptor(), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset), static_cast<off_t>(size));
  };
  if (RetryInterrupted(reserve) == 0 || errno == EOPNOTSUPP) return;
  ThrowSystemError("make room in", m_Path);
}

void File::Sync() {
  if (fdatasync(GetDescriptor()) != 0) ThrowSystemError("sync", m_Path);
}

void File::Rename(std::string path) {
  RenameFile(m_Path, path);
  m_Path = std::move(path);
}

void File::Close() {
  // Release gives the number up before the result is known, so the destructor does not close it
  // again after a failure. A second call does nothing.
  if (IsOpen() && close(m_Descriptor.Release()) != 0) ThrowSystemError("close", m_Path);
}

void File::Lock(LockKind kind) {
  if (RetryInterrupted([&] { return flock(GetDescriptor(), LockOperation(kind)); }) != 0) {
    ThrowSystemError("lock", m_Path);
  }
}

bool File::TryLock(LockKind kind) {
  if (flock(GetDescriptor(), LockOperation(kind) | LOCK_NB) == 0) return true;
  if (errno != EWOULDBLOCK) ThrowSystemError("lock", m_Path);
  return false;
}

void File::Unlock() {
  if (flock(GetDescriptor(), LOCK_UN) != 0) ThrowSystemError("unlock", m_Path);
}

std::optional<std::string> ReadFile(const std::string& path) {
  try {
    return File(path, File::Mode::Read).ReadToEnd();
  } catch (const std::system_error& error) {
    // A missing directory on the way gives the same code. Other failures, such as a denied
    // permission, go on to the caller.
    if (error.code() == std::errc::no_such_file_or_directory) return std::nullopt;
    throw;
  }
}

void ReplaceFile(const std::string& path, std::string_view contents, Access access) {
  // The draft's name is fixed, "a" giving "a.new", so two writers at once would share it. A draft
  // left by a crash is emptied here.
  File draft(path + ".new", File::Mode::Overwrite, access);
  draft.Write(contents);
  // This must come before the rename, or a crash could leave the name on a file whose contents
  // never reached the disk.
  draft.Sync();
  draft.Close();
  RenameFile(draft.Path(), path);
}

void RenameFile(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) != 0) ThrowSystemError("rename", from);
  // The new name is an entry in the directory, so the directory must be synced for the rename to
  // outlast a crash.
  SyncDirectory(DirectoryOf(to));
}

bool RemoveFile(const std::string& path) {
  if (unlink(path.c_str()) == 0) return true;
  if (errno != ENOENT) ThrowSystemError("remove", path);
  return false;
}

bool PathExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

void AwaitTestHold(const std::string& path) {
  File hold(path, File::Mode::Update);
  ReplaceFile(path + ".held", "");
  hold.Lock(File::LockKind::Exclusive);
  RemoveFile(path);
}

std::optional<uint64_t> FreeSpaceAt(const std::string& path) {
  struct statvfs status {};
  if (statvfs(path.c_str(), &status) != 0) return std::nullopt;
  // f_bavail leaves out blocks reserved for privileged users. 1000 blocks of 4096 bytes give
  // 4096000.
  return uint64_t{status.f_bavail} * status.f_frsize;
}

bool IsDirectory(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool IsLackOfRoom(const std::system_error& error) {
  // EDQUOT has no name in std::errc, hence the comparison by number.
  return error.code() == std::errc::no_space_on_device || error.code().value() == EDQUOT;
}

void MakeDirectories(const std::string& path, Access access) {
  if (IsDirectory(path)) return;
  const std::string parent = DirectoryOf(path);
  // For "a/b" this goes up to "a" and then to ".", which exists. The root is its own parent, which
  // ends the recursion there.
  if (parent != path) MakeDirectories(parent, access);
  if (mkdir(path.c_str(), access == Access::Default ? ACCESSPERMS : S_IRWXU) != 0) {
    // Another process may have made the directory since the check above.
    if (errno == EEXIST && IsDirectory(path)) return;
    ThrowSystemError("create", path);
  }
  if (access == Access::Instance) Instance::ApplyPermissions(OpenDirectory(path).Get());
  SyncDirectory(parent);
}

std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  if (!PathExists(path)) return names;
  for (const fs::directory_entry& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

void SyncDirectory(const std::string& path) {
  if (fsync(OpenDirectory(path).Get()) != 0) ThrowSystemError("sync", path);
}

std::string MakeTemporaryDirectory(const std::string& prefix) {
  std::string path = fs::temp_directory_path() / (prefix + "XXXXXX");
  // mkdtemp writes the random characters over the XXXXXX in `path` itself and makes the directory
  // for the owner alone.
  if (mkdtemp(path.data()) == nullptr) ThrowSystemError("create", path);
  return CanonicalPath(path);
}

void RemoveTree(const std::string& path) { fs::remove_all(path); }

std::string JoinPath(const std::string& directory, const std::string& name) {
  // Joining an empty name would add a trailing slash.
  if (name.empty()) return directory;
  return fs::path(directory) / name;
}

// A bare name such as "a" gives ".", which can be opened and synced like any other directory; "/"
// gives "/".
std::string DirectoryOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? "." : parent;
}

std::string FileNameOf(const std::string& path) { return fs::path(path).filename(); }

std::string CanonicalPath(const std::string& path) { return fs::canonical(path); }

}  // namespace zul
