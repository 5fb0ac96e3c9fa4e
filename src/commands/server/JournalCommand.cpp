#include "commands/server/JournalCommand.h"

#include <zul/servers/CZulNotifyData.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>

#include "servers/CZulCommandCache.h"
#include "servers/CZulCommandLog.h"

using namespace zul;

namespace {

using Operation = CZulServerJournalCmdRep::Operation;

/// Listeners hear of the server once, instead of each change.
void ReplayLog(LID lid) {
  bool conflict = false;
  {
    const CZulNotifyDisabler quiet(CZulServer::FindServer(lid));
    conflict = CZulCommandLog::Load(lid).Replay();
  }
  if (conflict) CZulNotifyData::NotifyEveryone(Notification::ConflictOccurred);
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
    case Operation::Log: CZulCommandLog::Load(lid).AddEntry(entry); break;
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
