#pragma once

#include <cstdint>

#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulEventList.h>
#include <zul/values/CZulOID.h>
#include <zul/values/CZulOIDListT.h>

class CZulDateTime;
class CZulEventRepeatOIDRep;
class CZulEventRepeatPattern;
class CZulEventRepeatSpecRep;
class CZulServer;
class CZulString;

/// How an event repeats: from which base event, in steps of which period, narrowed by which patterns, and which stored
/// events make up the series. Copies refer to the same specification, in every process; it lives on the server of its
/// base event, and its data is loaded from there on first use.
///
/// A stored specification changes only through its server: each setter sends a command (logged for replay while the
/// server is out of reach), and the server brings the shared copy up to date before the call returns. One that is not
/// stored yet (a default-constructed one of a kind) takes changes here alone, until SetBaseEvent stores it.
///
/// Values that the stored row cannot hold are refused with WrongDataType before anything is sent: pattern values
/// outside -47 to 79, more than 31 values in one pattern, more than three patterns. An operation of one kind (interval,
/// list) on a specification of another raises WrongDataType as well.
class CZulEventRepeatSpec : public CZulOID {
 public:
  /// The kind, fixed when the specification is made. Stored.
  enum TYPE : int32_t {
    NoType = 0,
    Interval = 1,
    Simple = 2,
    List = 3,
  };
  /// The unit of a step. Stored.
  enum PERIOD : int32_t {
    NoPeriod = 0,
    Day = 1,
    Week = 2,
    Month = 3,
    Year = 4,
  };

  /// An event whose `_Repeat` is this does not repeat.
  static const CZulEventRepeatSpec NonRepeating;

  constexpr CZulEventRepeatSpec() = default;
  explicit CZulEventRepeatSpec(const CZulOID& oid);
  /// The specification (lid, did), whether or not it exists.
  CZulEventRepeatSpec(zul::LID lid, zul::DID did);
  /// A new specification of no kind with `base` as its base event, stored on the base event's server.
  explicit CZulEventRepeatSpec(const CZulEvent& base);
  CZulEventRepeatSpec(const CZulEventRepeatSpec& other) = default;
  CZulEventRepeatSpec(CZulEventRepeatSpec&& other) noexcept = default;
  CZulEventRepeatSpec& operator=(const CZulEventRepeatSpec& other) = default;
  ~CZulEventRepeatSpec() override;

  bool operator==(const CZulEventRepeatSpec& other) const { return CZulOID::operator==(other); }
  bool operator!=(const CZulEventRepeatSpec& other) const { return !(*this == other); }

  TYPE GetRepeatType() const;
  PERIOD GetPeriod() const;
  CZulString GetDescription() const;
  CZulList<CZulEventRepeatPattern> GetPatternConstraints() const;
  /// NoObject when it has none.
  CZulEvent GetBaseEvent() const;

  // The events of the series, as its server keeps them. They are placed by their starts, read as the system user so
  // that an event the caller may not read still has its place; an event without a time has none: it is neither
  // before nor after a date, and neither first nor last while another event has a time. While another server's
  // series cannot be reached, its events are those that our copies of its events name, which may be some of them only.

  CZulEventList GetEvents() const;
  int GetEventCount() const;
  /// Those that start strictly after, or strictly before, `date`, in list order.
  CZulEventList GetEventsAfter(const CZulDateTime& date) const;
  CZulEventList GetEventsBefore(const CZulDateTime& date) const;
  /// The earliest event, the first of equal ones; the base event when the series has none.
  CZulEvent GetFirstEvent() const;
  /// The latest event, the first of equal ones; the base event when the series has none.
  CZulEvent GetLastEvent() const;
  /// The start of the first, or of the last, event; NoDate when that is NoObject or has no time.
  CZulDateTime GetStartDate() const;
  CZulDateTime GetEndDate() const;

  /// The start dates of the occurrences after `from`, which the series does not hold yet. `existing` is the number of
  /// events there already are; 0 stands for the series' own count. Not sorted: patterns give them in their own order.
  CZulList<CZulDateTime> GenerateEventDates(const CZulEvent& from, int existing) const;

  /// Asks the server `lid` whether it holds the specification.
  static bool Verify(zul::LID lid, zul::DID did);
  /// The specification if it is stored; otherwise InvalidObject with `mustExist`, else NonRepeating.
  static CZulEventRepeatSpec FindEventRepeatSpec(zul::LID lid, zul::DID did, bool mustExist);

  // Membership changes only the events' `_Repeat` keyword; the list above follows once the server has stored that.

  void AddEvent(const CZulEvent& event) const;
  void AddEvents(const CZulEventList& events) const;
  void RemoveEvent(const CZulEvent& event) const;
  void RemoveEvents(const CZulEventList& events) const;
  /// Takes the keyword from the events that are not in `events`, and gives it to those of `events` that lack it.
  void SetEvents(const CZulEventList& events) const;

  /// On a specification that is not stored yet, this stores it, on the server of `base`.
  void SetBaseEvent(const CZulEvent& base) const;
  /// Replaces the pattern of the same scope. A day-of-week pattern and a day-of-month pattern exclude each other, so a
  /// specification holds at most one of each scope and never both of those two.
  void AddPatternConstraint(const CZulEventRepeatPattern& pattern) const;
  /// The row keeps the first 254 characters.
  void SetDescription(const CZulString& description) const;
  void SetPeriod(PERIOD period) const;

  /// A new specification on `server` with the same kind, period, patterns, description and the data of its kind, but
  /// with no base event and no events. It takes a user logged in there (InvalidUser).
  CZulEventRepeatSpec CopyToServer(const CZulServer& server) const;

  /// For the library.
  CZulEventRepeatOIDRep& GetEventRepeatOIDRep() const;

 protected:
  explicit CZulEventRepeatSpec(CZulEventRepeatOIDRep* rep);
  /// A new specification over `data`, which it takes; stored on the server of its base event if it has one. Null leaves
  /// the handle without data.
  explicit CZulEventRepeatSpec(CZulEventRepeatSpecRep* data);

  /// With `send` false the change is made in the shared copy alone, as the presets do before they send it whole.
  void AddPatternConstraint(const CZulEventRepeatPattern& pattern, bool send) const;
  void SetDescription(const CZulString& description, bool send) const;
  void SetPeriod(PERIOD period, bool send) const;

  /// Creates the events for the dates after the last event, in a worker thread of its own with `async`.
  void GenerateEvents(bool async) const;

  bool CanName(Scope scope) const override;

 private:
  /// SetRepeat generates the events of a new series.
  friend class CZulEvent;
};

extern template class CZulList<CZulEventRepeatSpec>;
extern template class CZulOIDListT<CZulEventRepeatSpec>;
extern template class CZulOIDReferenceT<CZulEventRepeatSpec>;
