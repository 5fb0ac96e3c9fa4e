/*
 * Checks which notifications reach a listener, in what order, and what becomes of listeners and
 * their thread when callbacks, clients or the server misbehave or end. A post goes into the queue
 * of each listener whose filters accept it; the listener takes it out by polling, or the
 * notification thread takes it out and runs the callback. Tests with several processes register
 * their listeners first and use checkpoints to hold back the change until then. Expected texts
 * give the kind of notification, followed by its numbers.
 */
#include <atomic>
#include <memory>
#include <thread>

#include <zul/directory/CZulACL.h>
#include <zul/foundation/CZulDeadLockException.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulAPI.h>
#include <zul/servers/CZulNotifyData.h>

#include "foundation/Heap.h"
#include "servers/CZulGlobalData.h"
#include "servers/CZulNotifyThread.h"
#include "support/Listener.h"
#include "support/ServerTest.h"
#include "support/Sessions.h"

namespace zul::test {
namespace {

using enum Notification;
using Notifications = ServerTest;

constexpr bool kPolled = true;
constexpr bool kByThread = false;

// Only the numbers of an identifier matter here, not its kind.
CZulOID Object(DID did) { return CZulUser(1, did); }
CZulType Field(DID did) { return CZulType(Object(did)); }
void Change(DID object, DID field) { CZulNotifyOIDData::NotifyEveryone(ObjectChanged, Object(object), Field(field)); }

/// Runs a function for each change of preferences, on the notification thread.
class OnPreference final : public CZulNotify {
 public:
  explicit OnPreference(std::function<void(uint32_t)> react)
      : CZulNotify(Notification::PreferencesChanged, kByThread), m_React(std::move(react)) {}
  // Unregisters here and not in a base class: after this destructor m_React is gone, and a call
  // from the notification thread would no longer reach this class's callback.
  ~OnPreference() override { Unregister(); }

 private:
  void PreferencesChanged(uint32_t id, void* /*data*/) override {
    const auto react = m_React;  // It may destroy this listener.
    react(id);
  }

  std::function<void(uint32_t)> m_React;
};

/// Runs a function for each change of one object, on the notification thread.
class OnChange final : public CZulNotify {
 public:
  OnChange(const CZulObject& object, std::function<void()> react)
      : CZulNotify(Notification::ObjectChanged, object, kByThread), m_React(std::move(react)) {}
  ~OnChange() override { Unregister(); }

 private:
  // Runs m_React in place, without a copy, so unlike in OnPreference the function must not destroy
  // its own listener.
  void ObjectChanged(CZulObject /*object*/, CZulType /*type*/) override { m_React(); }

  std::function<void()> m_React;
};

// The count covers the lock table of the whole heap and must match exactly, so no other lock wait
// may be under way in the test.
void AwaitLockWaiters(int count) {
  WaitUntil([&] { return TheHeap().locks.WaiterCount() == count; });
}

TEST_F(Notifications, AnotherClientHearsOfARenameByThreadAndByPolling) {
  auto other = SpawnClient([] {
    Listener polled(ServerChanged, CZulServer::LocalServer, kPolled);
    Listener threaded(ServerChanged, kByThread);
    Reach("listening");
    EXPECT_EQ(threaded.AwaitCallbacks(), Heard{"ServerChanged 1"});
    EXPECT_EQ(CZulServer::LocalServer.GetName().ToUtf8(), "Hall");
    Await("renamed");
    EXPECT_EQ(polled.Poll(), Heard{"ServerChanged 1"});
  });
  Await("listening");
  InClient([] {
    Listener own(ServerChanged, kPolled);
    // Shuts out what this thread posts itself. The rename is carried out by the server program,
    // yet it must count as this thread's post.
    own.ThreadDisable();
    const CZulSystemUserScope systemUser;
    CZulServer::LocalServer.SetName("Hall");
    EXPECT_EQ(own.Poll(), Heard{}) << "the server posts as the thread that it works for";
  });
  Reach("renamed");
  other.Wait();
}

TEST_F(Notifications, RepeatsAreMergedIntoTheFirstAndKeepTheirPlaceInTheCount) {
  InClient([] {
    Listener listener(All, kPolled);
    Change(5001, 6001);
    Change(5002, 6001);
    Change(5001, 6001);
    // The same object with another field: it joins the first entry, which then names field 0
    // instead of 6001.
    Change(5001, 6002);
    CZulNotifyOIDData::NotifyEveryone(ObjectDeleted, Object(5001));
    for (const uint32_t id : {1, 2, 1}) CZulNotify::PostPrefChanged(id);

    EXPECT_EQ(listener.Poll(0), Heard{});
    // The eight posts keep eight places although only five entries exist. This takes places 1 and
    // 2.
    EXPECT_EQ(listener.Poll(2), (Heard{"ObjectChanged 5001 0", "ObjectChanged 5002 6001"}));
    Change(5001, 6002);
    // Place 3 was a repeat, already delivered with the first entry, so taking one place gives
    // nothing. The next two are place 4, also a repeat, and place 5, the deletion.
    EXPECT_EQ(listener.Poll(1), Heard{});
    EXPECT_EQ(listener.Poll(2), Heard{"ObjectDeleted 5001"});
    EXPECT_EQ(listener.Poll(), (Heard{"PreferencesChanged 1", "PreferencesChanged 2", "ObjectChanged 5001 6002"}));

    const int heapBefore = CZulSharedHeap::get_size();
    for (int i = 0; i < 50'000; ++i) CZulNotifyData::NotifyEveryone(ConflictOccurred);
    // Less than one byte for each post, so the repeats cannot have been stored one by one.
    EXPECT_LT(CZulSharedHeap::get_size() - heapBefore, 50'000);
    EXPECT_EQ(listener.Poll(), Heard{"ConflictOccurred"});
  });
}

TEST_F(Notifications, FiltersAndSwitchesDecideWhatIsQueued) {
  InClient([] {
    Listener listener(ObjectChanged | ObjectInserted, Object(5001), Field(6001), kPolled);
    // Refused for its object, the next for its field and the deletion for its kind. The insertion
    // passes although it names no field.
    Change(5002, 6001);
    Change(5001, 6002);
    CZulNotifyOIDData::NotifyEveryone(ObjectDeleted, Object(5001));
    CZulNotifyOIDData::NotifyEveryone(ObjectInserted, Object(5001));
    EXPECT_FALSE(listener.Disable());
    Change(5001, 6001);
    // What was queued before can still be polled while the listener is disabled; the change made
    // meanwhile is lost for good.
    EXPECT_EQ(listener.Poll(), Heard{"ObjectInserted 5001"});
    EXPECT_TRUE(listener.Enable());

    // The answers have opposite senses: those of Disable and Enable fit "was it off before", those
    // of ThreadDisable and ThreadEnable fit "was it on before".
    EXPECT_TRUE(listener.ThreadDisable());
    EXPECT_FALSE(listener.ThreadDisable());
    Change(5001, 6001);
    // The switch concerns the calling thread alone, so the same change posted by another thread is
    // queued.
    std::thread(Change, 5001, 6001).join();
    EXPECT_FALSE(listener.ThreadEnable());
    {
      const CZulNotifySuspender suspender;
      EXPECT_EQ(listener.Poll(), Heard{});
    }
    EXPECT_EQ(listener.Poll(), Heard{"ObjectChanged 5001 6001"});
  });
}

TEST_F(Notifications, ADisablerReplacesChangesByOneSynchronisation) {
  InClient([] {
    Listener listener(All, kPolled);
    {
      const CZulNotifyDisabler outer(CZulServer::LocalServer);
      { const CZulNotifyDisabler inner(CZulServer::NoServer); }
      Change(5001, 6001);
      CZulNotifyData::NotifyEveryone(ConflictOccurred);
    }
    Change(5002, 6001);
    EXPECT_EQ(listener.Poll(), (Heard{"ConflictOccurred", "ServerSynced 1", "ObjectChanged 5002 6001"}));
  });
}

TEST_F(Notifications, NestedLongOperationsReportOnOneScale) {
  InClient([] {
    Listener progress(LongOperation, kPolled);
    {
      // The 20 is the share of the scale for the first nested operation. Its start is reported as
      // 1, not 0, and its end as 20.
      CZulLongOperation outer("outer", 20);
      { const CZulLongOperation first("first", 0); }
      outer.SetPercentComplete(20, 60);
      // The span is now 20 to 60, so 50 percent of this operation is 20 + 40 / 2 = 40, and its end
      // is 60.
      CZulLongOperation("second", 0).SetPercentComplete(50, 50);
      CZulSuspendLongOperation(/*suspend=*/true).Suspend();
      // Reported as 99, since 100 is kept for the end of the outermost operation, which its
      // destructor posts.
      outer.SetPercentComplete(100, 100);
    }
    EXPECT_EQ(progress.Poll(), (Heard{"outer 0", "first 1", "first 20", "outer 20", "second 20", "second 40",
                                      "second 60", "Suspended", "Resumed", "outer 99", "outer 100"}));

    Listener mixed(LongOperation | LoginChanged, kPolled);
    // The listener for LongOperation alone hears this operation of another thread; the one that
    // asks for a second kind as well hears nothing of it.
    std::thread([] { const CZulLongOperation foreign("foreign", 0); }).join();
    EXPECT_EQ(progress.Poll(), (Heard{"foreign 0", "foreign 100"}));
    EXPECT_EQ(mixed.Poll(), Heard{});
  });
}

TEST_F(Notifications, TheThreadSurvivesWhatCallbacksDoAndEndsWithTheLastListener) {
  InClient([] {
    for (int round = 0; round < 2; ++round) {
      std::unique_ptr<OnPreference> listener;
      listener = std::make_unique<OnPreference>([&](uint32_t id) {
        // The exception must not end the thread, or the second post would never destroy the
        // listener.
        if (id == 1) throw CZulException(Error::Unknown);
        listener.reset();
      });
      EXPECT_EQ(CZulNotifyThread::Get().GetState(), CZulThread::State::Waiting);
      CZulNotify::PostPrefChanged(1);
      CZulNotify::PostPrefChanged(2);
      // The callback resets `listener` through a reference, so the variable must not go out of
      // scope before the thread has stopped. The second round shows that a new listener starts the
      // thread again.
      WaitUntil([] { return CZulNotifyThread::Get().GetState() == CZulThread::State::Stopped; });
    }

    const Listener outlivesTheThread(All, kByThread);
    CZulAPI::Stop();
    EXPECT_EQ(CZulNotifyThread::Get().GetState(), CZulThread::State::Stopped);
  });
}

// A thread that holds X destroys a listener whose callback wants X. Whichever of the two waits first, the callback
// is refused its wait, and the destructor returns once the callback has.
TEST_F(Notifications, ACallbackThatWaitsForTheThreadDestroyingItsListenerIsRefusedThatWait) {
  for (const bool callbackFirst : {true, false}) {
    InClient(
        [](bool callbackWaitsFirst) {
          const AsAdministrator administrator;
          const CZulContact x(CZulServer::LocalServer, CZulACL::NoACL);
          const CZulContact y(CZulServer::LocalServer, CZulACL::NoACL);
          std::atomic<bool> called = false;
          std::atomic<int> refused = 0;
          auto listener = std::make_unique<OnChange>(y, [&] {
            called = true;
            // The destructor's wait for the callback counts as a lock wait. Only so can the lock
            // table see the circle of two waits and refuse one.
            if (!callbackWaitsFirst) AwaitLockWaiters(1);
            try {
              const CZulReadLock lock(x);
            } catch (const CZulDeadLockException& refusal) {
              EXPECT_EQ(refusal.GetType(), Error::DeadLock);
              ++refused;
            }
          });
          const CZulWriteLock lock(x);
          y.SetCompany("Ypsilon");
          // Destroying the listener before its callback has begun could remove it uncalled, and
          // nothing would be refused.
          WaitUntil([&] { return called.load(); });
          if (callbackWaitsFirst) AwaitLockWaiters(1);
          listener.reset();
          EXPECT_EQ(refused, 1);
        },
        callbackFirst);
  }
}

TEST_F(Notifications, AListenerKeptAcrossAStopAndAStartHearsAgainAndWhatCameMeanwhile) {
  InClient([] {
    Listener kept(PreferencesChanged, kByThread);
    CZulAPI::Stop();
    // No thread is running now, so this waits in the listener's queue until Start brings the
    // thread back.
    CZulNotify::PostPrefChanged(1);
    CZulAPI::Start();
    CZulNotify::PostPrefChanged(2);
    EXPECT_EQ(kept.AwaitCallbacks(2), (Heard{"PreferencesChanged 1", "PreferencesChanged 2"}));
  });
}

TEST_F(Notifications, AClientKilledInACallbackHarmsNobody) {
  auto victim = SpawnClient([] {
    const OnPreference stuck([](uint32_t /*id*/) {
      Reach("in the callback");
      WaitForever();
    });
    CZulNotify::PostPrefChanged(0);
    WaitForever();
  });
  Await("in the callback");
  victim.Kill();
  InClient([] {
    // These are all different, so they fill the heap for as long as the dead listener is there.
    uint32_t id = 0;
    // The ids run on from round to round, so no two posts can merge. The heap stays level only
    // once the killed client's listener and its queue are gone.
    WaitUntil([&] {
      const int heapBefore = CZulSharedHeap::get_size();
      for (int i = 0; i < 2000; ++i) CZulNotify::PostPrefChanged(++id);
      return CZulSharedHeap::get_size() == heapBefore;
    });
    const CZulSystemUserScope systemUser;
    CZulServer::LocalServer.SetName("Hall");
  });
}

TEST_F(Notifications, ListenersLearnOnceThatTheServerHasStoppedOrBeenKilled) {
  for (const bool killed : {false, true}) {
    // Each round has checkpoint names of its own, so that those of the first cannot let the second
    // one through.
    const std::string listening = killed ? "before the kill" : "before the stop";
    auto client = SpawnClient(
        [](const std::string& checkpoint) {
          Listener polled(LocalServerDown, kPolled);
          Listener threaded(LocalServerDown, kByThread);
          Reach(checkpoint);
          EXPECT_EQ(threaded.AwaitCallbacks(), Heard{"LocalServerDown"});
          Await(checkpoint + " is over");
          EXPECT_EQ(polled.Poll(), Heard{"LocalServerDown"});
          EXPECT_EQ(polled.Poll(), Heard{});
        },
        listening);
    Await(listening);
    killed ? KillServer() : StopServer();
    Reach(listening + " is over");
    client.Wait();
  }
}

TEST(GlobalData, LastsUntilTheLastProcessLetsGo) {
  CZulGlobalData::UsersLoaded() = true;
  InChild([] {
    EXPECT_TRUE(CZulGlobalData::UsersLoaded() && !CZulGlobalData::GroupsLoaded());
    // Gives up the child's hold only; the parent still has its own, and the flag must stay set
    // there.
    CZulGlobalData::Destroy();
  });
  EXPECT_TRUE(CZulGlobalData::UsersLoaded());
  CZulGlobalData::Destroy();
  // The parent was the last to let go, so this access finds fresh data with the flag unset.
  EXPECT_FALSE(CZulGlobalData::UsersLoaded());
}

}  // namespace
}  // namespace zul::test
