/*
 * Finds the instance directory once per process and derives the instance's paths, permissions and
 * shared-memory directory from it. TheHome resolves it on first use and keeps the owner, group and
 * mode it had then, so later changes to them go unnoticed. SharedDirectory works under a file
 * lock: it takes the directory in /dev/shm that the saved name points to, or makes another and
 * saves its name.
 */
#include "platform/Instance.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "platform/Descriptor.h"
#include "platform/File.h"
#include "platform/Process.h"
#include "platform/Secrets.h"
#include "platform/SystemError.h"

namespace zul {
namespace {

constexpr const char* kSharedMemoryDirectory = "/dev/shm";

struct Home {
  std::string path;
  struct stat status;
};

struct stat StatusOf(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) ThrowSystemError("examine", path);
  return status;
}

std::string ChosenDirectory() {
  if (const auto chosen = EnvironmentVariable(Instance::kVariable)) return *chosen;
  if (const auto data = EnvironmentVariable("XDG_DATA_HOME")) return JoinPath(*data, "zul");
  return JoinPath(HomeDirectory(), ".local/share/zul");
}

Home FindHome() {
  // Trailing slashes are cut off because DirectoryOf("a/b/") is "a/b": the instance directory
  // itself would then be made as a parent, with the umask's permissions.
  std::string path = ChosenDirectory();
  while (path.size() > 1 && path.ends_with('/')) path.pop_back();
  // Access::Instance cannot be used here: it leads through ApplyPermissions back to TheHome, whose
  // first call is still running.
  MakeDirectories(DirectoryOf(path), Access::Default);
  // An existing directory keeps its permissions, and these decide whether the instance is shared
  // with a group.
  if (mkdir(path.c_str(), S_IRWXU) != 0 && errno != EEXIST) ThrowSystemError("create", path);
  return {CanonicalPath(path), StatusOf(path)};
}

const Home& TheHome() {
  static const Home& home = *new Home(FindHome());  // never destroyed: it is needed while the process ends
  return home;
}

/// The instance directory keeps the random part of the name of its directory in /dev/shm.
constexpr const char* kSharedNameFile = "shared-name";
constexpr const char* kSharedNameLock = "shared-name.lock";
constexpr const char* kSharedPrefix = "zul-";
constexpr size_t kSharedNameBytes = 16;

/// The directory in /dev/shm that the instance in `directory` has chosen, or nothing when it has chosen none.
std::optional<std::string> ChosenSharedName(const std::string& directory) {
  std::optional<std::string> name = ReadFile(JoinPath(directory, kSharedNameFile));
  // The name must be 32 lowercase hex digits, two for each of the 16 bytes. That rules out
  // slashes, so the path stays directly under /dev/shm, which matters because RemoveSharedObjects
  // deletes the whole tree there.
  if (!name || name->size() != 2 * kSharedNameBytes ||
      name->find_first_not_of("0123456789abcdef") != std::string::npos) {
    return std::nullopt;
  }
  return JoinPath(kSharedMemoryDirectory, kSharedPrefix + *name);
}

}  // namespace

bool Instance::MayTrust(uint32_t owner, uint32_t group, uint32_t mode) {
  const struct stat& instance = TheHome().status;
  // Any access for others rules it out, whoever the owner is: 0755 is refused, while 0750 goes on
  // to the owner check.
  if ((mode & S_IRWXO) != 0) return false;
  if (owner == geteuid() || owner == instance.st_uid) return true;
  return IsSharedWithGroup() && group == instance.st_gid;
}

/// Under a lock, so that the processes of an instance that find the directory gone agree on its new name. A directory
/// that a stranger has made under the name is left to him, and the instance takes another name.
std::string Instance::SharedDirectory() {
  File lock(PathOf(kSharedNameLock), File::Mode::Update);
  lock.Lock(File::LockKind::Exclusive);
  if (const std::optional<std::string> chosen = ChosenSharedName(Directory())) {
    struct stat status {};
    // lstat does not follow links, so a link under the chosen name does not pass for a directory.
    if (lstat(chosen->c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
        MayTrust(status.st_uid, status.st_gid, status.st_mode)) {
      return *chosen;
    }
  }
  for (;;) {
    const std::string name = RandomHexDigits(kSharedNameBytes);
    std::string path = JoinPath(kSharedMemoryDirectory, kSharedPrefix + name);
    if (mkdir(path.c_str(), S_IRWXU) != 0) {
      if (errno == EEXIST) continue;
      ThrowSystemError("create", path);
    }
    const Descriptor directory(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!directory) ThrowSystemError("open", path);
    ApplyPermissions(directory.Get());
    // The name is saved last, so whoever reads it finds a directory that has its permissions.
    // ReplaceFile relies on the lock taken above, since writers would share one draft.
    ReplaceFile(PathOf(kSharedNameFile), name);
    return path;
  }
}

const std::string& Instance::Directory() { return TheHome().path; }

std::string Instance::PathOf(const std::string& path) { return JoinPath(Directory(), path); }

std::string Instance::TransferDirectory() {
  std::string path = PathOf("Transfer");
  MakeDirectories(path);
  return path;
}

std::string Instance::SharedPathOf(const std::string& what) { return JoinPath(SharedDirectory(), what); }

void Instance::RemoveSharedObjects(const std::string& directory) {
  if (const std::optional<std::string> shared = ChosenSharedName(directory)) RemoveTree(*shared);
}

bool Instance::IsSharedWithGroup() { return (TheHome().status.st_mode & S_IWGRP) != 0; }

bool Instance::IsOwnedByThisUser() { return TheHome().status.st_uid == geteuid(); }

void Instance::ApplyPermissions(int descriptor) {
  struct stat status {};
  if (fstat(descriptor, &status) != 0) ThrowSystemError("examine a new file");
  mode_t permissions = S_ISDIR(status.st_mode) ? ACCESSPERMS : DEFFILEMODE;
  // The group is set before the permissions are widened. If fchown fails, the group gets no
  // access: a file ends as 0600 instead of 0660, a directory as 0700 instead of 0770.
  const bool shared = IsSharedWithGroup() && fchown(descriptor, status.st_uid, TheHome().status.st_gid) == 0;
  permissions &= shared ? S_IRWXU | S_IRWXG : S_IRWXU;
  if (fchmod(descriptor, permissions) != 0) ThrowSystemError("set the permissions of a new file");
}

}  // namespace zul
