#include "calendar/EventGeneration.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulEventList.h>
#include <zul/calendar/CZulEventRepeatSpec.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulString.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/foundation/CZulThread.h>
#include <zul/foundation/StringId.h>
#include <zul/objects/CZulBlockable.h>
#include <zul/servers/CZulLongOperation.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/Keywords.h>
#include <zul/types/Predefined.h>
#include <zul/values/CZulDateTimeRange.h>
#include <zul/values/CZulDateTimeSpan.h>

#include "calendar/EventRepeatSpecRep.h"
#include "foundation/HandedFailure.h"
#include "servers/CZulSessionLinkRep.h"
#include "servers/SessionStore.h"

using namespace zul;

namespace {

/// The workers of this process that have not finished yet.
class RunningWorkers {
 public:
  static RunningWorkers& Get() {
    // Never destroyed, since the library may be stopped by the destructor of a static object.
    static auto* const workers = new RunningWorkers;
    return *workers;
  }

  void Enter() {
    const std::lock_guard lock(m_Mutex);
    ++m_Count;
  }
  void Leave() {
    const std::lock_guard lock(m_Mutex);
    if (--m_Count == 0) m_Ended.notify_all();
  }
  void AwaitNone() {
    std::unique_lock lock(m_Mutex);
    m_Ended.wait(lock, [&] { return m_Count == 0; });
  }

 private:
  std::mutex m_Mutex;
  std::condition_variable m_Ended;
  int m_Count = 0;
};

/// Counts a worker among the running ones for its whole life. As the worker's first member it is the last to go, so
/// that the library's end waits until the worker has let go of every handle it holds.
class RunningWorker {
 public:
  explicit RunningWorker(bool counted) : m_Counted(counted) {
    if (m_Counted) RunningWorkers::Get().Enter();
  }
  RunningWorker(const RunningWorker&) = delete;
  RunningWorker& operator=(const RunningWorker&) = delete;
  ~RunningWorker() {
    if (m_Counted) RunningWorkers::Get().Leave();
  }

 private:
  bool m_Counted;
};

/// Between the caller and its worker: the worker holds the series, or has failed before it could.
class Handshake {
 public:
  void Held() { Settle(nullptr); }
  void Failed(std::exception_ptr failure) { Settle(std::move(failure)); }

  /// Raises what the worker failed with.
  void Await() {
    std::unique_lock lock(m_Mutex);
    m_Settled.wait(lock, [&] { return m_Done; });
    if (m_Failure) ThrowCopyOf(m_Failure);
  }

 private:
  void Settle(std::exception_ptr failure) {
    const std::lock_guard lock(m_Mutex);
    if (m_Done) return;
    m_Done = true;
    m_Failure = std::move(failure);
    m_Settled.notify_all();
  }

  std::mutex m_Mutex;
  std::condition_variable m_Settled;
  bool m_Done = false;
  std::exception_ptr m_Failure;
};

/// Who the caller is, for a worker that acts for it.
struct CallerSession {
  std::optional<SessionStore::Login> login;
  /// The caller's session is its own, as on a server that replays a change.
  bool isPrivate = false;
  bool systemUser = false;

  static CallerSession OfThisThread() {
    CallerSession caller;
    caller.systemUser = CZulSystemUserScope::IsSystemUser();
    if (const CZulSessionLinkRep* link = CZulSessionLinkRep::Current()) {
      caller.login = SessionStore::Login{link->local, link->session->IsProxy()};
      caller.isPrivate = link->isPrivate;
    }
    return caller;
  }
};

/// The calling thread joins the caller's session for its lifetime, and leaves it at the end without touching the
/// caller's own login.
class JoinedSession {
 public:
  explicit JoinedSession(const CallerSession& caller) : m_SystemUser(caller.systemUser) {
    if (!caller.login) return;
    if (caller.isPrivate) {
      m_Private.emplace(caller.login->users.real, caller.login->users.effective);
    } else {
      SessionStore::Open(*caller.login);
      m_Opened = true;
    }
  }
  JoinedSession(const JoinedSession&) = delete;
  JoinedSession& operator=(const JoinedSession&) = delete;
  ~JoinedSession() {
    if (m_Opened) SessionStore::Close();
  }

 private:
  CZulSystemUserScope m_SystemUser;
  std::optional<PrivateSession> m_Private;
  bool m_Opened = false;
};

/// How far the due date lies from the start, which may be either way.
struct DueOffset {
  CZulDateTimeSpan span;
  bool early = false;

  CZulDateTime From(const CZulDateTime& start) const { return early ? start - span : start + span; }
};

/// The latest event of the series, the first of equal ones; the base event when it has none. Read from the data that
/// the caller holds locked, so that no lock of the identifier is needed meanwhile.
CZulEvent LastEventOf(const CZulEventRepeatSpecRep& data) {
  const CZulEventList& events = data.m_Events.m_List;
  if (events.empty()) return data.m_BaseEvent.IsNull() ? CZulEvent(CZulObject::NoObject) : CZulEvent(data.m_BaseEvent);
  CZulEvent last = *events.begin();
  CZulDateTime latest = StartOfEvent(last);
  for (const CZulEvent& event : events) {
    const CZulDateTime start = StartOfEvent(event);
    if (start != CZulDateTime::NoDate && (latest == CZulDateTime::NoDate || start > latest)) {
      last = event;
      latest = start;
    }
  }
  return last;
}

/// What every new event takes from the last one, with the time of its own occurrence.
class Occurrence {
 public:
  explicit Occurrence(const CZulEvent& model) : m_Model(model), m_Server(model.GetServer()) {
    const CZulDateTimeRange range = model.GetDateTime();
    m_Duration = range.GetSpan();
    m_Booked = model.GetBookingRange() != CZulDateTimeRange::NoRange;
    if (model.GetEventType() != CZulEvent::ToDo) return;
    if (const CZulDateTime due = model.GetDueDate(); due != CZulDateTime::NoDate) {
      m_Due = DueOffset{due - range.GetStart(), due < range.GetStart()};
    }
  }

  /// A new stored event starting at `start`. The temporary shares the model's identifier, so it is moved by its own
  /// values alone: moving it as an event would move the model's time blocks as well.
  CZulEvent Create(const CZulDateTime& start) const {
    const CZulTempEvent draft(m_Model);
    const CZulDateTimeRange range(start, m_Duration);
    draft.ReplaceKeyword(CZulDateTimeRangeKeyword(Predefined::Time_Range, range, m_Server));
    if (draft.GetReminderStatus() > 0) draft.SetReminderStatus(0);
    draft.SetReminder(draft.GetReminderOffset());
    if (m_Due) draft.SetDueDate(m_Due->From(start));
    if (m_Booked) draft.SetBookingRange(range);
    return CZulEvent(draft, /*saveAsNew=*/true, /*copyTimeBlocking=*/false);
  }

 private:
  CZulEvent m_Model;
  CZulServer m_Server;
  CZulDateTimeSpan m_Duration;
  bool m_Booked = false;
  std::optional<DueOffset> m_Due;
};

/// Reports one percent for each hundredth of the events, from 2 on, and never reaches 100 before its end.
class Progress {
 public:
  explicit Progress(int total)
      : m_Operation(CZulString(StringId::CreatingRepeatingEvents), 1), m_Step(total / 100 > 0 ? total / 100 : 1) {}

  void Advance() {
    if (++m_Counter != m_Step || m_Percent >= 100) return;
    m_Operation.SetPercentComplete(m_Percent, m_Percent + 1);
    m_Counter = 0;
    ++m_Percent;
  }

 private:
  CZulLongOperation m_Operation;
  int m_Step;
  int m_Counter = 0;
  int m_Percent = 2;
};

}  // namespace

/// Creates the events of a series for the dates after its last event, then blocks their time for those that block
/// the last event's. On a worker it acts in the caller's session, and lets the caller go once it holds the series.
class CZulEventGenerationThread final : public CZulThread {
 public:
  CZulEventGenerationThread(const CZulEventRepeatSpec& spec, bool async)
      : CZulThread(/*autoDelete=*/async),
        m_Running(async),
        m_Spec(spec),
        m_Caller(CallerSession::OfThisThread()),
        m_Async(async),
        m_Handshake(std::make_shared<Handshake>()) {}

  /// Starts the worker and returns once it holds the series.
  static void Start(const CZulEventRepeatSpec& spec) {
    auto* worker = new CZulEventGenerationThread(spec, /*async=*/true);
    const std::shared_ptr<Handshake> handshake = worker->m_Handshake;
    try {
      worker->Create();
    } catch (...) {
      delete worker;
      throw;
    }
    handshake->Await();
  }

  void Run() override {
    if (!m_Async) return Generate();
    const std::shared_ptr<Handshake> handshake = m_Handshake;
    try {
      const JoinedSession session(m_Caller);
      Generate();
    } catch (...) {
      handshake->Failed(CopyOfCurrentFailure());
      throw;
    }
  }

 private:
  void Generate() {
    const CZulEventRepeatOIDRepAccessor spec(m_Spec);
    CZulWriteLock lock(spec->m_Mutex);
    m_Handshake->Held();
    if (spec->m_Events.m_List.empty()) JoinBaseEvent(*spec);
    const CZulEvent model = LastEventOf(*spec);
    const CZulList<CZulDateTime> dates = spec->GenerateOccurrences(model, 0);
    const Occurrence occurrence(model);
    Progress progress(static_cast<int>(dates.size()));
    CZulEventList created;
    for (const CZulDateTime& start : dates) {
      created.push_back(occurrence.Create(start));
      progress.Advance();
    }
    lock.Unlock();
    BlockTheirTime(model, created);
  }

  void JoinBaseEvent(const CZulEventRepeatSpecRep& data) const {
    if (data.m_BaseEvent.IsNull()) return;
    CZulEvent(data.m_BaseEvent).ReplaceKeyword(CZulOIDKeyword(Predefined::Repeat, m_Spec, m_Spec.GetServer()));
  }

  static void BlockTheirTime(const CZulEvent& model, const CZulEventList& created) {
    if (created.empty()) return;
    CZulObjectListT<CZulBlockable> blockables = model.GetInvitees();
    for (const CZulBlockable& uninvited : model.GetUninvitedBlockables()) blockables.push_back(uninvited);
    for (const CZulBlockable& blockable : blockables) {
      if (blockable.IsBlocking(model)) blockable.BlockTime(created);
    }
  }

  RunningWorker m_Running;
  CZulEventRepeatSpec m_Spec;
  CallerSession m_Caller;
  bool m_Async;
  std::shared_ptr<Handshake> m_Handshake;
};

void CZulEventRepeatSpec::GenerateEvents(bool async) const {
  const CZulEventRepeatOIDRepWriteAccessor spec(*this);
  // A worker could never take the series from a caller that holds it already, so such a caller does the work itself.
  if (async && spec->m_Mutex.ThreadLockCount() == 0) return CZulEventGenerationThread::Start(*this);
  CZulEventGenerationThread(*this, /*async=*/false).Run();
}

void zul::AwaitEventGeneration() { RunningWorkers::Get().AwaitNone(); }
