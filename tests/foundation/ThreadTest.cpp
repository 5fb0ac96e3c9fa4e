/*
 * Checks the life of a CZulThread, which runs from the first Create until Destroy has been called
 * as often. Worker shows the handoff: Do notifies the thread and returns once the function has
 * run, or at once when no thread is there. Errand covers threads that delete themselves. The tests
 * go on to contention, a worker that throws, one that stops itself, and stopping all threads
 * together.
 */
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <zul/foundation/CZulManagerClientDump.h>
#include <zul/foundation/CZulThread.h>

#include "support/Test.h"

namespace zul::test {
namespace {

using State = CZulThread::State;

/// Runs the functions that it is notified of.
class Worker final : public CZulThread {
 public:
  // Passes the address of a parameter, which holds only because Notify does not return before the
  // worker has finished with it.
  void Do(std::function<void()> work) { Notify(0, &work); }

  void Run() override {
    while (AwaitNotification()) {
      (*static_cast<std::function<void()>*>(GetNotificationData()))();
      // Releases the caller, so it must follow the call above: the function is gone once Do
      // returns. When the function throws, this is skipped and the library has to free the caller.
      Notified(State::Waiting);
    }
  }
};

/// Runs one function and deletes itself.
class Errand final : public CZulThread {
 public:
  // Must be made with new, as the thread deletes itself, and the counter must outlive it.
  Errand(std::function<void()> work, std::atomic<int>& deleted)
      : CZulThread(/*autoDelete=*/true), m_Work(std::move(work)), m_Deleted(deleted) {}
  ~Errand() override { ++m_Deleted; }

  void Run() override { m_Work(); }

 private:
  std::function<void()> m_Work;
  std::atomic<int>& m_Deleted;
};

TEST(Thread, RunsFromTheFirstCreateToTheLastDestroy) {
  Worker worker;
  for (int round = 0; round < 2; ++round) {
    // Destroy returns the count from before the call, but 1 also when nothing runs. Such a call
    // must not upset the count for the Create calls that follow.
    EXPECT_EQ(worker.Destroy(), 1);
    worker.Do([] { ADD_FAILURE() << "nobody should be there to do this"; });
    worker.Create();
    worker.Create();
    EXPECT_EQ(worker.Destroy(), 2);
    EXPECT_EQ(worker.GetState(), State::Waiting);
    EXPECT_EQ(worker.Destroy(), 1);
    EXPECT_EQ(worker.GetState(), State::Stopped);
  }
}

TEST(Thread, EachNotificationIsHandledBeforeItsCallerGoesOn) {
  Worker worker;
  std::vector<std::jthread> callers;
  while (callers.size() < 4) {
    callers.emplace_back([&] {
      int handled = 0;
      for (int i = 1; i <= 100; ++i) {
        worker.Create();
        // The worker's thread changes this plain int and the caller reads it without a lock, which
        // relies on Do to order the two.
        worker.Do([&] { ++handled; });
        EXPECT_EQ(handled, i);
        worker.Destroy();
      }
    });
  }
  // Joins the callers, so that the last Destroy is done before the state is read.
  callers.clear();
  EXPECT_EQ(worker.GetState(), State::Stopped);
}

TEST(Thread, AFailingWorkerIsLoggedAndFreesItsCaller) {
  static std::string log;
  CZulManagerClientDump::m_LogCallback = [](CZulString line, int) { log += line.ToUtf8(); };
  Worker worker;
  worker.Create();
  worker.Do([] { throw CZulException(Error::InvalidUser); });
  CZulManagerClientDump::m_LogCallback = nullptr;
  EXPECT_THAT(log, testing::HasSubstr("Invalid user."));
  EXPECT_EQ(worker.GetState(), State::Stopped);
  EXPECT_EQ(worker.Destroy(), 1);
}

TEST(Thread, AWorkerMayStopItself) {
  struct Quitter final : CZulThread {
    // Nobody notifies this thread, so the wait of 0 milliseconds returns true when it runs out.
    // Destroy then runs on the very thread that it stops and cannot wait for its end.
    void Run() override {
      while (AwaitNotification(/*milliseconds=*/0)) Destroy();
    }
  } worker;
  worker.Create();
  WaitUntil([&] { return worker.GetState() == State::Stopped; });
}

TEST(Thread, DestroyAllThreadsCopesWithWorkersThatDeleteThemselves) {
  constexpr int kErrands = 50;
  std::atomic<int> deleted = 0;
  Worker worker;
  worker.Create();
  // With a count of 2, one Destroy would not stop the worker; DestroyAllThreads must do so
  // whatever the count.
  worker.Create();
  for (int i = 0; i < kErrands; ++i) {
    // Half the errands end only after the worker has stopped, so waiting for one of them first
    // would get nowhere. The others may delete themselves at any moment, even while the threads
    // are being gone through.
    const auto outlastWorker = [&] { WaitUntil([&] { return worker.GetState() == State::Stopped; }); };
    (i % 2 ? new Errand([] {}, deleted) : new Errand(outlastWorker, deleted))->Create();
  }
  CZulThread::DestroyAllThreads();
  EXPECT_EQ(worker.GetState(), State::Stopped);
  EXPECT_EQ(deleted, kErrands);
}

}  // namespace
}  // namespace zul::test
