/*
 * Passes starting, stopping and waiting to the QueueWriter, and syncing to command cache and log.
 */
#include "servers/CommandQueue.h"

#include "servers/CZulCommandCache.h"
#include "servers/CZulCommandLog.h"
#include "servers/QueueWriter.h"

namespace zul {

void CommandQueue::StartWriter() { QueueWriter::Get().Start(); }

void CommandQueue::StopWriter() { QueueWriter::Get().Stop(); }

void CommandQueue::WaitUntilWritten() {
  QueueWriter& writer = QueueWriter::Get();
  // The target is fixed here, so entries queued later do not prolong the wait.
  writer.WaitFor(writer.Newest());
}

void CommandQueue::SyncAppended() {
  CZulCommandCache::SyncAll();
  CZulCommandLog::SyncAll();
}

}  // namespace zul
