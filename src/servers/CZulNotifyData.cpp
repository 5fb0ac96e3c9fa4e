/*
 * Posts notifications to the listeners of all processes. Each NotifyEveryone wraps its arguments
 * in a Notice and hands it to Post, which either drops it or passes it on to the shared set of
 * listeners. A disabler that has a server ends by posting ServerSynced for it.
 */
#include <zul/servers/CZulNotifyData.h>

#include "servers/CZulGlobalData.h"
#include "servers/Notice.h"

using namespace zul;
using enum Notification;

namespace {

// These go out even while the posting thread's disable count is not zero, so a disabler's closing
// ServerSynced is not held back by it.
constexpr Notification kPassWhenDisabled =
    ServerSynced | LocalServerDown | LongOperation | LoginChanged | ConflictOccurred | PreferencesChanged;

// A notice that is dropped here is not kept for later.
void Post(const Notice& notice) {
  if (CZulThreadData::Get()->NotifyDisableCount() != 0 && Overlap(notice.code, ~kPassWhenDisabled)) return;
  CZulGlobalData::NotifyReps().NotifyAll(notice);
}

}  // namespace

void CZulNotifyData::NotifyEveryone(Notification code) { Post({code}); }

void CZulNotifyOIDData::NotifyEveryone(Notification code, const CZulOID& oid, const CZulType& type) {
  Post({code, Notice::Thing{oid, type}});
}

void CZulNotifyPrefData::NotifyEveryone(Notification code, uint32_t id, void* data) {
  Post({code, Notice::Preference{id, data}});
}

void CZulNotifyLongOperationData::NotifyEveryone(const CZulString& title, int percent) {
  Post({LongOperation, Notice::Progress{title, percent, CZulLongOperation::Progress}});
}

void CZulNotifyLongOperationData::NotifyEveryone(bool suspend) {
  const CZulLongOperation::MODE mode = suspend ? CZulLongOperation::Suspended : CZulLongOperation::Resumed;
  Post({LongOperation, Notice::Progress{CZulString(), /*percent=*/0, mode}});
}

CZulNotifyDisabler::CZulNotifyDisabler(const CZulServer& server) : m_Server(server) {}

CZulNotifyDisabler::~CZulNotifyDisabler() {
  if (!m_Server.IsNull()) PostQuietly([this] { CZulNotifyOIDData::NotifyEveryone(ServerSynced, m_Server); });
}
