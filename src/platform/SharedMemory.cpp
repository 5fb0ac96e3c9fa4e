/*
 * Does everything through one descriptor on a named file in the instance's directory: sizing,
 * reserving, mapping, and the record locks that serve as flags. The constructor opens or creates
 * the file, and starts again when the directory or the file vanishes under it. Later calls use the
 * descriptor and not the name, so they go on working after Remove, which takes away only the name.
 */
#include "platform/SharedMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/File.h"
#include "platform/Instance.h"
#include "platform/SystemError.h"

namespace zul {
namespace {

struct stat StatusOf(const Descriptor& descriptor, const std::string& path) {
  struct stat status;
  if (fstat(descriptor.Get(), &status) != 0) ThrowSystemError("examine", path);
  return status;
}

bool BelongsToInstance(const struct stat& status) {
  return Instance::MayTrust(status.st_uid, status.st_gid, status.st_mode);
}

/// Nothing when another process removes the instance's directory meanwhile.
Descriptor OpenOrCreate(const std::string& directoryPath, const std::string& name) {
  const std::string path = JoinPath(directoryPath, name);
  // The file is then looked up relative to this descriptor, so a directory that is put at the same
  // path meanwhile is not the one used.
  const Descriptor directory(open(directoryPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!directory && errno == ENOENT) return {};
  if (!directory) ThrowSystemError("open", directoryPath);

  constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_CLOEXEC;
  // O_EXCL lets exactly one process be the creator, and only that one applies the permissions. The
  // others get EEXIST and open what is there.
  if (Descriptor file{openat(directory.Get(), name.c_str(), kFlags | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR)}) {
    Instance::ApplyPermissions(file.Get());
    return file;
  }
  if (errno == ENOENT) return {};
  if (errno != EEXIST) ThrowSystemError("create", path);
  Descriptor file(openat(directory.Get(), name.c_str(), kFlags));
  // The file was there a moment ago and has been removed since. The empty result makes the
  // constructor try again.
  if (!file && errno == ENOENT) return {};
  if (!file) ThrowSystemError("open", path);
  // The status is that of the open descriptor, not of the path, so the file examined is the file
  // used.
  if (!BelongsToInstance(StatusOf(file, path))) {
    throw std::system_error(EACCES, std::generic_category(), path + " may be used by others than the instance");
  }
  return file;
}

/// A flag is a record lock on one byte. Unlike `flock` it can be probed without being taken, and a fork has no share
/// in it.
struct flock ControlFlag(const Descriptor& file, int command, short type, SharedMemory::Flag flag) {
  // Flag 3 is the lock on byte 3 alone, whatever the file holds there; the byte need not exist.
  // F_GETLK overwrites `lock` with its answer, which is why it is returned.
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = flag;
  lock.l_len = 1;
  if (RetryInterrupted([&] { return fcntl(file.Get(), command, &lock); }) != 0) ThrowSystemError("lock shared memory");
  return lock;
}

}  // namespace

SharedMemory::SharedMemory(const std::string& what) {
  while (!m_Descriptor) {
    m_Path = Instance::SharedPathOf(what);
    m_Descriptor = OpenOrCreate(DirectoryOf(m_Path), what);
  }
}

size_t SharedMemory::Size() const { return StatusOf(m_Descriptor, m_Path).st_size; }

void SharedMemory::Resize(size_t size) {
  if (ftruncate(m_Descriptor.Get(), static_cast<off_t>(size)) != 0) ThrowSystemError("resize", m_Path);
}

// Mode 0 also lengthens a file that is too short: offset 4096 and size 8192 leave it at least
// 12288 bytes long.
bool SharedMemory::Reserve(size_t offset, size_t size) noexcept {
  const auto reserve = [&] {
    return fallocate(m_Descriptor.Get(), 0, static_cast<off_t>(offset), static_cast<off_t>(size));
  };
  return RetryInterrupted(reserve) == 0;
}

bool SharedMemory::ReadStart(void* buffer, size_t size) const {
  // A file of 100 bytes yields 100 when 128 are asked for, so the result is false although the
  // buffer has been partly written.
  return pread(m_Descriptor.Get(), buffer, size, 0) == static_cast<ssize_t>(size);
}

void* SharedMemory::MapAt(uintptr_t address, size_t size) noexcept {
  void* wanted = reinterpret_cast<void*>(address);
  void* mapped = mmap(wanted, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED_NOREPLACE, m_Descriptor.Get(), 0);
  if (mapped == wanted) return mapped;
  // A kernel that does not know MAP_FIXED_NOREPLACE takes the address as a mere hint and may map
  // elsewhere; that mapping is undone.
  if (mapped != MAP_FAILED) munmap(mapped, size);
  return nullptr;
}

bool SharedMemory::MapOver(uintptr_t address, size_t offset, size_t size) noexcept {
  void* wanted = reinterpret_cast<void*>(address);
  return mmap(wanted, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, m_Descriptor.Get(),
              static_cast<off_t>(offset)) == wanted;
}

/// The directory stays, so that its name stays the instance's.
void SharedMemory::Remove() { RemoveFile(m_Path); }

bool SharedMemory::IsRemoved() const { return StatusOf(m_Descriptor, m_Path).st_nlink == 0; }

// A read lock, so several processes can have the flag raised at once. It waits while another holds
// it by RaiseAlone.
void SharedMemory::Raise(Flag flag) { ControlFlag(m_Descriptor, F_SETLKW, F_RDLCK, flag); }

void SharedMemory::RaiseAlone(Flag flag) { ControlFlag(m_Descriptor, F_SETLKW, F_WRLCK, flag); }

void SharedMemory::Lower(Flag flag) { ControlFlag(m_Descriptor, F_SETLK, F_UNLCK, flag); }

bool SharedMemory::IsRaisedByOthers(Flag flag) const {
  // Probing for a write lock conflicts with both kinds of lock. The process's own locks never
  // conflict, so only those of others are reported.
  return ControlFlag(m_Descriptor, F_GETLK, F_WRLCK, flag).l_type != F_UNLCK;
}

}  // namespace zul
