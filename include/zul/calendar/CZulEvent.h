#pragma once

#include <cstdint>

#include <zul/calendar/CZulInvitation.h>
#include <zul/calendar/CZulYesNo.h>
#include <zul/objects/CZulBlockable.h>
#include <zul/objects/CZulObject.h>
#include <zul/objects/CZulObjectListT.h>
#include <zul/objects/CZulTempObjectTemplate.h>

class CZulDateTime;
class CZulDateTimeRange;
class CZulDateTimeSpan;
class CZulDump;
class CZulEventOIDRep;
class CZulEventRepeatSpec;
class CZulMemoryBlob;
class CZulString;

/// A calendar entry. Copies refer to the same event, in every process; each setter is stored before it returns (on a
/// temporary event, kept in it alone). Every field is a value of the event: the reminder's three on the local server,
/// which only this machine sees, the rest on the event's server.
///
/// Invitees are blockables, required or optional, each with its answer. Booking blocks or frees their time as the
/// system user, and leaves an invitation for each invitee's user; adding and removing invitees takes the caller's
/// rights on the event. A blockable that blocks the event's time without being invited is one of its uninvited
/// blockables.
///
/// Deleting an event is refused, before anything changes, when it is temporary (InvalidObject) or the user may not
/// delete it (NoDeleteAccess); otherwise its invitees are cancelled and its uninvited blockables freed first, as the
/// system user, so that the right to delete it is enough. An event of a series leaves it first: its invitees are then
/// taken off without an invitation while the series goes on, a series left with one event ends and that event stays
/// single, and the invitees of a series' last event are cancelled with it.
class CZulEvent : public CZulObject {
 public:
  enum EventType : int32_t {
    Appointment = 0,
    Banner = 1,
    Call = 2,
    Holiday = 3,
    Meeting = 4,
    Note = 5,
    SpecialEvent = 6,
    ToDo = 7,
    StickyNote = 8,
  };

  constexpr CZulEvent() = default;
  /// Creates an event of `type` on `server`, stored before it returns. It takes the right to create objects
  /// (NoCreateAccess); NoACL stands for the effective user's default list.
  CZulEvent(EventType type, const CZulServer& server, const CZulACL& acl);
  /// With `saveAsNew` a new event with a copy of the contents; `copyTimeBlocking` then has the new event block the
  /// time of those that block the time of `source`, and without it the copy has no uninvited blockables. Otherwise the
  /// same event.
  CZulEvent(const CZulEvent& source, bool saveAsNew, bool copyTimeBlocking);
  explicit CZulEvent(const CZulObject& object) : CZulObject(object) {}
  explicit CZulEvent(const CZulOID& oid) : CZulObject(oid) {}
  CZulEvent(const CZulEvent& other) = default;
  CZulEvent(CZulEvent&& other) noexcept = default;
  /// Stores the contents of a temporary into a stored event, or the other way round. A stored event that moves so
  /// takes its uninvited blockables along, as SetDateTime does.
  CZulEvent& operator=(const CZulEvent& other);
  ~CZulEvent() override;

  // Fields. A field without a value reads as NoRange, NoDate, NoSpan, the empty text, or: type Meeting, priority 1,
  // completion 0, reminder status 0. The date-time, title, type, priority, completion and due date are read from the
  // event's own row and raise NoReadAccess where the effective user may not read the event.

  CZulDateTimeRange GetDateTime() const;
  CZulString GetTitle() const;
  CZulString GetDescription() const;
  EventType GetEventType() const;
  int GetPriority() const;
  CZulMemoryBlob GetGraphic() const;
  int GetCompletion() const;
  CZulDateTime GetCompletionDate() const;
  CZulDateTime GetDueDate() const;
  CZulDateTimeRange GetBookingRange() const;
  CZulDateTime GetReminder() const;
  CZulDateTimeSpan GetReminderOffset() const;
  int GetReminderStatus() const;

  /// Moves the event, and its reminder with it; without an offset the reminder goes. A range of no length cancels
  /// every invitee. Uninvited blockables follow the event; invitees keep their old time until they are booked again.
  /// NoRange only removes the time. A temporary event moves alone: the others follow when it is stored.
  void SetDateTime(const CZulDateTimeRange& range) const;
  void SetTitle(const CZulString& title) const;
  void SetDescription(const CZulString& description) const;
  void SetEventType(EventType type) const;
  void SetPriority(int priority) const;
  void SetGraphic(const CZulMemoryBlob& graphic) const;
  /// 100 also sets the completion date to now; any other value removes it.
  void SetCompletion(int completion) const;
  /// NoDate removes it.
  void SetCompletionDate(const CZulDateTime& date) const;
  void SetDueDate(const CZulDateTime& date) const;
  /// The time for which the invitees were last invited; a booking for the same time sends no new invitations.
  void SetBookingRange(const CZulDateTimeRange& range) const;
  /// `before` the start; NoSpan removes the reminder, and an event without a time raises InvalidDateTimeRange. Each
  /// change of the reminder sets its status back to 0.
  void SetReminder(const CZulDateTimeSpan& before) const;
  void SetReminder(const CZulDateTime& when) const;
  /// Keeps the offset, which the reminder follows when the event moves, and sets the reminder by it.
  void SetReminderOffset(const CZulDateTimeSpan& before) const;
  void SetReminderStatus(int status) const;

  /// Whether the time of the effective user's own contact (the home contact of the user of the local server, or else
  /// the contact of the user of the event's server) is taken up by the event. Without such a contact false, and
  /// setting does nothing.
  bool BlocksTime() const;
  void BlocksTime(bool block) const;

  // Invitees.

  /// The required invitees, then the optional ones, in the order of their booking.
  CZulObjectListT<CZulBlockable> GetInvitees() const;
  CZulObjectListT<CZulBlockable> GetRequiredInvitees() const;
  CZulObjectListT<CZulBlockable> GetOptionalInvitees() const;
  /// Those that the effective user may read.
  CZulObjectListT<CZulBlockable> GetTemplateRequiredInvitees() const;
  CZulObjectListT<CZulBlockable> GetTemplateOptionalInvitees() const;
  void SetTemplateRequiredInvitees(const CZulObjectListT<CZulBlockable>& invitees) const;
  void SetTemplateOptionalInvitees(const CZulObjectListT<CZulBlockable>& invitees) const;

  /// Raise InvalidObject for a blockable that is not valid. Each user may record the answer of its own contact.
  CZulYesNo GetAttending(const CZulBlockable& blockable) const;
  void SetAttending(const CZulBlockable& blockable, CZulYesNo answer) const;

  /// Books `blockable`, or each member of a distribution list once, as `type` says. An event without a time, or a
  /// blockable that is not valid, is left alone. Invitations go only to invitees that have a user, and for an event
  /// that has ended only with `repeat`.
  void Book(const CZulBlockable& blockable, bool required, CZulInvitation::InvitationType type, bool repeat) const;
  void Book(const CZulObjectListT<CZulBlockable>& blockables, bool required, CZulInvitation::InvitationType type,
            bool repeat) const;
  /// Removes an invitee and frees its time; one that had answered No keeps its answer and gets no invitation.
  void Unbook(const CZulBlockable& blockable, CZulInvitation::InvitationType type) const;
  void Unbook(const CZulObjectListT<CZulBlockable>& blockables, CZulInvitation::InvitationType type) const;

  // The series.

  /// The specification by which the event repeats; NonRepeating when it does not.
  CZulEventRepeatSpec GetRepeat() const;
  /// Makes the event repeat by `spec`, or stand alone with NonRepeating. The events of its old series that start after
  /// it are deleted; it and the earlier ones leave that series, which is deleted, and join `spec`, which then makes
  /// the further events (on a thread of its own with `async`). A `spec` that yields no second event is deleted and
  /// the event stays single. A `spec` whose base event is not valid raises InvalidObject, and one whose occurrences
  /// cannot be worked out raises their failure, before the old series is touched.
  void SetRepeat(const CZulEventRepeatSpec& spec, bool async) const;

  // The rest is for the library: blockables keep the list of uninvited blockables.

  CZulObjectListT<CZulBlockable> GetUninvitedBlockables() const;
  /// Raise InvalidObject for a blockable that is not valid.
  void AddUninvitedBlockable(const CZulBlockable& blockable) const;
  void RemoveUninvitedBlockable(const CZulBlockable& blockable) const;

 protected:
  explicit CZulEvent(CZulEventOIDRep* rep);

  bool CanName(Scope scope) const override;
};

/// One line: the type, the title, the time and the reminder.
CZulDump& operator<<(CZulDump& dump, const CZulEvent& event);

/// An event that exists only in this handle and its copies, until it is assigned to a stored event or copied with
/// `saveAsNew`.
class CZulTempEvent : public CZulEvent {
 public:
  /// A copy of `source`, or `source` itself when it is empty or already temporary.
  explicit CZulTempEvent(const CZulObject& source);
  /// A new event of `server`; it takes a user logged in there (InvalidUser). NoACL stands for the effective user's
  /// default list.
  CZulTempEvent(EventType type, const CZulServer& server, const CZulACL& acl);
  CZulTempEvent(const CZulTempEvent& other) = default;
  using CZulEvent::operator=;
  ~CZulTempEvent() override;
};

extern template class CZulList<CZulEvent>;
extern template class CZulOIDListT<CZulEvent>;
extern template class CZulOIDReferenceT<CZulEvent>;
extern template class CZulObjectListT<CZulEvent>;
