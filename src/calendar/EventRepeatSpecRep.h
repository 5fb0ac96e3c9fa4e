#pragma once

#include <cstdint>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulEventList.h>
#include <zul/calendar/CZulEventRepeatSpec.h>
#include <zul/calendar/CZulIntervalEventRepeatSpec.h>
#include <zul/calendar/CZulListEventRepeatSpec.h>
#include <zul/calendar/CZulSimpleEventRepeatSpec.h>
#include <zul/foundation/CZulList.h>
#include <zul/foundation/CZulMutex.h>
#include <zul/foundation/CZulString.h>
#include <zul/values/CZulDateTime.h>

#include "foundation/CZulRepT.h"
#include "values/CZulOIDRepT.h"
#include "values/OIDAccessor.h"

/// The events of a series. It travels as a count and the events' identifiers, and reading it replaces the list.
struct CZulEventReferenceList {
  CZulEventList m_List;

  void Fields(auto& wire) {
    if constexpr (std::remove_reference_t<decltype(wire)>::kReading) {
      Read(wire.stream);
    } else {
      Write(wire.stream);
    }
  }
  void Write(CZulStream& stream) const;
  void Read(CZulStream& stream);
};

/// What a repeat specification caches in the shared heap. This class itself holds the data of a specification of no
/// kind, and is what a stream makes before it reads the kind; the kinds derive from it and add their fields after
/// these.
///
/// The events change with the commands that give an event its `_Repeat`, under the write lock of `m_Mutex`; readers
/// hold its read lock. Everything else changes under the write lock of the identifier's mutex.
class CZulEventRepeatSpecRep : public CZulRepT<CZulEventRepeatSpecRep, CZulDataRep> {
 public:
  static constexpr const char* kClassName = "CZulEventRepeatSpecRep";

  CZulEventRepeatSpecRep();
  explicit CZulEventRepeatSpecRep(CZulEventRepeatSpec::TYPE kind);
  CZulEventRepeatSpecRep(CZulEventRepeatSpec::TYPE kind, const CZulEvent& base);
  /// With a mutex of its own.
  CZulEventRepeatSpecRep(const CZulEventRepeatSpecRep& other);
  ~CZulEventRepeatSpecRep() override;

  void Fields(auto& wire) { wire(m_Period, m_Kind, m_Description, m_Patterns, m_BaseEvent, m_Events); }
  /// The kind that arrives is that of the class, whatever the stream says, so that no reader takes the data for
  /// another kind's.
  void ReceiveFrom(CZulStream& stream) override;
  int get_size() const override;

  /// The kind that this class of data holds.
  virtual CZulEventRepeatSpec::TYPE ClassKind() const { return CZulEventRepeatSpec::NoType; }

  /// The start dates after `from` that the series does not hold yet; see CZulEventRepeatSpec::GenerateEventDates. A
  /// specification of no kind has none.
  virtual CZulList<CZulDateTime> GenerateOccurrences(const CZulEvent& from, int existing) const;

  CZulEventRepeatSpec::TYPE m_Kind = CZulEventRepeatSpec::NoType;
  CZulEventRepeatSpec::PERIOD m_Period = CZulEventRepeatSpec::NoPeriod;
  /// Empty for none.
  CZulOIDReferenceT<CZulEvent> m_BaseEvent;
  CZulEventReferenceList m_Events;
  CZulList<CZulEventRepeatPattern> m_Patterns;
  CZulString m_Description;
  CZulMutex m_Mutex;
  /// Whether the events are those that our copies of another server's events name, which may be some of them only:
  /// read from our database, or left after a copy has gone. The server's own list takes their place when they are
  /// next read while it can be reached. Never on the wire; under `m_Mutex`, as the events.
  bool m_EventsOfCopies = false;
};

/// The data of an interval specification, and the base of a simple one's. A count above 0 governs; the end date is
/// then NoDate.
class CZulIntervalEventRepeatSpecRep : public CZulRepT<CZulIntervalEventRepeatSpecRep, CZulEventRepeatSpecRep> {
 public:
  static constexpr const char* kClassName = "CZulIntervalEventRepeatSpecRep";

  CZulIntervalEventRepeatSpecRep();
  CZulIntervalEventRepeatSpecRep(const CZulEvent& base, const CZulDateTime& endDate);
  CZulIntervalEventRepeatSpecRep(const CZulEvent& base, int32_t count);
  CZulIntervalEventRepeatSpecRep(const CZulIntervalEventRepeatSpecRep& other);
  ~CZulIntervalEventRepeatSpecRep() override;

  void Fields(auto& wire) { wire(m_Interval, m_EndDate, m_EventCount); }
  CZulEventRepeatSpec::TYPE ClassKind() const override { return CZulEventRepeatSpec::Interval; }

  /// Steps by the period times the interval until the end date or the count.
  CZulList<CZulDateTime> GenerateOccurrences(const CZulEvent& from, int existing) const override;

  int32_t m_Interval = 0;
  CZulDateTime m_EndDate = CZulDateTime::NoDate;
  int32_t m_EventCount = 0;

 protected:
  /// For a kind that derives from this one.
  explicit CZulIntervalEventRepeatSpecRep(CZulEventRepeatSpec::TYPE kind);
  CZulIntervalEventRepeatSpecRep(CZulEventRepeatSpec::TYPE kind, const CZulEvent& base);
};

class CZulSimpleEventRepeatSpecRep final
    : public CZulRepT<CZulSimpleEventRepeatSpecRep, CZulIntervalEventRepeatSpecRep> {
 public:
  static constexpr const char* kClassName = "CZulSimpleEventRepeatSpecRep";

  CZulSimpleEventRepeatSpecRep();
  CZulSimpleEventRepeatSpecRep(const CZulEvent& base, const CZulDateTime& endDate);
  CZulSimpleEventRepeatSpecRep(const CZulEvent& base, int32_t count);
  CZulSimpleEventRepeatSpecRep(const CZulSimpleEventRepeatSpecRep& other);
  ~CZulSimpleEventRepeatSpecRep() override;

  void Fields(auto& wire) { wire(m_SimpleType); }
  CZulEventRepeatSpec::TYPE ClassKind() const override { return CZulEventRepeatSpec::Simple; }

  CZulSimpleEventRepeatSpec::TYPE m_SimpleType = CZulSimpleEventRepeatSpec::NoSimpleType;
};

class CZulListEventRepeatSpecRep final : public CZulRepT<CZulListEventRepeatSpecRep, CZulEventRepeatSpecRep> {
 public:
  static constexpr const char* kClassName = "CZulListEventRepeatSpecRep";

  CZulListEventRepeatSpecRep();
  explicit CZulListEventRepeatSpecRep(const CZulEvent& base);
  CZulListEventRepeatSpecRep(const CZulListEventRepeatSpecRep& other);
  ~CZulListEventRepeatSpecRep() override;

  void Fields(auto& wire) { wire(m_Occurrences); }
  CZulEventRepeatSpec::TYPE ClassKind() const override { return CZulEventRepeatSpec::List; }

  /// One step of the period, times each number of the list, narrowed by the patterns.
  CZulList<CZulDateTime> GenerateOccurrences(const CZulEvent& from, int existing) const override;

  /// Numbers of periods after the base event's start, in the order given.
  CZulList<int32_t> m_Occurrences;
};

/// The shared identifier of a repeat specification. Its data is fetched from the specification's server on first use.
class CZulEventRepeatOIDRep final : public CZulOIDRepT<CZulEventRepeatOIDRep, CZulEventRepeatSpecRep> {
 public:
  static constexpr const char* kClassName = "CZulEventRepeatOIDRep";

  using CZulOIDRepT::CZulOIDRepT;
  CZulEventRepeatOIDRep();
  /// A new specification on the same server, with a copy of the data.
  CZulEventRepeatOIDRep(const CZulEventRepeatOIDRep& other);
  ~CZulEventRepeatOIDRep() override;

  /// With `fetch`, a stored specification whose time is not known asks its server, if that is known here.
  CZulDateTime GetLastModified(bool fetch) override;
  /// InvalidObject unless the specification is stored.
  void Delete() override;
  /// InvalidObject unless the specification is deleted; stores it again.
  void Undelete() override;
  void Dump(CZulDump& dump) const override;

 protected:
  void Fetch() override;
};

namespace zul {

/// Reaches the data of one kind of specification: a specification of another kind raises WrongDataType, where the
/// plain accessor's InvalidObject would only say that the data is missing.
template <class DataRep, Locking kLocking>
class RepeatAccessor : public OIDAccessor<CZulEventRepeatSpecRep, kLocking> {
 public:
  using OIDAccessor<CZulEventRepeatSpecRep, kLocking>::OIDAccessor;
  using Access = AccessUnder<DataRep, kLocking>;

  Access* operator->() const { return &**this; }
  Access& operator*() const;
};

[[noreturn]] void ThrowWrongKind();

/// The start of the event's time, read as the system user; NoDate for NoObject or an event without a time.
CZulDateTime StartOfEvent(const CZulEvent& event);

template <class DataRep, Locking kLocking>
auto RepeatAccessor<DataRep, kLocking>::operator*() const -> Access& {
  auto& data = OIDAccessor<CZulEventRepeatSpecRep, kLocking>::operator*();
  auto* kind = dynamic_cast<Access*>(&data);
  if (!kind) ThrowWrongKind();
  return *kind;
}

}  // namespace zul

using CZulEventRepeatOIDRepAccessor = zul::PlainAccessor<CZulEventRepeatSpecRep>;
using CZulEventRepeatOIDRepReadAccessor = zul::ReadAccessor<CZulEventRepeatSpecRep>;
using CZulEventRepeatOIDRepWriteAccessor = zul::WriteAccessor<CZulEventRepeatSpecRep>;
using CZulIntervalEventRepeatOIDRepAccessor = zul::RepeatAccessor<CZulIntervalEventRepeatSpecRep, zul::Locking::None>;
using CZulIntervalEventRepeatOIDRepReadAccessor =
    zul::RepeatAccessor<CZulIntervalEventRepeatSpecRep, zul::Locking::Read>;
using CZulIntervalEventRepeatOIDRepWriteAccessor =
    zul::RepeatAccessor<CZulIntervalEventRepeatSpecRep, zul::Locking::Write>;
using CZulSimpleEventRepeatOIDRepAccessor = zul::RepeatAccessor<CZulSimpleEventRepeatSpecRep, zul::Locking::None>;
using CZulSimpleEventRepeatOIDRepReadAccessor = zul::RepeatAccessor<CZulSimpleEventRepeatSpecRep, zul::Locking::Read>;
using CZulSimpleEventRepeatOIDRepWriteAccessor = zul::RepeatAccessor<CZulSimpleEventRepeatSpecRep, zul::Locking::Write>;
using CZulListEventRepeatOIDRepAccessor = zul::RepeatAccessor<CZulListEventRepeatSpecRep, zul::Locking::None>;
using CZulListEventRepeatOIDRepReadAccessor = zul::RepeatAccessor<CZulListEventRepeatSpecRep, zul::Locking::Read>;
using CZulListEventRepeatOIDRepWriteAccessor = zul::RepeatAccessor<CZulListEventRepeatSpecRep, zul::Locking::Write>;
