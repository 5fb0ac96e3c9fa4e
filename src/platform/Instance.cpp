#include "platform/Instance.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/File.h"
#include "platform/Process.h"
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
  std::string path = ChosenDirectory();
  while (path.size() > 1 && path.ends_with('/')) path.pop_back();
  MakeDirectories(DirectoryOf(path), Access::Default);
  if (mkdir(path.c_str(), S_IRWXU) != 0 && errno != EEXIST) ThrowSystemError("create", path);
  return {CanonicalPath(path), StatusOf(path)};
}

const Home& TheHome() {
  static const Home& home = *new Home(FindHome());  // never destroyed: it is needed while the process ends
  return home;
}

/// Made of the directory's identity, so that every path to it gives the same names. scripts/in-new-instance knows it.
std::string SharedPrefix(const struct stat& directory) {
  return "zul-" + std::to_string(directory.st_uid) + "-" + std::to_string(directory.st_dev) + "-" +
         std::to_string(directory.st_ino) + ".";
}

}  // namespace

const std::string& Instance::Directory() { return TheHome().path; }

std::string Instance::PathOf(const std::string& path) { return JoinPath(Directory(), path); }

std::string Instance::TransferDirectory() {
  std::string path = PathOf("Transfer");
  MakeDirectories(path);
  return path;
}

std::string Instance::SharedName(const std::string& what) { return "/" + SharedPrefix(TheHome().status) + what; }

void Instance::RemoveSharedObjects(const std::string& directory) {
  const std::string prefix = SharedPrefix(StatusOf(directory));
  for (const std::string& name : ListDirectory(kSharedMemoryDirectory)) {
    if (name.starts_with(prefix)) RemoveTree(JoinPath(kSharedMemoryDirectory, name));
  }
}

bool Instance::IsSharedWithGroup() { return (TheHome().status.st_mode & S_IWGRP) != 0; }

bool Instance::IsOwnedByThisUser() { return TheHome().status.st_uid == geteuid(); }

void Instance::ApplyPermissions(int descriptor) {
  struct stat status {};
  if (fstat(descriptor, &status) != 0) ThrowSystemError("examine a new file");
  mode_t permissions = S_ISDIR(status.st_mode) ? ACCESSPERMS : DEFFILEMODE;
  const bool shared = IsSharedWithGroup() && fchown(descriptor, status.st_uid, TheHome().status.st_gid) == 0;
  permissions &= shared ? S_IRWXU | S_IRWXG : S_IRWXU;
  if (fchmod(descriptor, permissions) != 0) ThrowSystemError("set the permissions of a new file");
}

}  // namespace zul
