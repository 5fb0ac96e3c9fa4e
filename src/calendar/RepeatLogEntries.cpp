#include "calendar/RepeatLogEntries.h"

#include <zul/calendar/CZulEventRepeatPattern.h>
#include <zul/calendar/CZulEventRepeatSpec.h>
#include <zul/calendar/CZulIntervalEventRepeatSpec.h>
#include <zul/calendar/CZulListEventRepeatSpec.h>
#include <zul/calendar/CZulSimpleEventRepeatSpec.h>

#include "calendar/EventRepeatSpecRep.h"
#include "calendar/RepeatText.h"
#include "commands/repeat/RepeatCommands.h"
#include "commands/repeat/RepeatRows.h"
#include "commands/repeat/RepeatSetterCommands.h"
#include "database/CZulODBCConnection.h"
#include "database/statements/EventRepeatStatements.h"
#include "servers/CZulLogEntryRepT.h"
#include "values/OIDWire.h"

using namespace zul;

namespace {

struct RepeatHead : LogHead {
  RepeatOp op{};
  int32_t form = 0;
  int32_t reserved = 0;
  LID lid = 0;
  DID did = 0;

  void Fields(auto& wire) { wire(op, form, reserved, lid, did); }

  StoredKey Key() const { return {lid, did}; }
  CZulEventRepeatSpec Spec() const { return CZulEventRepeatSpec(CZulOID::MakeOID(lid, did, Scope::EventRepeat)); }
};

/// The time stamp that the sender saw, and the new one.
struct Times {
  CZulDateTime lastModified = CZulDateTime::NoDate;
  CZulDateTime timeStamp = CZulDateTime::NoDate;

  void Fields(auto& wire) { wire(lastModified, timeStamp); }
};

/// Changes the row only while it has the time stamp that the sender saw; else Conflict, and nothing changes.
template <class Statement, class... Value>
void Update(CZulODBCConnection& database, const RepeatHead& head, const Times& times, const Value&... value) {
  const size_t changed =
      database.Borrow<Statement>().Execute(times.timeStamp, value..., head.Key(), times.lastModified).RowCount();
  if (changed == 0) throw CZulException(Error::Conflict);
}

// Logged records, which send the change again to `head.destination` as the operation did, with a record of their own.

struct LoggedSetBaseEvent {
  static constexpr RepeatOp kOp = RepeatOp::SetBaseEvent;
  RecordedOID event{};
  void Fields(auto& wire) { wire(event); }
  void Replay(const RepeatHead& head) const {
    const CZulEventRepeatSpec spec = head.Spec();
    const CZulOID base = event.MakeOID();
    CZulEventRepeatSetBaseEventCmd(spec, base, CZulDateTime::NoDate,
                                   CZulEventRepeatLogEntry::MakeSetBaseEvent(head.destination, spec, base))
        .Send(head.destination);
  }
};

struct LoggedSetPatterns {
  static constexpr RepeatOp kOp = RepeatOp::SetPatterns;
  CZulList<CZulEventRepeatPattern> patterns;
  void Fields(auto& wire) { wire(patterns); }
  void Replay(const RepeatHead& head) const {
    const CZulEventRepeatSpec spec = head.Spec();
    CZulEventRepeatSetPatternsCmd(spec, patterns, CZulDateTime::NoDate,
                                  CZulEventRepeatLogEntry::MakeSetPatterns(head.destination, spec, patterns))
        .Send(head.destination);
  }
};

struct LoggedSetDescription {
  static constexpr RepeatOp kOp = RepeatOp::SetDescription;
  CZulString description;
  void Fields(auto& wire) { wire(description); }
  void Replay(const RepeatHead& head) const {
    const CZulEventRepeatSpec spec = head.Spec();
    CZulEventRepeatSetDescriptionCmd(spec, description, CZulDateTime::NoDate,
                                     CZulEventRepeatLogEntry::MakeSetDescription(head.destination, spec, description))
        .Send(head.destination);
  }
};

struct LoggedSetPeriod {
  static constexpr RepeatOp kOp = RepeatOp::SetPeriod;
  int32_t period = 0;
  void Fields(auto& wire) { wire(period); }
  void Replay(const RepeatHead& head) const {
    const CZulEventRepeatSpec spec = head.Spec();
    CZulEventRepeatSetPeriodCmd(spec, period, CZulDateTime::NoDate,
                                CZulEventRepeatLogEntry::MakeSetPeriod(head.destination, spec, period))
        .Send(head.destination);
  }
};

struct LoggedDelete {
  static constexpr RepeatOp kOp = RepeatOp::Delete;
  void Fields(auto& /*wire*/) {}
  void Replay(const RepeatHead& head) const {
    const CZulEventRepeatSpec spec = head.Spec();
    CZulEventRepeatDeleteCmd(spec, CZulEventRepeatLogEntry::MakeDelete(head.destination, spec)).Send(head.destination);
  }
};

/// The specification in full, with its data, read as a detached copy: ours has had the changes that were logged after
/// it, which reading the log must not undo, and the replayed insert leaves it as it is. Its server stores it under
/// our copy's time stamp, against which each change logged after it is checked as it follows.
struct LoggedInsert {
  static constexpr RepeatOp kOp = RepeatOp::Insert;
  CZulOID spec;
  void Fields(auto& wire) { wire(AsCopy(spec)); }
  void Replay(const RepeatHead& head) const {
    const CZulEventRepeatSpec stored(spec);
    const CZulDateTime stamp = head.Spec().GetLastModified(/*fetch=*/false);
    CZulEventRepeatInsertCmd(
        stored, stamp,
        CZulEventRepeatLogEntry::MakeInsert(head.destination, stored, stamp, CZulEventRepeatLogEntry::Logged))
        .WithoutRecursion()
        .Send(head.destination);
  }
};

struct LoggedSetEndDate {
  static constexpr RepeatOp kOp = RepeatOp::SetEndDate;
  CZulDateTime endDate = CZulDateTime::NoDate;
  void Fields(auto& wire) { wire(endDate); }
  void Replay(const RepeatHead& head) const {
    const CZulIntervalEventRepeatSpec spec(head.Spec());
    CZulIntervalEventRepeatSetEndDateCmd(
        spec, endDate, CZulDateTime::NoDate,
        CZulIntervalEventRepeatLogEntry::MakeSetEndDate(head.destination, spec, endDate))
        .Send(head.destination);
  }
};

struct LoggedSetEventCount {
  static constexpr RepeatOp kOp = RepeatOp::SetEventCount;
  int32_t count = 0;
  void Fields(auto& wire) { wire(count); }
  void Replay(const RepeatHead& head) const {
    const CZulIntervalEventRepeatSpec spec(head.Spec());
    CZulIntervalEventRepeatSetEventCountCmd(
        spec, count, CZulDateTime::NoDate,
        CZulIntervalEventRepeatLogEntry::MakeSetEventCount(head.destination, spec, count))
        .Send(head.destination);
  }
};

struct LoggedSetInterval {
  static constexpr RepeatOp kOp = RepeatOp::SetInterval;
  int32_t interval = 0;
  void Fields(auto& wire) { wire(interval); }
  void Replay(const RepeatHead& head) const {
    const CZulIntervalEventRepeatSpec spec(head.Spec());
    CZulIntervalEventRepeatSetIntervalCmd(
        spec, interval, CZulDateTime::NoDate,
        CZulIntervalEventRepeatLogEntry::MakeSetInterval(head.destination, spec, interval))
        .Send(head.destination);
  }
};

/// The specification in full, with its data, read as a detached copy, as the insert's is. The change is checked
/// against our copy's time stamp, which the entries sent before it have brought in line with its server's.
struct LoggedUpdate {
  static constexpr RepeatOp kOp = RepeatOp::Update;
  CZulOID spec;
  void Fields(auto& wire) { wire(AsCopy(spec)); }
  void Replay(const RepeatHead& head) const {
    const CZulSimpleEventRepeatSpec simple{CZulEventRepeatSpec(spec)};
    simple.SetLastModified(head.Spec().GetLastModified(/*fetch=*/false));
    CZulSimpleEventRepeatUpdateCmd(
        simple, CZulDateTime::NoDate,
        CZulSimpleEventRepeatLogEntry::MakeUpdate(head.destination, simple, CZulDateTime::NoDate, CZulDateTime::NoDate,
                                                  CZulEventRepeatLogEntry::Logged))
        .Send(head.destination);
  }
};

struct LoggedSetOccurrences {
  static constexpr RepeatOp kOp = RepeatOp::SetOccurrences;
  CZulList<int32_t> occurrences;
  void Fields(auto& wire) { wire(occurrences); }
  void Replay(const RepeatHead& head) const {
    const CZulListEventRepeatSpec spec(head.Spec());
    CZulListEventRepeatSetOccurrencesCmd(
        spec, occurrences, CZulDateTime::NoDate,
        CZulListEventRepeatLogEntry::MakeSetOccurrences(head.destination, spec, occurrences))
        .Send(head.destination);
  }
};

// Queued records, which change the row and nothing else. They hold the values as the logged ones do, and the writer
// brings them into the form that the row holds.

/// The row of a whole specification, from a copy of it with its data.
CZulODBCRepeatRecord RowOf(const CZulOID& spec, StoredKey key, const CZulDateTime& timeStamp) {
  return RepeatRowOf(key, *CZulEventRepeatOIDRepReadAccessor(spec, /*fetch=*/false), timeStamp);
}

/// None, for no base event, is stored as zeros.
struct QueuedSetBaseEvent {
  static constexpr RepeatOp kOp = RepeatOp::SetBaseEvent;
  RecordedOID event{};
  Times times;
  void Fields(auto& wire) { wire(event, times); }
  void Write(const RepeatHead& head, CZulODBCConnection& database) const {
    Update<CZulODBCEventRepeatSetBaseEventStatement>(database, head, times, StoredKey{event.lid, event.did});
  }
};

struct QueuedSetPatterns {
  static constexpr RepeatOp kOp = RepeatOp::SetPatterns;
  CZulList<CZulEventRepeatPattern> patterns;
  Times times;
  void Fields(auto& wire) { wire(patterns, times); }
  void Write(const RepeatHead& head, CZulODBCConnection& database) const {
    Update<CZulODBCEventRepeatSetPatternsStatement>(database, head, times, static_cast<uint8_t>(patterns.size()),
                                                    PatternText(EncodePatternText(patterns)));
  }
};

struct QueuedSetDescription {
  static constexpr RepeatOp kOp = RepeatOp::SetDescription;
  CZulString description;
  Times times;
  void Fields(auto& wire) { wire(description, times); }
  void Write(const RepeatHead& head, CZulODBCConnection& database) const {
    Update<CZulODBCEventRepeatSetDescriptionStatement>(database, head, times, RepeatDescription(description));
  }
};

struct QueuedSetPeriod {
  static constexpr RepeatOp kOp = RepeatOp::SetPeriod;
  int32_t period = 0;
  Times times;
  void Fields(auto& wire) { wire(period, times); }
  void Write(const RepeatHead& head, CZulODBCConnection& database) const {
    Update<CZulODBCEventRepeatSetPeriodStatement>(database, head, times, static_cast<uint8_t>(period));
  }
};

/// Deletes what is still there.
struct QueuedDelete {
  static constexpr RepeatOp kOp = RepeatOp::Delete;
  void Fields(auto& /*wire*/) {}
  void Write(const RepeatHead& head, CZulODBCConnection& database) const {
    database.Borrow<CZulODBCEventRepeatDeleteStatement>().Execute(head.Key());
  }
};

struct QueuedDeleteLocal {
  static constexpr RepeatOp kOp = RepeatOp::DeleteLocal;
  void Fields(auto& /*wire*/) {}
  void Write(const RepeatHead& head, CZulODBCConnection& database) const {
    database.Borrow<CZulODBCEventRepeatDeleteStatement>().Execute(head.Key());
  }
};

/// The specification in full, with its data, read as a detached copy, and the time stamp of its row. The row takes the
/// place of one that is there, which is ours written again after a crash or a copy that we refresh.
struct QueuedInsert {
  static constexpr RepeatOp kOp = RepeatOp::Insert;
  CZulOID spec;
  CZulDateTime timeStamp = CZulDateTime::NoDate;
  void Fields(auto& wire) { wire(AsCopy(spec), timeStamp); }
  void Write(const RepeatHead& head, CZulODBCConnection& database) const {
    const CZulODBCRepeatRecord stored = RowOf(spec, head.Key(), timeStamp);
    if (database.Borrow<CZulODBCEventRepeatInsertStatement>().TryInsert(stored)) return;
    database.Borrow<CZulODBCEventRepeatDeleteStatement>().Execute(head.Key());
    database.Borrow<CZulODBCEventRepeatInsertStatement>().Execute(stored);
  }
};

struct QueuedSetEndDate {
  static constexpr RepeatOp kOp = RepeatOp::SetEndDate;
  CZulDateTime endDate = CZulDateTime::NoDate;
  Times times;
  void Fields(auto& wire) { wire(endDate, times); }
  void Write(const RepeatHead& head, CZulODBCConnection& database) const {
    Update<CZulODBCIntervalEventRepeatSetEndDateStatement>(database, head, times, endDate);
  }
};

struct QueuedSetEventCount {
  static constexpr RepeatOp kOp = RepeatOp::SetEventCount;
  int32_t count = 0;
  Times times;
  void Fields(auto& wire) { wire(count, times); }
  void Write(const RepeatHead& head, CZulODBCConnection& database) const {
    Update<CZulODBCIntervalEventRepeatSetEventCountStatement>(database, head, times, count);
  }
};

struct QueuedSetInterval {
  static constexpr RepeatOp kOp = RepeatOp::SetInterval;
  int32_t interval = 0;
  Times times;
  void Fields(auto& wire) { wire(interval, times); }
  void Write(const RepeatHead& head, CZulODBCConnection& database) const {
    Update<CZulODBCIntervalEventRepeatSetIntervalStatement>(database, head, times, interval);
  }
};

/// The specification in full, as the insert's; its row carries the new time stamp, and replaces only the version that
/// the change was made on.
struct QueuedUpdate {
  static constexpr RepeatOp kOp = RepeatOp::Update;
  CZulOID spec;
  Times times;
  void Fields(auto& wire) { wire(AsCopy(spec), times); }
  void Write(const RepeatHead& head, CZulODBCConnection& database) const {
    const size_t changed = database.Borrow<CZulODBCSimpleEventRepeatUpdateStatement>()
                               .Execute(RowOf(spec, head.Key(), times.timeStamp), head.Key(), times.lastModified)
                               .RowCount();
    if (changed == 0) throw CZulException(Error::Conflict);
  }
};

struct QueuedSetOccurrences {
  static constexpr RepeatOp kOp = RepeatOp::SetOccurrences;
  CZulList<int32_t> occurrences;
  Times times;
  void Fields(auto& wire) { wire(occurrences, times); }
  void Write(const RepeatHead& head, CZulODBCConnection& database) const {
    Update<CZulODBCListEventRepeatSetOccurrencesStatement>(database, head, times,
                                                           OccurrenceText(EncodeOccurrenceListText(occurrences)));
  }
};

/// The records of every kind, and those of each kind of its own.
template <template <class, class, class...> class Kind, class Derived, class... Own>
using WithBase = Kind<Derived, RepeatHead, LoggedSetBaseEvent, LoggedSetPatterns, LoggedSetDescription, LoggedSetPeriod,
                      LoggedDelete, LoggedInsert, QueuedSetBaseEvent, QueuedSetPatterns, QueuedSetDescription,
                      QueuedSetPeriod, QueuedDelete, QueuedDeleteLocal, QueuedInsert, Own...>;

}  // namespace

class CZulEventRepeatLogEntryRep final : public WithBase<CZulLogEntryRepT, CZulEventRepeatLogEntryRep> {
 public:
  static constexpr const char* kClassName = "CZulEventRepeatLogEntryRep";
  ~CZulEventRepeatLogEntryRep() override;
};

class CZulIntervalEventRepeatLogEntryRep final
    : public WithBase<CZulLogEntryRepT, CZulIntervalEventRepeatLogEntryRep, LoggedSetEndDate, LoggedSetEventCount,
                      LoggedSetInterval, QueuedSetEndDate, QueuedSetEventCount, QueuedSetInterval> {
 public:
  static constexpr const char* kClassName = "CZulIntervalEventRepeatLogEntryRep";
  ~CZulIntervalEventRepeatLogEntryRep() override;
};

class CZulSimpleEventRepeatLogEntryRep final
    : public WithBase<CZulLogEntryRepT, CZulSimpleEventRepeatLogEntryRep, LoggedSetEndDate, LoggedSetEventCount,
                      LoggedSetInterval, LoggedUpdate, QueuedSetEndDate, QueuedSetEventCount, QueuedSetInterval,
                      QueuedUpdate> {
 public:
  static constexpr const char* kClassName = "CZulSimpleEventRepeatLogEntryRep";
  ~CZulSimpleEventRepeatLogEntryRep() override;
};

class CZulListEventRepeatLogEntryRep final
    : public WithBase<CZulLogEntryRepT, CZulListEventRepeatLogEntryRep, LoggedSetOccurrences, QueuedSetOccurrences> {
 public:
  static constexpr const char* kClassName = "CZulListEventRepeatLogEntryRep";
  ~CZulListEventRepeatLogEntryRep() override;
};

CZulEventRepeatLogEntryRep::~CZulEventRepeatLogEntryRep() = default;
CZulIntervalEventRepeatLogEntryRep::~CZulIntervalEventRepeatLogEntryRep() = default;
CZulSimpleEventRepeatLogEntryRep::~CZulSimpleEventRepeatLogEntryRep() = default;
CZulListEventRepeatLogEntryRep::~CZulListEventRepeatLogEntryRep() = default;

namespace {

/// A `destination` of 0 is the specification's server.
RepeatHead HeadFor(LID destination, LID lid, DID did) {
  RepeatHead head;
  static_cast<LogHead&>(head) = LogHead::For(destination != 0 ? destination : lid, lid);
  head.lid = lid;
  head.did = did;
  return head;
}

RepeatHead HeadFor(LID destination, const CZulOID& spec) {
  return HeadFor(destination, spec.GetLocationID(), spec.GetDataID());
}

template <class Rep>
bool Holds(const CZulRep& rep) {
  return dynamic_cast<const Rep*>(&rep) != nullptr;
}

}  // namespace

// The base kind.

CZulEventRepeatLogEntry::CZulEventRepeatLogEntry(const CZulLogEntry& entry) : CZulLogEntry(entry) {}

bool CZulEventRepeatLogEntry::CanHold(const CZulRep& rep) const {
  return Holds<CZulEventRepeatLogEntryRep>(rep) || Holds<CZulIntervalEventRepeatLogEntryRep>(rep) ||
         Holds<CZulSimpleEventRepeatLogEntryRep>(rep) || Holds<CZulListEventRepeatLogEntryRep>(rep);
}

using BaseRep = CZulEventRepeatLogEntryRep;

CZulEventRepeatLogEntry CZulEventRepeatLogEntry::MakeSetBaseEvent(LID destination, const CZulEventRepeatSpec& spec,
                                                                  const CZulOID& event) {
  return CZulEventRepeatLogEntry(
      BaseRep::Logged(HeadFor(destination, spec), LoggedSetBaseEvent{RecordedOID::Of(event)}));
}

CZulEventRepeatLogEntry CZulEventRepeatLogEntry::MakeSetBaseEventRequest(LID destination, LID lid, DID did,
                                                                         const CZulOID& event,
                                                                         const CZulDateTime& lastModified,
                                                                         const CZulDateTime& timeStamp) {
  return CZulEventRepeatLogEntry(BaseRep::Queued(
      HeadFor(destination, lid, did), QueuedSetBaseEvent{RecordedOID::Of(event), {lastModified, timeStamp}}));
}

CZulEventRepeatLogEntry CZulEventRepeatLogEntry::MakeSetPatterns(LID destination, const CZulEventRepeatSpec& spec,
                                                                 const CZulList<CZulEventRepeatPattern>& patterns) {
  return CZulEventRepeatLogEntry(BaseRep::Logged(HeadFor(destination, spec), LoggedSetPatterns{patterns}));
}

CZulEventRepeatLogEntry CZulEventRepeatLogEntry::MakeSetPatternsRequest(
    LID destination, LID lid, DID did, const CZulList<CZulEventRepeatPattern>& patterns,
    const CZulDateTime& lastModified, const CZulDateTime& timeStamp) {
  return CZulEventRepeatLogEntry(
      BaseRep::Queued(HeadFor(destination, lid, did), QueuedSetPatterns{patterns, {lastModified, timeStamp}}));
}

CZulEventRepeatLogEntry CZulEventRepeatLogEntry::MakeSetDescription(LID destination, const CZulEventRepeatSpec& spec,
                                                                    const CZulString& description) {
  return CZulEventRepeatLogEntry(BaseRep::Logged(HeadFor(destination, spec), LoggedSetDescription{description}));
}

CZulEventRepeatLogEntry CZulEventRepeatLogEntry::MakeSetDescriptionRequest(LID destination, LID lid, DID did,
                                                                           const CZulString& description,
                                                                           const CZulDateTime& lastModified,
                                                                           const CZulDateTime& timeStamp) {
  return CZulEventRepeatLogEntry(
      BaseRep::Queued(HeadFor(destination, lid, did), QueuedSetDescription{description, {lastModified, timeStamp}}));
}

CZulEventRepeatLogEntry CZulEventRepeatLogEntry::MakeSetPeriod(LID destination, const CZulEventRepeatSpec& spec,
                                                               int32_t period) {
  return CZulEventRepeatLogEntry(BaseRep::Logged(HeadFor(destination, spec), LoggedSetPeriod{period}));
}

CZulEventRepeatLogEntry CZulEventRepeatLogEntry::MakeSetPeriodRequest(LID destination, LID lid, DID did, int32_t period,
                                                                      const CZulDateTime& lastModified,
                                                                      const CZulDateTime& timeStamp) {
  return CZulEventRepeatLogEntry(
      BaseRep::Queued(HeadFor(destination, lid, did), QueuedSetPeriod{period, {lastModified, timeStamp}}));
}

CZulEventRepeatLogEntry CZulEventRepeatLogEntry::MakeDelete(LID destination, const CZulEventRepeatSpec& spec) {
  return CZulEventRepeatLogEntry(BaseRep::Logged(HeadFor(destination, spec), LoggedDelete{}));
}

CZulEventRepeatLogEntry CZulEventRepeatLogEntry::MakeDeleteRequest(LID destination, LID lid, DID did) {
  return CZulEventRepeatLogEntry(BaseRep::Queued(HeadFor(destination, lid, did), QueuedDelete{}));
}

CZulEventRepeatLogEntry CZulEventRepeatLogEntry::MakeDeleteLocalRequest(LID destination, LID lid, DID did) {
  return CZulEventRepeatLogEntry(BaseRep::Queued(HeadFor(destination, lid, did), QueuedDeleteLocal{}));
}

CZulEventRepeatLogEntry CZulEventRepeatLogEntry::MakeInsert(LID destination, const CZulEventRepeatSpec& spec,
                                                            const CZulDateTime& timeStamp, int32_t form) {
  const RepeatHead head = HeadFor(destination, spec);
  if (form == Logged) return CZulEventRepeatLogEntry(BaseRep::Logged(head, LoggedInsert{spec}));
  return CZulEventRepeatLogEntry(BaseRep::Queued(head, QueuedInsert{spec, timeStamp}));
}

// The interval kind.

using IntervalRep = CZulIntervalEventRepeatLogEntryRep;

CZulIntervalEventRepeatLogEntry::CZulIntervalEventRepeatLogEntry(const CZulLogEntry& entry)
    : CZulEventRepeatLogEntry(entry) {}

bool CZulIntervalEventRepeatLogEntry::CanHold(const CZulRep& rep) const {
  return Holds<CZulIntervalEventRepeatLogEntryRep>(rep) || Holds<CZulSimpleEventRepeatLogEntryRep>(rep);
}

CZulIntervalEventRepeatLogEntry CZulIntervalEventRepeatLogEntry::MakeSetEndDate(LID destination,
                                                                                const CZulIntervalEventRepeatSpec& spec,
                                                                                const CZulDateTime& endDate) {
  return CZulIntervalEventRepeatLogEntry(IntervalRep::Logged(HeadFor(destination, spec), LoggedSetEndDate{endDate}));
}

CZulIntervalEventRepeatLogEntry CZulIntervalEventRepeatLogEntry::MakeSetEndDateRequest(LID destination, LID lid,
                                                                                       DID did,
                                                                                       const CZulDateTime& endDate,
                                                                                       const CZulDateTime& lastModified,
                                                                                       const CZulDateTime& timeStamp) {
  return CZulIntervalEventRepeatLogEntry(
      IntervalRep::Queued(HeadFor(destination, lid, did), QueuedSetEndDate{endDate, {lastModified, timeStamp}}));
}

CZulIntervalEventRepeatLogEntry CZulIntervalEventRepeatLogEntry::MakeSetEventCount(
    LID destination, const CZulIntervalEventRepeatSpec& spec, int32_t count) {
  return CZulIntervalEventRepeatLogEntry(IntervalRep::Logged(HeadFor(destination, spec), LoggedSetEventCount{count}));
}

CZulIntervalEventRepeatLogEntry CZulIntervalEventRepeatLogEntry::MakeSetEventCountRequest(
    LID destination, LID lid, DID did, int32_t count, const CZulDateTime& lastModified, const CZulDateTime& timeStamp) {
  return CZulIntervalEventRepeatLogEntry(
      IntervalRep::Queued(HeadFor(destination, lid, did), QueuedSetEventCount{count, {lastModified, timeStamp}}));
}

CZulIntervalEventRepeatLogEntry CZulIntervalEventRepeatLogEntry::MakeSetInterval(
    LID destination, const CZulIntervalEventRepeatSpec& spec, int32_t interval) {
  return CZulIntervalEventRepeatLogEntry(IntervalRep::Logged(HeadFor(destination, spec), LoggedSetInterval{interval}));
}

CZulIntervalEventRepeatLogEntry CZulIntervalEventRepeatLogEntry::MakeSetIntervalRequest(
    LID destination, LID lid, DID did, int32_t interval, const CZulDateTime& lastModified,
    const CZulDateTime& timeStamp) {
  return CZulIntervalEventRepeatLogEntry(
      IntervalRep::Queued(HeadFor(destination, lid, did), QueuedSetInterval{interval, {lastModified, timeStamp}}));
}

// The simple kind.

CZulSimpleEventRepeatLogEntry::CZulSimpleEventRepeatLogEntry(const CZulLogEntry& entry)
    : CZulIntervalEventRepeatLogEntry(entry) {}

bool CZulSimpleEventRepeatLogEntry::CanHold(const CZulRep& rep) const {
  return Holds<CZulSimpleEventRepeatLogEntryRep>(rep);
}

CZulSimpleEventRepeatLogEntry CZulSimpleEventRepeatLogEntry::MakeUpdate(LID destination,
                                                                        const CZulSimpleEventRepeatSpec& spec,
                                                                        const CZulDateTime& lastModified,
                                                                        const CZulDateTime& timeStamp, int32_t form) {
  using Rep = CZulSimpleEventRepeatLogEntryRep;
  const RepeatHead head = HeadFor(destination, spec);
  if (form == Logged) return CZulSimpleEventRepeatLogEntry(Rep::Logged(head, LoggedUpdate{spec}));
  return CZulSimpleEventRepeatLogEntry(Rep::Queued(head, QueuedUpdate{spec, {lastModified, timeStamp}}));
}

// The list kind.

using ListRep = CZulListEventRepeatLogEntryRep;

CZulListEventRepeatLogEntry::CZulListEventRepeatLogEntry(const CZulLogEntry& entry) : CZulEventRepeatLogEntry(entry) {}

bool CZulListEventRepeatLogEntry::CanHold(const CZulRep& rep) const {
  return Holds<CZulListEventRepeatLogEntryRep>(rep);
}

CZulListEventRepeatLogEntry CZulListEventRepeatLogEntry::MakeSetOccurrences(LID destination,
                                                                            const CZulListEventRepeatSpec& spec,
                                                                            const CZulList<int32_t>& occurrences) {
  return CZulListEventRepeatLogEntry(ListRep::Logged(HeadFor(destination, spec), LoggedSetOccurrences{occurrences}));
}

CZulListEventRepeatLogEntry CZulListEventRepeatLogEntry::MakeSetOccurrencesRequest(LID destination, LID lid, DID did,
                                                                                   const CZulList<int32_t>& occurrences,
                                                                                   const CZulDateTime& lastModified,
                                                                                   const CZulDateTime& timeStamp) {
  return CZulListEventRepeatLogEntry(
      ListRep::Queued(HeadFor(destination, lid, did), QueuedSetOccurrences{occurrences, {lastModified, timeStamp}}));
}
