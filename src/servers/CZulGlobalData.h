#pragma once

#include <atomic>
#include <cstdint>

#include <zul/foundation/CZulMutex.h>

#include "servers/CZulNotifySet.h"

struct CZulProcessInfo;

/// What all processes of the instance share besides the tables. A process attaches to it on first use.
class CZulGlobalData {
 public:
  /// Whether a shared table has been loaded from the server. It is set under that table's mutex.
  static std::atomic<bool>& UsersLoaded();
  static std::atomic<bool>& GroupsLoaded();
  static std::atomic<bool>& TypesLoaded();
  static CZulMutex& UserMutex();
  static CZulMutex& GroupMutex();
  static CZulMutex& TypeMutex();

  static CZulNotifySet& NotifyReps();

  /// A number that no user of the instance has had, for the privilege caches of access lists.
  static int32_t NextSID();

  /// Not shared: that of the calling process, also on a thread that works for a client.
  static CZulProcessInfo* GetProcessInfo();

  /// Detaches this process. The last one destroys the record.
  static void Destroy();

 private:
  struct Table {
    std::atomic<bool> loaded = false;
    CZulMutex mutex;
  };

  Table m_Users;
  Table m_Groups;
  Table m_Types;
  CZulNotifySet m_Listeners;
  std::atomic<int32_t> m_NextSID = 0;
};
