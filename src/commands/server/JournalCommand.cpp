#include "commands/server/JournalCommand.h"

#include <zul/servers/CZulNotifyData.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>

#include "servers/CZulCommandCache.h"
#include "servers/CZulCommandLog.h"
#include "servers/CZulServerOIDRep.h"

using namespace zul;

namespace {

using Operation = CZulServerJournalCmdRep::Operation;

/// Every process reads from the server's data whether its log holds entries.
void CheckLog(const CZulServer& server, LID lid) {
  if (!server.IsNull()) server.Rep().LogChecked([lid] { return CZulCommandLog::HoldsEntries(lid); });
}

/// Listeners hear of the server once, instead of each change.
void ReplayLog(LID lid) {
  const CZulServer server = CZulServer::FindServer(lid);
  bool conflict = false;
  {
    const CZulNotifyDisabler quiet(server);
    conflict = CZulCommandLog::Load(lid).Replay();
  }
  CheckLog(server, lid);
  if (conflict) CZulNotifyData::NotifyEveryone(Notification::ConflictOccurred);
}

/// A replay under way may send the entry, and find the log empty, before the entry is noted; so the log is checked
/// once more.
void LogEntry(LID lid, const CZulLogEntry& entry) {
  CZulCommandLog::Load(lid).AddEntry(entry);
  const CZulServer server = CZulServer::FindServer(lid);
  if (server.IsNull()) return;
  server.Rep().EntryLogged();
  CheckLog(server, lid);
}

int PerformHere(Operation operation, LID lid, const CZulLogEntry& entry) {
  switch (operation) {
    case Operation::Length: return CZulCommandCache::Load(lid).CacheLength();
    case Operation::Load: CZulCommandCache::Load(lid); break;
    case Operation::Queue: CZulCommandCache::Load(lid).CacheCommand(entry); break;
    case Operation::Clear: CZulCommandCache::Load(lid).Clear(); break;
    case Operation::FlushOne: CZulCommandCache::Load(lid).FlushOneCommand(); break;
    case Operation::Flush: CZulCommandCache::Load(lid).Flush(); break;
    case Operation::Save: CZulCommandCache::Load(lid).Save(); break;
    case Operation::Log: LogEntry(lid, entry); break;
    case Operation::SaveLog: CZulCommandLog::SyncAll(); break;
    case Operation::Replay: ReplayLog(lid); break;
  }
  return 0;
}

}  // namespace

int CZulServerJournalCmdRep::Perform(Operation operation, LID lid, const CZulLogEntry& entry) {
  if (CZulSession::IsServer()) return PerformHere(operation, lid, entry);
  return CZulServerJournalCmd(operation, lid, entry).SendLocal()->m_Length;
}

void CZulServerJournalCmdRep::Execute() { m_Length = PerformHere(m_Operation, m_LID, m_Entry); }
