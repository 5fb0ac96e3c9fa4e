#pragma once

#include <cstdint>

#include <zul/foundation/CZulList.h>
#include <zul/foundation/CZulString.h>
#include <zul/values/CZulDateTime.h>
#include <zul/values/CZulOID.h>

#include "calendar/RepeatLogEntries.h"
#include "commands/CZulCmdRepT.h"
#include "servers/LogHead.h"
#include "values/CZulOIDRep.h"

class CZulEventRepeatPattern;
class CZulEventRepeatSpec;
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

/// A change of one value, `Value` as it travels.
template <class Derived, class Value>
class CZulEventRepeatSetCmdRepT : public CZulCmdRepT<Derived, CZulEventRepeatChangeCmdRep> {
 public:
  CZulEventRepeatSetCmdRepT() = default;
  CZulEventRepeatSetCmdRepT(const CZulOID& spec, const Value& value, const CZulDateTime& timeStamp,
                            const CZulLogEntry& entry)
      : CZulCmdRepT<Derived, CZulEventRepeatChangeCmdRep>(spec, timeStamp, entry), m_Value(value) {}
  CZulEventRepeatSetCmdRepT(zul::LID lid, zul::DID did, const Value& value, const CZulDateTime& lastModified,
                            const CZulDateTime& timeStamp)
      : CZulCmdRepT<Derived, CZulEventRepeatChangeCmdRep>(lid, did, lastModified, timeStamp), m_Value(value) {}

  const Value& GetValue() const { return m_Value; }

  void Request(auto& wire) { wire(this->m_LID, this->m_DID, m_Value, this->m_LastModified, this->m_Timestamp); }

 protected:
  void Refresh(const CZulDateTime& lastModified) const final;

  Value m_Value{};
};

class CZulEventRepeatSetBaseEventCmdRep final
    : public CZulEventRepeatSetCmdRepT<CZulEventRepeatSetBaseEventCmdRep, zul::RecordedOID> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::RepeatChangeTraits("CZulEventRepeatSetBaseEventCmdRep");

  CZulEventRepeatSetBaseEventCmdRep() = default;
  CZulEventRepeatSetBaseEventCmdRep(const CZulEventRepeatSpec& spec, const CZulOID& event,
                                    const CZulDateTime& timeStamp, const CZulLogEntry& entry);
  CZulEventRepeatSetBaseEventCmdRep(zul::LID lid, zul::DID did, const zul::RecordedOID& event,
                                    const CZulDateTime& lastModified, const CZulDateTime& timeStamp);

 private:
  CZulOID Event() const;
  CZulEventRepeatLogEntry Queued(zul::LID destination) const override;
  void Apply(CZulEventRepeatSpecRep& data) const override;
};
using CZulEventRepeatSetBaseEventCmd = CZulCmdT<CZulEventRepeatSetBaseEventCmdRep>;

/// At most three patterns, each of at most 31 values, fit the row.
class CZulEventRepeatSetPatternsCmdRep final
    : public CZulEventRepeatSetCmdRepT<CZulEventRepeatSetPatternsCmdRep, CZulList<CZulEventRepeatPattern>> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::RepeatChangeTraits("CZulEventRepeatSetPatternsCmdRep");

  CZulEventRepeatSetPatternsCmdRep();
  CZulEventRepeatSetPatternsCmdRep(const CZulEventRepeatSpec& spec, const CZulList<CZulEventRepeatPattern>& patterns,
                                   const CZulDateTime& timeStamp, const CZulLogEntry& entry);
  CZulEventRepeatSetPatternsCmdRep(zul::LID lid, zul::DID did, const CZulList<CZulEventRepeatPattern>& patterns,
                                   const CZulDateTime& lastModified, const CZulDateTime& timeStamp);
  ~CZulEventRepeatSetPatternsCmdRep() override;

 private:
  CZulEventRepeatLogEntry Queued(zul::LID destination) const override;
  void Check(CZulEventRepeatSpecRep& data) const override;
  void Apply(CZulEventRepeatSpecRep& data) const override;
};
using CZulEventRepeatSetPatternsCmd = CZulCmdT<CZulEventRepeatSetPatternsCmdRep>;

/// The row keeps the first 254 characters.
class CZulEventRepeatSetDescriptionCmdRep final
    : public CZulEventRepeatSetCmdRepT<CZulEventRepeatSetDescriptionCmdRep, CZulString> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::RepeatChangeTraits("CZulEventRepeatSetDescriptionCmdRep");

  CZulEventRepeatSetDescriptionCmdRep() = default;
  CZulEventRepeatSetDescriptionCmdRep(const CZulEventRepeatSpec& spec, const CZulString& description,
                                      const CZulDateTime& timeStamp, const CZulLogEntry& entry);
  CZulEventRepeatSetDescriptionCmdRep(zul::LID lid, zul::DID did, const CZulString& description,
                                      const CZulDateTime& lastModified, const CZulDateTime& timeStamp);

 private:
  CZulEventRepeatLogEntry Queued(zul::LID destination) const override;
  void Apply(CZulEventRepeatSpecRep& data) const override;
};
using CZulEventRepeatSetDescriptionCmd = CZulCmdT<CZulEventRepeatSetDescriptionCmdRep>;

class CZulEventRepeatSetPeriodCmdRep final : public CZulEventRepeatSetCmdRepT<CZulEventRepeatSetPeriodCmdRep, int32_t> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::RepeatChangeTraits("CZulEventRepeatSetPeriodCmdRep");

  CZulEventRepeatSetPeriodCmdRep() = default;
  CZulEventRepeatSetPeriodCmdRep(const CZulEventRepeatSpec& spec, int32_t period, const CZulDateTime& timeStamp,
                                 const CZulLogEntry& entry);
  CZulEventRepeatSetPeriodCmdRep(zul::LID lid, zul::DID did, int32_t period, const CZulDateTime& lastModified,
                                 const CZulDateTime& timeStamp);

 private:
  CZulEventRepeatLogEntry Queued(zul::LID destination) const override;
  void Apply(CZulEventRepeatSpecRep& data) const override;
};
using CZulEventRepeatSetPeriodCmd = CZulCmdT<CZulEventRepeatSetPeriodCmdRep>;

/// Ends an interval or simple series at a date in place of a count: the count becomes 0, in the row and in memory.
class CZulIntervalEventRepeatSetEndDateCmdRep final
    : public CZulEventRepeatSetCmdRepT<CZulIntervalEventRepeatSetEndDateCmdRep, CZulDateTime> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::RepeatChangeTraits("CZulIntervalEventRepeatSetEndDateCmdRep");

  CZulIntervalEventRepeatSetEndDateCmdRep() = default;
  CZulIntervalEventRepeatSetEndDateCmdRep(const CZulIntervalEventRepeatSpec& spec, const CZulDateTime& endDate,
                                          const CZulDateTime& timeStamp, const CZulLogEntry& entry);
  CZulIntervalEventRepeatSetEndDateCmdRep(zul::LID lid, zul::DID did, const CZulDateTime& endDate,
                                          const CZulDateTime& lastModified, const CZulDateTime& timeStamp);

 private:
  CZulEventRepeatLogEntry Queued(zul::LID destination) const override;
  void Check(CZulEventRepeatSpecRep& data) const override;
  void Apply(CZulEventRepeatSpecRep& data) const override;
};
using CZulIntervalEventRepeatSetEndDateCmd = CZulCmdT<CZulIntervalEventRepeatSetEndDateCmdRep>;

/// Ends an interval or simple series after a count in place of a date: the end date becomes NoDate.
class CZulIntervalEventRepeatSetEventCountCmdRep final
    : public CZulEventRepeatSetCmdRepT<CZulIntervalEventRepeatSetEventCountCmdRep, int32_t> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::RepeatChangeTraits("CZulIntervalEventRepeatSetEventCountCmdRep");

  CZulIntervalEventRepeatSetEventCountCmdRep() = default;
  CZulIntervalEventRepeatSetEventCountCmdRep(const CZulIntervalEventRepeatSpec& spec, int32_t count,
                                             const CZulDateTime& timeStamp, const CZulLogEntry& entry);
  CZulIntervalEventRepeatSetEventCountCmdRep(zul::LID lid, zul::DID did, int32_t count,
                                             const CZulDateTime& lastModified, const CZulDateTime& timeStamp);

 private:
  CZulEventRepeatLogEntry Queued(zul::LID destination) const override;
  void Check(CZulEventRepeatSpecRep& data) const override;
  void Apply(CZulEventRepeatSpecRep& data) const override;
};
using CZulIntervalEventRepeatSetEventCountCmd = CZulCmdT<CZulIntervalEventRepeatSetEventCountCmdRep>;

class CZulIntervalEventRepeatSetIntervalCmdRep final
    : public CZulEventRepeatSetCmdRepT<CZulIntervalEventRepeatSetIntervalCmdRep, int32_t> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::RepeatChangeTraits("CZulIntervalEventRepeatSetIntervalCmdRep");

  CZulIntervalEventRepeatSetIntervalCmdRep() = default;
  CZulIntervalEventRepeatSetIntervalCmdRep(const CZulIntervalEventRepeatSpec& spec, int32_t interval,
                                           const CZulDateTime& timeStamp, const CZulLogEntry& entry);
  CZulIntervalEventRepeatSetIntervalCmdRep(zul::LID lid, zul::DID did, int32_t interval,
                                           const CZulDateTime& lastModified, const CZulDateTime& timeStamp);

 private:
  CZulEventRepeatLogEntry Queued(zul::LID destination) const override;
  void Check(CZulEventRepeatSpecRep& data) const override;
  void Apply(CZulEventRepeatSpecRep& data) const override;
};
using CZulIntervalEventRepeatSetIntervalCmd = CZulCmdT<CZulIntervalEventRepeatSetIntervalCmdRep>;

/// At most 128 occurrences fit the row.
class CZulListEventRepeatSetOccurrencesCmdRep final
    : public CZulEventRepeatSetCmdRepT<CZulListEventRepeatSetOccurrencesCmdRep, CZulList<int32_t>> {
 public:
  static constexpr zul::CommandTraits kTraits = zul::RepeatChangeTraits("CZulListEventRepeatSetOccurrencesCmdRep");

  CZulListEventRepeatSetOccurrencesCmdRep() = default;
  CZulListEventRepeatSetOccurrencesCmdRep(const CZulListEventRepeatSpec& spec, const CZulList<int32_t>& occurrences,
                                          const CZulDateTime& timeStamp, const CZulLogEntry& entry);
  CZulListEventRepeatSetOccurrencesCmdRep(zul::LID lid, zul::DID did, const CZulList<int32_t>& occurrences,
                                          const CZulDateTime& lastModified, const CZulDateTime& timeStamp);

 private:
  CZulEventRepeatLogEntry Queued(zul::LID destination) const override;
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
