#include "servers/TransferSweep.h"

#include <algorithm>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <zul/servers/CZulServer.h>

#include "platform/File.h"
#include "platform/Instance.h"
#include "platform/TransferFiles.h"
#include "servers/CZulCommandCache.h"
#include "servers/CZulCommandLog.h"

namespace zul {
namespace {

std::set<std::string> NamedTransferFiles() {
  std::set<std::string> named;
  const auto add = [&](const std::vector<std::string>& files) { named.insert(files.begin(), files.end()); };
  for (const CZulServer& server : CZulServer::GetServers()) {
    const LID lid = server.GetServerLID(/*fetch=*/false);
    if (lid == 0) continue;
    if (PathExists(Journal::PathFor(JournalKind::Cache, lid))) add(CZulCommandCache::Load(lid).NamedFiles());
    if (PathExists(Journal::PathFor(JournalKind::Log, lid))) add(CZulCommandLog::Load(lid).NamedFiles());
  }
  return named;
}

}  // namespace

int RemoveUnusedTransferFiles(int64_t unusedSince) {
  const std::string directory = Instance::TransferDirectory();
  // Listed before the entries are read: a file that an entry names from then on is new, and so in use.
  const std::vector<std::string> names = ListDirectory(directory);
  const std::set<std::string> named = NamedTransferFiles();
  int removed = 0;
  for (const std::string& name : names) {
    const std::string path = JoinPath(directory, name);
    if (named.contains(path)) continue;
    try {
      const FileStatus status = StatusOf(path);
      if (std::max(status.modified, status.accessed) >= unusedSince) continue;
      if (RemoveFile(path)) ++removed;
    } catch (const std::system_error&) {
      // Gone meanwhile, or not a file: nothing to do now.
    }
  }
  return removed;
}

}  // namespace zul
