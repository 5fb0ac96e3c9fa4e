#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulManagerClientDump.h>
#include <zul/foundation/CZulMutex.h>
#include <zul/foundation/CZulOSException.h>
#include <zul/foundation/CZulThread.h>

#include "platform/Signals.h"

using namespace zul;
using State = CZulThread::State;

namespace {

/// The control of the worker that is the calling thread, which keeps it alive to the thread's very end.
thread_local std::shared_ptr<ThreadControl> ownControl;

}  // namespace

/// The state machine of a CZulThread. It outlives the object, which a worker may delete while others still start it,
/// stop it or wait for it.
class zul::ThreadControl : public std::enable_shared_from_this<ThreadControl> {
 public:
  /// `wake` is called only while the worker runs.
  explicit ThreadControl(std::function<void()> wake) : m_Wake(std::move(wake)) {}
  ~ThreadControl() {
    if (m_Thread.joinable()) m_Thread.detach();
  }

  void AddUser(const std::function<void()>& body) {
    while (!TryAddUser(body)) AwaitEnd();
  }

  /// Returns how many are left.
  int RemoveUser() {
    {
      const CZulWriteLock turn(m_Callers);
      const std::lock_guard lock(m_Mutex);
      if (m_Users == 0 || --m_Users > 0) return m_Users;
      if (m_State != State::Stopped) {
        Enter(State::Destroying);
        m_Wake();
      }
    }
    if (!IsWorker()) AwaitEnd();
    return 0;
  }

  /// Also waits for a worker that is ending of its own accord.
  void RemoveAllUsers() {
    if (GetState() == State::Notified) return;
    while (HasUsers()) RemoveUser();
  }

  void Notify(const std::function<void()>& store) {
    const CZulWriteLock turn(m_Callers);
    std::unique_lock lock(m_Mutex);
    if (m_State != State::Waiting) return;
    store();
    Enter(State::Notified);
    m_Changed.wait(lock, [&] { return m_State != State::Notified; });
  }

  bool AwaitNotification(int milliseconds) {
    std::unique_lock lock(m_Mutex);
    const auto wanted = [&] { return m_State != State::Waiting; };
    if (milliseconds < 0) {
      m_Changed.wait(lock, wanted);
    } else {
      m_Changed.wait_for(lock, std::chrono::milliseconds(milliseconds), wanted);
    }
    return m_State == State::Waiting || m_State == State::Notified;
  }

  State GetState() const {
    const std::lock_guard lock(m_Mutex);
    return m_State;
  }

  /// A request to stop is never taken back.
  void Report(State state) {
    const std::lock_guard lock(m_Mutex);
    if (m_State != State::Destroying || state == State::Stopped) Enter(state);
  }

 private:
  bool IsWorker() const { return ownControl.get() == this; }

  bool HasUsers() const {
    const std::lock_guard lock(m_Mutex);
    return m_Users > 0;
  }

  void Enter(State state) {
    m_State = state;
    m_Changed.notify_all();
  }

  /// False while a former worker is on its way out. That worker itself may decide to stay.
  bool TryAddUser(const std::function<void()>& body) {
    const CZulWriteLock turn(m_Callers);
    const std::lock_guard lock(m_Mutex);
    if (m_State == State::Destroying && !IsWorker()) return false;
    if (m_State == State::Stopped) Start(body);
    ++m_Users;
    if (m_State != State::Notified) Enter(State::Waiting);
    return true;
  }

  void AwaitEnd() {
    std::unique_lock lock(m_Mutex);
    m_Changed.wait(lock, [&] { return m_State != State::Destroying; });
    if (m_State != State::Stopped || !m_Thread.joinable()) return;
    std::thread ending = std::move(m_Thread);
    lock.unlock();
    ending.join();
  }

  void Start(const std::function<void()>& body) try {
    if (m_Thread.joinable()) m_Thread.detach();
    m_Thread = StartThreadWithoutSignals([control = shared_from_this(), body] {
      ownControl = control;
      body();
    });
  } catch (const std::system_error& error) {
    throw CZulOSException(error);
  }

  std::function<void()> m_Wake;
  /// Held while a notification is handled, so it is a lock that the deadlock search knows.
  CZulMutex m_Callers;
  mutable std::mutex m_Mutex;
  std::condition_variable m_Changed;
  State m_State = State::Stopped;
  int m_Users = 0;
  std::thread m_Thread;
};

namespace {

/// The workers of this process.
class ThreadList {
 public:
  /// Never destroyed, since the library may be stopped by the destructor of a static object.
  static ThreadList& Get() {
    static auto* const list = new ThreadList;
    return *list;
  }

  void Add(const std::shared_ptr<ThreadControl>& control) {
    const std::lock_guard lock(m_Mutex);
    std::erase_if(m_Controls, std::mem_fn(&std::weak_ptr<ThreadControl>::expired));
    m_Controls.push_back(control);
  }

  std::vector<std::weak_ptr<ThreadControl>> Copy() {
    const std::lock_guard lock(m_Mutex);
    return m_Controls;
  }

 private:
  std::mutex m_Mutex;
  std::vector<std::weak_ptr<ThreadControl>> m_Controls;
};

void LogFailure(const char* reason) noexcept try {
  CZulManagerClientDump() << "A worker thread has failed: " << reason << endl;
} catch (...) {
  // The log needs the shared heap, which may be what failed.
}

}  // namespace

CZulThread::CZulThread(bool autoDelete)
    : m_Control(std::make_shared<ThreadControl>([this] { Wake(); })), m_AutoDelete(autoDelete) {
  CZulRep::AddReference();  // No handle ever deletes a thread.
  ThreadList::Get().Add(m_Control);
}

CZulThread::~CZulThread() = default;

// The copies of m_Control in the next three functions are for a worker that deletes this object meanwhile.

void CZulThread::Create() {
  std::shared_ptr(m_Control)->AddUser([this] { StartThread(); });
}

int CZulThread::Destroy() { return std::shared_ptr(m_Control)->RemoveUser() + 1; }

void CZulThread::Notify(int code, void* data) {
  std::shared_ptr(m_Control)->Notify([&] {
    m_Code = code;
    m_Data = data;
  });
}

void CZulThread::DestroyAllThreads() {
  for (const std::weak_ptr<ThreadControl>& entry : ThreadList::Get().Copy()) {
    if (const std::shared_ptr<ThreadControl> control = entry.lock()) control->RemoveAllUsers();
  }
}

State CZulThread::GetState() const { return m_Control->GetState(); }

bool CZulThread::AwaitNotification(int milliseconds) { return m_Control->AwaitNotification(milliseconds); }

void CZulThread::Notified(State state) { m_Control->Report(state); }

void CZulThread::StartThread() {
  try {
    Run();
  } catch (const std::exception& exception) {
    LogFailure(exception.what());
  } catch (...) {
    LogFailure(CZulException().what());
  }
  // Once it reads as stopped, the object's owner may destroy it.
  const bool autoDelete = m_AutoDelete;
  ownControl->Report(State::Stopped);
  if (autoDelete) delete this;
}
