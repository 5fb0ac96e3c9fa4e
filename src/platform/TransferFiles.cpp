/*
 * Makes, checks, copies and moves the files through which contents are handed over.
 * CheckTransferFile tests the spelling of a path first and then the file itself; the paths from
 * MakeTempFileName have that spelling. Moving falls back on copying, and both ways sync before
 * they return.
 */
#include "platform/TransferFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>

#include "platform/Descriptor.h"
#include "platform/File.h"
#include "platform/Instance.h"
#include "platform/Secrets.h"
#include "platform/SystemError.h"

namespace zul {
namespace {

constexpr size_t kCopyBlock = 32768;
constexpr size_t kRandomBytes = 16;
constexpr uint32_t kReadOnly = 0x01;

std::string RandomName() { return "tmp" + RandomHexDigits(kRandomBytes); }

[[noreturn]] void Refuse(const std::string& path) {
  errno = EACCES;
  ThrowSystemError("use as a transfer file", path);
}

}  // namespace

std::string MakeTempFileName() {
  const std::string directory = Instance::TransferDirectory();
  for (;;) {
    std::string path = JoinPath(directory, RandomName());
    // O_EXCL makes the creation fail if the name is taken, even by a link, so no existing file is
    // reused; the loop then draws another name.
    const Descriptor created(
        RetryInterrupted([&] { return open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR); }));
    if (created) {
      Instance::ApplyPermissions(created.Get());
      return path;
    }
    if (errno != EEXIST) ThrowSystemError("create", path);
  }
}

bool IsTransferFileName(const std::string& path) {
  const std::string name = FileNameOf(path);
  // Rebuilds the path from its last name and compares: with the directory /t, /t/a/b gives /t/b
  // and is refused. The dot names are excluded because they would rebuild to themselves.
  return !name.empty() && name != "." && name != ".." && path == JoinPath(Instance::TransferDirectory(), name);
}

const std::string& CheckTransferFile(const std::string& path) {
  struct stat status {};
  // lstat looks at a link itself, where stat would follow it. A missing file is refused with the
  // same error.
  if (!IsTransferFileName(path) || lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) Refuse(path);
  return path;
}

void CopyFileContents(const std::string& source, const std::string& target) {
  File from(source, File::Mode::Read);
  File to(target, File::Mode::Overwrite);
  std::array<char, kCopyBlock> block{};
  while (const size_t count = from.Read(block.data(), block.size())) to.Write(block.data(), count);
  to.Close();
}

void MoveFile(const std::string& source, const std::string& target) {
  if (rename(source.c_str(), target.c_str()) == 0) {
    SyncDirectory(DirectoryOf(target));
    return;
  }
  if (errno != EXDEV) ThrowSystemError("rename", source);
  CopyFileContents(source, target);
  // The copy must be on disk before the source goes, or a crash could lose both.
  SyncFile(target);
  RemoveFile(source);
}

void SyncFile(const std::string& path) {
  File(path, File::Mode::Read).Sync();
  SyncDirectory(DirectoryOf(path));
}

FileStatus StatusOf(const std::string& path) {
  struct statx status {};
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &status) != 0) {
    ThrowSystemError("examine", path);
  }
  // The mask tells whether the file system delivered a time of creation.
  const bool born = (status.stx_mask & STATX_BTIME) != 0;
  return {.size = status.stx_size,
          .attributes = (status.stx_mode & S_IWUSR) != 0 ? 0 : kReadOnly,
          .created = born ? status.stx_btime.tv_sec : status.stx_ctime.tv_sec,
          .modified = status.stx_mtime.tv_sec,
          .accessed = status.stx_atime.tv_sec};
}

}  // namespace zul
