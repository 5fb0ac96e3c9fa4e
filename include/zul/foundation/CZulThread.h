#pragma once

#include <cstdint>
#include <memory>

#include <zul/foundation/CZulRep.h>

namespace zul {
class ThreadControl;
}

/// A worker thread of the library, which runs from the first Create to the Destroy that balances the last. It may be a
/// static object. The worker takes no signals. A derived class supplies the body:
///
///     void Run() override {
///       while (AwaitNotification()) {
///         Handle(GetNotificationCode(), GetNotificationData());
///         Notified(State::Waiting);
///       }
///     }
class CZulThread : public CZulRep {
 public:
  enum class State : int32_t { Creating = 0, Waiting = 1, Notified = 2, Destroying = 3, Stopped = 4 };

  CZulThread(const CZulThread&) = delete;
  /// Does not stop a running worker.
  ~CZulThread() override;

  /// Counts one more user, and starts the worker unless it runs.
  void Create();
  /// Counts one user less, and returns one more than are left. The last one stops the worker and, unless it is the
  /// worker itself, waits until it has ended.
  int Destroy();
  /// Undoes every Create of each waiting worker of this process.
  static void DestroyAllThreads();

  /// Returns when the worker has handled the notification, or has ended. Callers take turns, under a CZulMutex. Does
  /// nothing when no worker waits.
  void Notify(int code, void* data);
  State GetState() const;

  /// An exception that escapes is logged, and ends the worker.
  virtual void Run() = 0;

 protected:
  static constexpr int kForever = -1;

  /// With `autoDelete` the worker deletes this object when Run has returned.
  explicit CZulThread(bool autoDelete = false);

  /// Sleeps until there is a notification or the time is up; GetState tells which. False when Run is to return.
  bool AwaitNotification(int milliseconds = kForever);
  int GetNotificationCode() const { return m_Code; }
  void* GetNotificationData() const { return m_Data; }
  /// Lets the caller of Notify go on.
  void Notified(State state);

 private:
  /// For a worker that sleeps on something of its own: rouses it, since its state has become Destroying. It must not
  /// use the other operations of this class.
  virtual void Wake() {}

  void StartThread();

  std::shared_ptr<zul::ThreadControl> m_Control;
  bool m_AutoDelete;
  int m_Code = 0;
  void* m_Data = nullptr;
};
