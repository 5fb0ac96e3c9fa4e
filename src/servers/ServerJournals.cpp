// The operations of CZulServer on its command cache and its command log.

#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/servers/CZulServer.h>

#include "commands/server/JournalCommand.h"

using namespace zul;

namespace {

using Operation = CZulServerJournalCmdRep::Operation;

/// The files are named after the LID, so a server that has not told us its own has none.
LID KnownLID(const CZulServer& server) { return server.IsNull() ? 0 : server.GetServerLID(/*fetch=*/false); }

// Without a known LID there is no journal to work on, so this does nothing and returns 0, which
// CacheLength passes on as an empty cache.
int Perform(Operation operation, const CZulServer& server) {
  const LID lid = KnownLID(server);
  return lid == 0 ? 0 : CZulServerJournalCmdRep::Perform(operation, lid);
}

// Unlike Perform, raises InvalidServer when the LID is unknown: the entry would otherwise be
// dropped without a word.
void Keep(Operation operation, const CZulServer& server, const CZulLogEntry& entry) {
  const LID lid = KnownLID(server);
  if (lid == 0) throw CZulException(Error::InvalidServer);
  CZulServerJournalCmdRep::Perform(operation, lid, entry);
}

}  // namespace

bool CZulServer::CommandsAreQueued() const { return true; }

int CZulServer::CacheLength() const { return Perform(Operation::Length, *this); }

// On a null server the entry is ignored; on one that merely lacks its LID, Keep raises.
void CZulServer::CacheCommand(const CZulLogEntry& entry) const {
  if (!IsNull()) Keep(Operation::Queue, *this, entry);
}

void CZulServer::ClearCommandCache() const { Perform(Operation::Clear, *this); }

void CZulServer::LoadCommandCache() const { Perform(Operation::Load, *this); }

void CZulServer::SaveCommandCache() const {
  Perform(Operation::Save, *this);
  SaveCommandLog();
}

// Does nothing while ReplayQueuedCommands is off; FlushCommandCache does not ask that setting.
void CZulServer::FlushOneCommand(bool /*replaySaved*/) const {
  if (CZulRegistry::Get(CZulRegistry::ReplayQueuedCommands)) Perform(Operation::FlushOne, *this);
}

// Only a flush with replaySaved is skipped, and only while the server is going down.
void CZulServer::FlushCommandCache(bool replaySaved) const {
  if (!replaySaved || !ServerIsGoingDown()) Perform(Operation::Flush, *this);
}

// A null server raises InvalidServer here, as KnownLID gives 0 for it; CacheCommand ignores it
// instead.
void CZulServer::AddEntry(const CZulLogEntry& entry) const { Keep(Operation::Log, *this, entry); }

void CZulServer::SaveCommandLog() const { Perform(Operation::SaveLog, *this); }

void CZulServer::Replay() const { Perform(Operation::Replay, *this); }
