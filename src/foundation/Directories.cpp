/*
 * Turns two registry settings into directory paths, the second joined to the first, and calls
 * MakeDirectories on each request for the log path.
 */
#include "foundation/Directories.h"

#include <zul/foundation/CZulRegistry.h>

#include "platform/File.h"
#include "platform/Instance.h"

namespace zul {

std::string ServerDirectory() { return Instance::PathOf(CZulRegistry::Get(CZulRegistry::ServerPath).ToUtf8()); }

std::string LogDirectory() {
  std::string path = JoinPath(ServerDirectory(), CZulRegistry::Get(CZulRegistry::ServerLogDirectory).ToUtf8());
  MakeDirectories(path);
  return path;
}

}  // namespace zul
