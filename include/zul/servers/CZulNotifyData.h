#pragma once

#include <cstdint>

#include <zul/foundation/CZulThreadData.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/Notification.h>
#include <zul/types/CZulType.h>

// Posting queues a notification for each listener of the instance that wants it, and returns without waiting for any.
// A code that is posted through the wrong class calls nothing.

/// Posts LocalServerDown, LoginChanged and ConflictOccurred.
struct CZulNotifyData {
  static void NotifyEveryone(zul::Notification code);
};

/// Posts what has happened to an object, type, user, group or server. `type` is the field of an object that changed.
struct CZulNotifyOIDData {
  static void NotifyEveryone(zul::Notification code, const CZulOID& oid, const CZulType& type = CZulType::NoType);
};

/// Posts PreferencesChanged. Listeners in other processes get `data` as it is, so it must not point to private memory.
struct CZulNotifyPrefData {
  static void NotifyEveryone(zul::Notification code, uint32_t id, void* data = nullptr);
};

/// Posts LongOperation.
struct CZulNotifyLongOperationData {
  static void NotifyEveryone(const CZulString& title, int percent);
  static void NotifyEveryone(bool suspend);
};

/// Within it the thread's notifications about single things are dropped. Its end posts one ServerSynced in their place,
/// unless the server is NoServer.
class CZulNotifyDisabler {
 public:
  explicit CZulNotifyDisabler(const CZulServer& server);
  ~CZulNotifyDisabler();

 private:
  CZulServer m_Server;
  zul::ThreadScope<&CZulThreadData::NotifyDisableCount> m_Scope;
};

/// Within it CheckForCallbacks delivers nothing on this thread; the notifications stay queued.
class CZulNotifySuspender {
  zul::ThreadScope<&CZulThreadData::NotifySuspendCount> m_Scope;
};
