#pragma once

#include <cstdint>

#include <zul/foundation/CZulList.h>
#include <zul/foundation/CZulString.h>
#include <zul/values/CZulDateTime.h>
#include <zul/values/CZulOID.h>
#include <zul/values/Scope.h>

#include "database/Records.h"
#include "servers/CZulLogEntry.h"
#include "servers/CZulLogEntryRepT.h"
#include "servers/LogHead.h"
#include "values/OIDWire.h"

// The records of changes to repeat specifications. A *logged* record (form 0) is written by the operation that sends
// the change, from the live specification, and replaying it sends the change again to `destination`; a *queued* one
// (form 1) is written from the command's values where the change ends, and writing it changes the row. A queued one
// holds the same value and then the time stamp that its sender saw and the new one; its update matches no row when
// the row has moved on: then it is refused with Conflict. docs/formats.md has their bytes.
//
// Each class takes the operations of its bases too; an operation number means what its class says, so 8 is an end
// date in an interval record and an occurrence list in a list record.

class CZulEventRepeatPattern;
class CZulEventRepeatSpec;
class CZulIntervalEventRepeatSpec;
class CZulListEventRepeatSpec;
class CZulODBCConnection;
class CZulSimpleEventRepeatSpec;
class CZulEventRepeatSetBaseEventCmdRep;
class CZulEventRepeatSetPatternsCmdRep;
class CZulEventRepeatSetDescriptionCmdRep;
class CZulEventRepeatSetPeriodCmdRep;
class CZulIntervalEventRepeatSetEndDateCmdRep;
class CZulIntervalEventRepeatSetEventCountCmdRep;
class CZulIntervalEventRepeatSetIntervalCmdRep;
class CZulListEventRepeatSetOccurrencesCmdRep;

namespace zul {

enum class RepeatOp : int32_t {
  SetBaseEvent = 0,
  SetPatterns = 1,
  SetDescription = 2,
  SetPeriod = 3,
  Delete = 4,
  DeleteLocal = 5,
  Insert = 7,
  SetEndDate = 8,
  SetEventCount = 9,
  SetInterval = 10,
  Update = 11,
  SetOccurrences = 8,
};

struct RepeatHead : LogHead {
  RepeatOp op{};
  int32_t form = 0;
  int32_t reserved = 0;
  LID lid = 0;
  DID did = 0;

  void Fields(auto& wire) { wire(op, form, reserved, lid, did); }

  /// A `destination` of 0 is the specification's server.
  static RepeatHead For(LID destination, LID lid, DID did);
  StoredKey Key() const { return {lid, did}; }
  CZulEventRepeatSpec Spec() const;
};

/// The time stamp that the sender saw, and the new one.
struct RepeatTimes {
  CZulDateTime lastModified = CZulDateTime::NoDate;
  CZulDateTime timeStamp = CZulDateTime::NoDate;

  void Fields(auto& wire) { wire(lastModified, timeStamp); }
};

/// The records of a change of one value, which the command `Command` makes, and which name it: the logged one sends
/// the change again, the queued one writes its row (commands/repeat/RepeatSetterCommands.h).
template <class Command>
struct LoggedRepeatSet;
template <class Command>
struct QueuedRepeatSet;

// The records of the changes of whole specifications. A logged one sends the change again to `head.destination` as the
// operation did, with a record of its own; a queued one changes the row and nothing else.

struct LoggedRepeatDelete {
  static constexpr RepeatOp kOp = RepeatOp::Delete;
  void Fields(auto& /*wire*/) {}
  void Replay(const RepeatHead& head) const;
};

/// The specification in full, with its data, read as a detached copy: ours has had the changes that were logged after
/// it, which reading the log must not undo, and the replayed insert leaves it as it is. Its server stores it under
/// our copy's time stamp, against which each change logged after it is checked as it follows.
struct LoggedRepeatInsert {
  static constexpr RepeatOp kOp = RepeatOp::Insert;
  CZulOID spec;
  void Fields(auto& wire) { wire(AsCopy(spec)); }
  void Replay(const RepeatHead& head) const;
};

/// The specification in full, with its data, read as a detached copy, as the insert's is. The change is checked
/// against our copy's time stamp, which the entries sent before it have brought in line with its server's.
struct LoggedRepeatUpdate {
  static constexpr RepeatOp kOp = RepeatOp::Update;
  CZulOID spec;
  void Fields(auto& wire) { wire(AsCopy(spec)); }
  void Replay(const RepeatHead& head) const;
};

/// Deletes what is still there.
struct QueuedRepeatDelete {
  static constexpr RepeatOp kOp = RepeatOp::Delete;
  void Fields(auto& /*wire*/) {}
  void Write(const RepeatHead& head, CZulODBCConnection& database) const;
};

struct QueuedRepeatDeleteLocal {
  static constexpr RepeatOp kOp = RepeatOp::DeleteLocal;
  void Fields(auto& /*wire*/) {}
  void Write(const RepeatHead& head, CZulODBCConnection& database) const;
};

/// The specification in full, with its data, read as a detached copy, and the time stamp of its row. The row takes the
/// place of one that is there, which is ours written again after a crash or a copy that we refresh.
struct QueuedRepeatInsert {
  static constexpr RepeatOp kOp = RepeatOp::Insert;
  CZulOID spec;
  CZulDateTime timeStamp = CZulDateTime::NoDate;
  void Fields(auto& wire) { wire(AsCopy(spec), timeStamp); }
  void Write(const RepeatHead& head, CZulODBCConnection& database) const;
};

/// The specification in full, as the insert's; its row carries the new time stamp, and replaces only the version that
/// the change was made on.
struct QueuedRepeatUpdate {
  static constexpr RepeatOp kOp = RepeatOp::Update;
  CZulOID spec;
  RepeatTimes times;
  void Fields(auto& wire) { wire(AsCopy(spec), times); }
  void Write(const RepeatHead& head, CZulODBCConnection& database) const;
};

/// The records of every kind, and those of each kind of its own.
template <template <class, class, class...> class Kind, class Derived, class... Own>
using WithRepeatBase =
    Kind<Derived, RepeatHead, LoggedRepeatSet<CZulEventRepeatSetBaseEventCmdRep>,
         LoggedRepeatSet<CZulEventRepeatSetPatternsCmdRep>, LoggedRepeatSet<CZulEventRepeatSetDescriptionCmdRep>,
         LoggedRepeatSet<CZulEventRepeatSetPeriodCmdRep>, LoggedRepeatDelete, LoggedRepeatInsert,
         QueuedRepeatSet<CZulEventRepeatSetBaseEventCmdRep>, QueuedRepeatSet<CZulEventRepeatSetPatternsCmdRep>,
         QueuedRepeatSet<CZulEventRepeatSetDescriptionCmdRep>, QueuedRepeatSet<CZulEventRepeatSetPeriodCmdRep>,
         QueuedRepeatDelete, QueuedRepeatDeleteLocal, QueuedRepeatInsert, Own...>;

}  // namespace zul

class CZulEventRepeatLogEntryRep final : public zul::WithRepeatBase<CZulLogEntryRepT, CZulEventRepeatLogEntryRep> {
 public:
  static constexpr const char* kClassName = "CZulEventRepeatLogEntryRep";
  ~CZulEventRepeatLogEntryRep() override;
};

class CZulIntervalEventRepeatLogEntryRep final
    : public zul::WithRepeatBase<CZulLogEntryRepT, CZulIntervalEventRepeatLogEntryRep,
                                 zul::LoggedRepeatSet<CZulIntervalEventRepeatSetEndDateCmdRep>,
                                 zul::LoggedRepeatSet<CZulIntervalEventRepeatSetEventCountCmdRep>,
                                 zul::LoggedRepeatSet<CZulIntervalEventRepeatSetIntervalCmdRep>,
                                 zul::QueuedRepeatSet<CZulIntervalEventRepeatSetEndDateCmdRep>,
                                 zul::QueuedRepeatSet<CZulIntervalEventRepeatSetEventCountCmdRep>,
                                 zul::QueuedRepeatSet<CZulIntervalEventRepeatSetIntervalCmdRep>> {
 public:
  static constexpr const char* kClassName = "CZulIntervalEventRepeatLogEntryRep";
  ~CZulIntervalEventRepeatLogEntryRep() override;
};

class CZulSimpleEventRepeatLogEntryRep final
    : public zul::WithRepeatBase<CZulLogEntryRepT, CZulSimpleEventRepeatLogEntryRep,
                                 zul::LoggedRepeatSet<CZulIntervalEventRepeatSetEndDateCmdRep>,
                                 zul::LoggedRepeatSet<CZulIntervalEventRepeatSetEventCountCmdRep>,
                                 zul::LoggedRepeatSet<CZulIntervalEventRepeatSetIntervalCmdRep>,
                                 zul::LoggedRepeatUpdate, zul::QueuedRepeatSet<CZulIntervalEventRepeatSetEndDateCmdRep>,
                                 zul::QueuedRepeatSet<CZulIntervalEventRepeatSetEventCountCmdRep>,
                                 zul::QueuedRepeatSet<CZulIntervalEventRepeatSetIntervalCmdRep>,
                                 zul::QueuedRepeatUpdate> {
 public:
  static constexpr const char* kClassName = "CZulSimpleEventRepeatLogEntryRep";
  ~CZulSimpleEventRepeatLogEntryRep() override;
};

class CZulListEventRepeatLogEntryRep final
    : public zul::WithRepeatBase<CZulLogEntryRepT, CZulListEventRepeatLogEntryRep,
                                 zul::LoggedRepeatSet<CZulListEventRepeatSetOccurrencesCmdRep>,
                                 zul::QueuedRepeatSet<CZulListEventRepeatSetOccurrencesCmdRep>> {
 public:
  static constexpr const char* kClassName = "CZulListEventRepeatLogEntryRep";
  ~CZulListEventRepeatLogEntryRep() override;
};

/// The changes that every kind of specification has. Their commands make them (commands/repeat/RepeatCommands.h).
class CZulEventRepeatLogEntry : public CZulLogEntry {
 public:
  CZulEventRepeatLogEntry() = default;
  explicit CZulEventRepeatLogEntry(const CZulLogEntry& entry);

 protected:
  bool CanHold(const CZulRep& rep) const override;
};

/// The changes of how an interval or simple specification ends and steps.
class CZulIntervalEventRepeatLogEntry : public CZulEventRepeatLogEntry {
 public:
  CZulIntervalEventRepeatLogEntry() = default;
  explicit CZulIntervalEventRepeatLogEntry(const CZulLogEntry& entry);

 protected:
  bool CanHold(const CZulRep& rep) const override;
};

/// A preset applied to a simple specification, which rewrites its whole row.
class CZulSimpleEventRepeatLogEntry : public CZulIntervalEventRepeatLogEntry {
 public:
  CZulSimpleEventRepeatLogEntry() = default;
  explicit CZulSimpleEventRepeatLogEntry(const CZulLogEntry& entry);

 protected:
  bool CanHold(const CZulRep& rep) const override;
};

/// The occurrences of a list specification.
class CZulListEventRepeatLogEntry : public CZulEventRepeatLogEntry {
 public:
  CZulListEventRepeatLogEntry() = default;
  explicit CZulListEventRepeatLogEntry(const CZulLogEntry& entry);

 protected:
  bool CanHold(const CZulRep& rep) const override;
};
