/*
 * Gives a test a file system small enough to fill up, and fills it. A mount that cannot be had
 * comes back as text, so that the test can skip, while FillDisk throws for trouble other than a
 * full disk.
 */
#include "faults/SmallDisk.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/File.h"

namespace zul::test {

std::optional<std::string> MountSmallDisk(const std::string& path, uint32_t kilobytes) {
  if (geteuid() != 0) return "mounting a small file system needs root";
  if (unshare(CLONE_NEWNS) != 0) return std::string("no mount namespace of its own: ") + std::strerror(errno);
  // Else a mount here could spread to the namespace that the test came from.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return std::string("the mounts cannot be made private: ") + std::strerror(errno);
  }
  MakeDirectories(path);
  const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0700";
  if (mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    return "no tmpfs can be mounted at " + path + ": " + std::strerror(errno);
  }
  return std::nullopt;
}

void FillDisk(const std::string& path) {
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (file < 0) throw std::runtime_error("cannot make " + path + ": " + std::strerror(errno));
  const std::vector<char> chunk(64 * 1024, 'f');
  // Ever smaller pieces, so that not even the last page is left.
  for (size_t size = chunk.size(); size > 0;) {
    // A write that finds room for just a part counts as a success, and the same size is tried
    // again. Once nothing of that size fits, ENOSPC halves it: 65536, 32768 and so on down to 1,
    // whose half is 0 and ends the loop.
    if (write(file, chunk.data(), size) < 0) {
      if (errno != ENOSPC) throw std::runtime_error(path + ": " + std::strerror(errno));
      size /= 2;
    }
  }
  close(file);
}

}  // namespace zul::test
