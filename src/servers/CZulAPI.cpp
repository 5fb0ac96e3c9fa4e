/*
 * Brings the library up and down in a process. Start and EnsureLocalServerStarted rest on one
 * flag, tested before and under a mutex, so threads that arrive together start the local server
 * once. Stop clears that flag last, so that a later Start runs the whole sequence again. Its order
 * matters: threads are ended first, then the shared tables, then the connections, and the ODBC
 * environment goes after all of them.
 */
#include <atomic>
#include <mutex>

#include <zul/desktop/CZulClipBoard.h>
#include <zul/desktop/CZulServerLogin.h>
#include <zul/foundation/CZulThread.h>
#include <zul/servers/CZulAPI.h>
#include <zul/servers/CZulConflictTable.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>

#include "calendar/EventGeneration.h"
#include "database/CZulODBCStaticEnv.h"
#include "database/Schema.h"
#include "desktop/LoginDialogThread.h"
#include "directory/EntityTable.h"
#include "foundation/CZulStreamInfo.h"
#include "servers/CZulBlobTable.h"
#include "servers/CZulGlobalData.h"
#include "servers/CZulNotifyThread.h"
#include "servers/CZulServerTable.h"
#include "servers/CZulSlotConnection.h"
#include "servers/ConnectionTable.h"
#include "types/CZulTypeTable.h"
#include "types/KeywordKinds.h"

using namespace zul;

namespace {

constinit std::mutex startMutex;
constinit std::atomic<bool> started = false;

}  // namespace

void CZulAPI::Start() {
  EnsureLocalServerStarted();
  CZulSession::SetLoginCallback(CZulServerLogin::Callback);
  LoginDialogThread::Get().Start();
  CZulClipBoard::Construct();
  CZulNotifyThread::Get().Resume();
}

void CZulAPI::Stop() {
  AwaitEventGeneration();
  // A thread that shows a dialog is not waiting, and would outlive what the dialog uses.
  LoginDialogThread::Get().Stop();
  CZulNotifyThread::Get().Pause();
  CZulThread::DestroyAllThreads();
  CZulClipBoard::Destroy();
  DestroySharedTables();
  ConnectionTable::Get().Clear();
  CZulODBCStaticEnv::Destroy();
  started = false;
}

uint32_t CZulAPI::GetCommandMajorVersion() { return CZulStreamInfo::kMajorVersion; }

uint32_t CZulAPI::GetCommandMinorVersion() { return CZulStreamInfo::kMinorVersion; }

uint32_t CZulAPI::GetSchemaVersion() { return kSchemaVersion; }

uint32_t CZulAPI::GetLowestSupportedSchemaVersion() { return kLowestSupportedSchemaVersion; }

void CZulAPI::EnsureLocalServerStarted() {
  if (started) return;
  const std::lock_guard lock(startMutex);
  // Another thread may have finished the start while this one waited for the mutex; without the
  // second test the server would be started twice.
  if (started) return;
  CZulSlotConnection::StartLocalServer();
  CZulServer::AssignLocalServer();
  // The server cleans up after the processes that have had a slot, even one that dies before its first command.
  CZulConnection::GetConnection(CZulServer::GetLocalLID());
  // Set after the last step, so that a step that throws leaves it false and the next caller tries
  // again. It also keeps others from passing the first test before the connection has been asked
  // for.
  started = true;
}

void CZulAPI::DestroySharedTables() {
  zul::ReleaseInternedKeywords();
  CZulBlobTable::Destroy();
  CZulConflictTable::Destroy();
  CZulTypeTable::Destroy();
  CZulUserTable::Destroy();
  CZulGroupTable::Destroy();
  CZulServerTable::Destroy();
  CZulGlobalData::Destroy();
}
