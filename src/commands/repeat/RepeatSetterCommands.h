#pragma once

#include <cstdint>

#include <zul/calendar/CZulEventRepeatSpec.h>
#include <zul/foundation/CZulList.h>
#include <zul/foundation/CZulString.h>
#include <zul/values/CZulDateTime.h>
#include <zul/values/CZulOID.h>

#include "calendar/RepeatLogEntries.h"
#include "commands/CZulCmdRepT.h"
#include "servers/LogHead.h"
#include "values/CZulOIDRep.h"

class CZulEventRepeatPattern;
class CZulEventRepeatSpecRep;
class CZulIntervalEventRepeatSpec;
class CZulListEventRepeatSpec;
class CZulSimpleEventRepeatSpec;

// The changes of a stored repeat specification. Each carries the time stamp of the version that its sender changed,
// and is refused with Conflict when the specification has moved on since: where it ends, by the copy in memory; in the
// database, by the row. The reply brings the new time stamp; NoDate for it stands for the executing server's clock.
// Where the change ends it is queued, and the copy in memory follows at once; on the first server of a change that
// another server made, the local copy follows with the same change, based on its own time stamp.

/// What the nine changes share: the specification, the two times and the record of the operation that sent it.
class CZulEventRepeatChangeCmdRep : public CZulCmdRep {
 public:
  CZulEventRepeatChangeCmdRep() = default;
  /// Based on the specification's time stamp as it is now.
  CZulEventRepeatChangeCmdRep(const CZulOID& spec, const CZulDateTime& timeStamp, const CZulLogEntry& entry);
  /// For a replayed change, or the local copy's: nothing is logged.
  CZulEventRepeatChangeCmdRep(zul::LID lid, zul::DID did, const CZulDateTime& lastModified,
                              const CZulDateTime& timeStamp);

  zul::OIDKey Key() const { return {m_LID, m_DID}; }
  /// The time stamp of the version that the change is based on.
  const CZulDateTime& LastModified() const { return m_LastModified; }
  const CZulDateTime& Timestamp() const { return m_Timestamp; }

  void Reply(auto& wire) { wire(m_Timestamp); }

  bool BeforeExecute(bool firstHop, bool direct) override;
  bool QueueRequest() final;
  /// Writes what the queue would write.
  void Execute(CZulODBCConnection& database) final;
  bool AfterExecute(bool done, bool firstHop, bool direct) final;
  CZulLogEntry MakeLogEntry() const final;

 protected:
  CZulOID Spec() const;
  /// The queued record of the change, for `destination`.
  virtual CZulEventRepeatLogEntry Queued(zul::LID destination) const = 0;
  /// Raises WrongDataType for data of another kind, or a value that the row cannot hold.
  virtual void Check(CZulEventRepeatSpecRep& data) const;
  /// Makes the change in the copy in memory, which is write-locked.
  virtual void Apply(CZulEventRepeatSpecRep& data) const = 0;
  /// Sends the same change to the local server, based on `lastModified`.
  virtual void Refresh(const CZulDateTime& lastModified) const = 0;

  zul::LID m_LID = 0;
  zul::DID m_DID = 0;
  CZulDateTime m_LastModified = CZulDateTime::NoDate;
  CZulDateTime m_Timestamp = CZulDateTime::NoDate;
  CZulLogEntry m_Entry;

 private:
  CZulOID m_Held;
};

namespace zul {

/// The traits of a change of a specification.
constexpr CommandTraits RepeatChangeTraits(const char* name) {
  return {.name = name, .login = true, .logged = true, .fromPeers = true, .rebuiltLogged = false};
}

}  // namespace zul

/// A change of one value, `Value` as it travels and as its records hold it, of a specification that `Spec` handles.
/// `Derived` adds its traits, the check and the change of the copy in memory, and WriteRow, the change of the row only
/// while it has the time stamp that the sender saw (else Conflict, and nothing changes); this makes its records, which
/// `Kind` reads, and the same change again for the local copy.
template <class Derived, zul::RepeatOp kOperation, class Value, class Kind, class Spec>
class CZulEventRepeatSetCmdRepT : public CZulCmdRepT<Derived, CZulEventRepeatChangeCmdRep> {
 public:
  static constexpr zul::RepeatOp kOp = kOperation;
  using RecordValue = Value;
  using SpecHandle = Spec;

  CZulEventRepeatSetCmdRepT() = default;
  CZulEventRepeatSetCmdRepT(const Spec& spec, const Value& value, const CZulDateTime& timeStamp,
                            const CZulLogEntry& entry)
      : CZulCmdRepT<Derived, CZulEventRepeatChangeCmdRep>(spec, timeStamp, entry), m_Value(value) {}
  CZulEventRepeatSetCmdRepT(zul::LID lid, zul::DID did, const Value& value, const CZulDateTime& lastModified,
                            const CZulDateTime& timeStamp)
      : CZulCmdRepT<Derived, CZulEventRepeatChangeCmdRep>(lid, did, lastModified, timeStamp), m_Value(value) {}

  /// The record of the operation that sends the change of `spec` to `destination`; replaying it sends it again.
  static CZulLogEntry Logged(zul::LID destination, const Spec& spec, const Value& value) {
    return Kind::Logged(zul::RepeatHead::For(destination, spec.GetLocationID(), spec.GetDataID()),
                        zul::LoggedRepeatSet<Derived>{value});
  }

  /// Sends the change of `spec` to `destination`, with the record that replaying sends it again from.
  static void Send(zul::LID destination, const Spec& spec, const Value& value) {
    CZulCmdT<Derived>(spec, value, CZulDateTime::NoDate, Logged(destination, spec, value)).Send(destination);
  }

  const Value& GetValue() const { return m_Value; }

  void Request(auto& wire) { wire(this->m_LID, this->m_DID, m_Value, this->m_LastModified, this->m_Timestamp); }

  CZulEventRepeatLogEntry Queued(zul::LID destination) const final {
    const Value& value = static_cast<const Derived&>(*this).QueuedValue();
    return CZulEventRepeatLogEntry(
        Kind::Queued(zul::RepeatHead::For(destination, this->m_LID, this->m_DID),
                     zul::QueuedRepeatSet<Derived>{value, {this->m_LastModified, this->m_Timestamp}}));
  }
  /// What the queued record holds.
  const Value& QueuedValue() const { return m_Value; }

 protected:
  void Refresh(const CZulDateTime& lastModified) const final {
    CZulCmdT<Derived>(this->m_LID, this->m_DID, m_Value, lastModified, this->m_Timestamp).SendLocal();
  }

  Value m_Value{};
};

class CZulEventRepeatSetBaseEventCmdRep final
    : public CZulEventRepeatSetCmdRepT<CZulEventRepeatSetBaseEventCmdRep, zul::RepeatOp::SetBaseEvent, zul::RecordedOID,
                                       CZulEventRepeatLogEntryRep, CZulEventRepeatSpec> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::RepeatChangeTraits("CZulEventRepeatSetBaseEventCmdRep");

  CZulEventRepeatSetBaseEventCmdRep() = default;
  using CZulEventRepeatSetCmdRepT::CZulEventRepeatSetCmdRepT;
  CZulEventRepeatSetBaseEventCmdRep(const CZulEventRepeatSpec& spec, const CZulOID& event,
                                    const CZulDateTime& timeStamp, const CZulLogEntry& entry);

  static void WriteRow(CZulODBCConnection& database, const zul::RepeatHead& head, const zul::RepeatTimes& times,
                       const zul::RecordedOID& value);
  /// The base event as it is found here.
  zul::RecordedOID QueuedValue() const;

 private:
  CZulOID Event() const;
  void Apply(CZulEventRepeatSpecRep& data) const override;
};
using CZulEventRepeatSetBaseEventCmd = CZulCmdT<CZulEventRepeatSetBaseEventCmdRep>;

/// At most three patterns, each of at most 31 values, fit the row.
class CZulEventRepeatSetPatternsCmdRep final
    : public CZulEventRepeatSetCmdRepT<CZulEventRepeatSetPatternsCmdRep, zul::RepeatOp::SetPatterns,
                                       CZulList<CZulEventRepeatPattern>, CZulEventRepeatLogEntryRep,
                                       CZulEventRepeatSpec> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::RepeatChangeTraits("CZulEventRepeatSetPatternsCmdRep");

  CZulEventRepeatSetPatternsCmdRep();
  using CZulEventRepeatSetCmdRepT::CZulEventRepeatSetCmdRepT;
  ~CZulEventRepeatSetPatternsCmdRep() override;

  static void WriteRow(CZulODBCConnection& database, const zul::RepeatHead& head, const zul::RepeatTimes& times,
                       const CZulList<CZulEventRepeatPattern>& value);

 private:
  void Check(CZulEventRepeatSpecRep& data) const override;
  void Apply(CZulEventRepeatSpecRep& data) const override;
};
using CZulEventRepeatSetPatternsCmd = CZulCmdT<CZulEventRepeatSetPatternsCmdRep>;

/// The row keeps the first 254 characters.
class CZulEventRepeatSetDescriptionCmdRep final
    : public CZulEventRepeatSetCmdRepT<CZulEventRepeatSetDescriptionCmdRep, zul::RepeatOp::SetDescription, CZulString,
                                       CZulEventRepeatLogEntryRep, CZulEventRepeatSpec> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::RepeatChangeTraits("CZulEventRepeatSetDescriptionCmdRep");

  CZulEventRepeatSetDescriptionCmdRep() = default;
  using CZulEventRepeatSetCmdRepT::CZulEventRepeatSetCmdRepT;

  static void WriteRow(CZulODBCConnection& database, const zul::RepeatHead& head, const zul::RepeatTimes& times,
                       const CZulString& value);

 private:
  void Apply(CZulEventRepeatSpecRep& data) const override;
};
using CZulEventRepeatSetDescriptionCmd = CZulCmdT<CZulEventRepeatSetDescriptionCmdRep>;

class CZulEventRepeatSetPeriodCmdRep final
    : public CZulEventRepeatSetCmdRepT<CZulEventRepeatSetPeriodCmdRep, zul::RepeatOp::SetPeriod, int32_t,
                                       CZulEventRepeatLogEntryRep, CZulEventRepeatSpec> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::RepeatChangeTraits("CZulEventRepeatSetPeriodCmdRep");

  CZulEventRepeatSetPeriodCmdRep() = default;
  using CZulEventRepeatSetCmdRepT::CZulEventRepeatSetCmdRepT;

  static void WriteRow(CZulODBCConnection& database, const zul::RepeatHead& head, const zul::RepeatTimes& times,
                       const int32_t& value);

 private:
  void Apply(CZulEventRepeatSpecRep& data) const override;
};
using CZulEventRepeatSetPeriodCmd = CZulCmdT<CZulEventRepeatSetPeriodCmdRep>;

/// Ends an interval or simple series at a date in place of a count: the count becomes 0, in the row and in memory.
class CZulIntervalEventRepeatSetEndDateCmdRep final
    : public CZulEventRepeatSetCmdRepT<CZulIntervalEventRepeatSetEndDateCmdRep, zul::RepeatOp::SetEndDate, CZulDateTime,
                                       CZulIntervalEventRepeatLogEntryRep, CZulIntervalEventRepeatSpec> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::RepeatChangeTraits("CZulIntervalEventRepeatSetEndDateCmdRep");

  CZulIntervalEventRepeatSetEndDateCmdRep() = default;
  using CZulEventRepeatSetCmdRepT::CZulEventRepeatSetCmdRepT;

  static void WriteRow(CZulODBCConnection& database, const zul::RepeatHead& head, const zul::RepeatTimes& times,
                       const CZulDateTime& value);

 private:
  void Check(CZulEventRepeatSpecRep& data) const override;
  void Apply(CZulEventRepeatSpecRep& data) const override;
};
using CZulIntervalEventRepeatSetEndDateCmd = CZulCmdT<CZulIntervalEventRepeatSetEndDateCmdRep>;

/// Ends an interval or simple series after a count in place of a date: the end date becomes NoDate.
class CZulIntervalEventRepeatSetEventCountCmdRep final
    : public CZulEventRepeatSetCmdRepT<CZulIntervalEventRepeatSetEventCountCmdRep, zul::RepeatOp::SetEventCount,
                                       int32_t, CZulIntervalEventRepeatLogEntryRep, CZulIntervalEventRepeatSpec> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::RepeatChangeTraits("CZulIntervalEventRepeatSetEventCountCmdRep");

  CZulIntervalEventRepeatSetEventCountCmdRep() = default;
  using CZulEventRepeatSetCmdRepT::CZulEventRepeatSetCmdRepT;

  static void WriteRow(CZulODBCConnection& database, const zul::RepeatHead& head, const zul::RepeatTimes& times,
                       const int32_t& value);

 private:
  void Check(CZulEventRepeatSpecRep& data) const override;
  void Apply(CZulEventRepeatSpecRep& data) const override;
};
using CZulIntervalEventRepeatSetEventCountCmd = CZulCmdT<CZulIntervalEventRepeatSetEventCountCmdRep>;

class CZulIntervalEventRepeatSetIntervalCmdRep final
    : public CZulEventRepeatSetCmdRepT<CZulIntervalEventRepeatSetIntervalCmdRep, zul::RepeatOp::SetInterval, int32_t,
                                       CZulIntervalEventRepeatLogEntryRep, CZulIntervalEventRepeatSpec> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::RepeatChangeTraits("CZulIntervalEventRepeatSetIntervalCmdRep");

  CZulIntervalEventRepeatSetIntervalCmdRep() = default;
  using CZulEventRepeatSetCmdRepT::CZulEventRepeatSetCmdRepT;

  static void WriteRow(CZulODBCConnection& database, const zul::RepeatHead& head, const zul::RepeatTimes& times,
                       const int32_t& value);

 private:
  void Check(CZulEventRepeatSpecRep& data) const override;
  void Apply(CZulEventRepeatSpecRep& data) const override;
};
using CZulIntervalEventRepeatSetIntervalCmd = CZulCmdT<CZulIntervalEventRepeatSetIntervalCmdRep>;

/// At most 128 occurrences fit the row.
class CZulListEventRepeatSetOccurrencesCmdRep final
    : public CZulEventRepeatSetCmdRepT<CZulListEventRepeatSetOccurrencesCmdRep, zul::RepeatOp::SetOccurrences,
                                       CZulList<int32_t>, CZulListEventRepeatLogEntryRep, CZulListEventRepeatSpec> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::RepeatChangeTraits("CZulListEventRepeatSetOccurrencesCmdRep");

  CZulListEventRepeatSetOccurrencesCmdRep() = default;
  using CZulEventRepeatSetCmdRepT::CZulEventRepeatSetCmdRepT;

  static void WriteRow(CZulODBCConnection& database, const zul::RepeatHead& head, const zul::RepeatTimes& times,
                       const CZulList<int32_t>& value);

 private:
  void Check(CZulEventRepeatSpecRep& data) const override;
  void Apply(CZulEventRepeatSpecRep& data) const override;
};
using CZulListEventRepeatSetOccurrencesCmd = CZulCmdT<CZulListEventRepeatSetOccurrencesCmdRep>;

/// Rewrites the whole row of a simple specification from the data that travels with it, as a preset leaves it. The
/// events of the series stay those that its server knows, whatever the sender's copy lists.
class CZulSimpleEventRepeatUpdateCmdRep final
    : public CZulCmdRepT<CZulSimpleEventRepeatUpdateCmdRep, CZulEventRepeatChangeCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::RepeatChangeTraits("CZulSimpleEventRepeatUpdateCmdRep");

  CZulSimpleEventRepeatUpdateCmdRep() = default;
  CZulSimpleEventRepeatUpdateCmdRep(const CZulSimpleEventRepeatSpec& spec, const CZulDateTime& timeStamp,
                                    const CZulLogEntry& entry);
  CZulSimpleEventRepeatUpdateCmdRep(const CZulSimpleEventRepeatSpec& spec, const CZulDateTime& lastModified,
                                    const CZulDateTime& timeStamp);

  void Request(auto& wire) { wire(m_Spec, m_LastModified, m_Timestamp); }

  bool BeforeExecute(bool firstHop, bool direct) override;

  /// The records of the preset for `destination`, which carry the specification whole; only the queued one has the
  /// times.
  static CZulLogEntry Logged(zul::LID destination, const CZulSimpleEventRepeatSpec& spec);
  static CZulLogEntry Queued(zul::LID destination, const CZulSimpleEventRepeatSpec& spec,
                             const CZulDateTime& lastModified, const CZulDateTime& timeStamp);

 private:
  CZulEventRepeatLogEntry Queued(zul::LID destination) const override;
  void KeepOnlyStorableData() const;
  void Check(CZulEventRepeatSpecRep& data) const override;
  void Apply(CZulEventRepeatSpecRep& data) const override;
  void Refresh(const CZulDateTime& lastModified) const override;

  CZulOID m_Spec;
  /// The data held here before the sender's took its place.
  CZulRepHandle m_Before;
};
using CZulSimpleEventRepeatUpdateCmd = CZulCmdT<CZulSimpleEventRepeatUpdateCmdRep>;

namespace zul {

template <class Command>
struct LoggedRepeatSet {
  static constexpr RepeatOp kOp = Command::kOp;
  typename Command::RecordValue value{};

  void Fields(auto& wire) { wire(value); }
  void Replay(const RepeatHead& head) const {
    Command::Send(head.destination, typename Command::SpecHandle(head.Spec()), value);
  }
};

/// The same value and the two time stamps; the writer brings the value into the form that the row holds.
template <class Command>
struct QueuedRepeatSet {
  static constexpr RepeatOp kOp = Command::kOp;
  typename Command::RecordValue value{};
  RepeatTimes times;

  void Fields(auto& wire) { wire(value, times); }
  void Write(const RepeatHead& head, CZulODBCConnection& database) const {
    Command::WriteRow(database, head, times, value);
  }
};

}  // namespace zul
