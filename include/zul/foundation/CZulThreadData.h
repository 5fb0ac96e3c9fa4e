#pragma once

#include <cstdint>

#include <zul/foundation/CZulSharedHeap.h>

class CZulIString;
class CZulLongOperationRep;
class CZulODBCConnectionRep;
class CZulServer;
class CZulSessionLinkRep;
class CZulString;

/// Asks a person for a login on `server`: the user name, the proxy's name, the password and whether to act as the
/// proxy. The strings and `proxy` come with proposals. False when the person cancelled. `localLogin` says that the
/// login is to the local server; `retry` that the last answer was refused.
using CZulLoginCallback = bool(const CZulServer& server, CZulIString& userName, CZulIString& proxyName,
                               CZulString& password, bool& proxy, bool localLogin, bool retry);

namespace zul {
class LockTable;
class ThreadList;
struct LockRecord;
}  // namespace zul

/// What the library knows about one thread. It lives in the shared heap, so that a thread of the server can adopt it
/// and work with the caller's sessions, scopes and locks. Only one thread uses it at a time.
class CZulThreadData : public zul::InSharedHeap {
 public:
  CZulThreadData(const CZulThreadData&) = delete;
  CZulThreadData& operator=(const CZulThreadData&) = delete;

  /// The data that the calling thread works with. It is made on first use, and destroyed when its maker ends.
  static CZulThreadData* Get();
  /// Like Get, but null when the thread has none.
  static CZulThreadData* Peek() noexcept;
  /// Null forgets the present data. It is not destroyed either way.
  static void Set(CZulThreadData* data) noexcept;
  static void Destroy() noexcept;
  /// `hook` runs on each ending thread of this process, other than the main one, before its data is destroyed.
  static void SetThreadEndHook(void (*hook)());

  /// The thread that made the data, and its process.
  uint32_t GetThreadId() const { return m_ThreadId; }
  uint32_t GetProcessId() const { return m_ProcessId; }

  uint16_t& NotifyDisableCount() { return m_NotifyDisableCount; }
  uint16_t& NotifySuspendCount() { return m_NotifySuspendCount; }
  uint16_t& SystemUserDepth() { return m_SystemUserDepth; }
  uint16_t& ConflictFreeZoneDepth() { return m_ConflictFreeZoneDepth; }
  /// Not 0 while the thread does nothing but wait for the server.
  uint16_t& AwaitedReplies() { return m_AwaitedReplies; }
  /// The innermost one.
  CZulLongOperationRep*& LongOperation() { return m_LongOperation; }
  CZulSessionLinkRep*& Session() { return m_Session; }
  /// A function of the process that made the data, which no other process may call.
  CZulLoginCallback*& LoginCallback() { return m_LoginCallback; }
  /// The database connection that the thread has borrowed.
  CZulODBCConnectionRep*& ODBCConnection() { return m_ODBCConnection; }

 private:
  friend class zul::LockTable;
  friend class zul::ThreadList;

  CZulThreadData();
  ~CZulThreadData() = default;

  uint32_t m_ThreadId;
  uint32_t m_ProcessId;
  uint16_t m_NotifyDisableCount = 0;
  uint16_t m_NotifySuspendCount = 0;
  uint16_t m_SystemUserDepth = 0;
  uint16_t m_ConflictFreeZoneDepth = 0;
  uint16_t m_AwaitedReplies = 0;
  uint16_t m_GlobalLockDepth = 0;
  uint16_t m_PreferredLockRecord = 0;
  zul::LockRecord* m_LockRecord = nullptr;
  CZulLongOperationRep* m_LongOperation = nullptr;
  CZulSessionLinkRep* m_Session = nullptr;
  CZulLoginCallback* m_LoginCallback = nullptr;
  CZulODBCConnectionRep* m_ODBCConnection = nullptr;
  CZulThreadData* m_Next = nullptr;
};

namespace zul {

/// Works as another thread for a scope, while that thread waits.
class AdoptedThreadData {
 public:
  explicit AdoptedThreadData(CZulThreadData* data) : m_Own(CZulThreadData::Peek()) { CZulThreadData::Set(data); }
  AdoptedThreadData(const AdoptedThreadData&) = delete;
  AdoptedThreadData& operator=(const AdoptedThreadData&) = delete;
  ~AdoptedThreadData() { CZulThreadData::Set(m_Own); }

 private:
  CZulThreadData* m_Own;
};

/// A guard over one of the thread's nesting depths. It undoes only the levels that it entered.
template <uint16_t& (CZulThreadData::*Depth)()>
class ThreadScope {
 public:
  explicit ThreadScope(bool enter = true) {
    if (enter) Enter();
  }
  ThreadScope(const ThreadScope&) = delete;
  ThreadScope& operator=(const ThreadScope&) = delete;
  ~ThreadScope() {
    while (m_Levels > 0) Leave();
  }

  void Enter() {
    ++ThreadDepth();
    ++m_Levels;
  }

  /// False when this guard has no level to leave.
  bool Leave() {
    if (m_Levels == 0) return false;
    --m_Levels;
    --ThreadDepth();
    return true;
  }

 protected:
  static uint16_t& ThreadDepth() { return (CZulThreadData::Get()->*Depth)(); }

 private:
  uint16_t m_Levels = 0;
};

}  // namespace zul
