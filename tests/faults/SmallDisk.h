#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zul::test {

/// Mounts a tmpfs of `kilobytes` at `path`, which is made. Only this process and those that it starts from now on see
/// it: the process first moves to a mount namespace of its own, and the file system vanishes with the last of them.
/// Gives the reason when it cannot, as when the test does not run as root.
std::optional<std::string> MountSmallDisk(const std::string& path, uint32_t kilobytes);

/// Writes to the file `path` until the file system has no room left, and keeps the file.
void FillDisk(const std::string& path);

}  // namespace zul::test
