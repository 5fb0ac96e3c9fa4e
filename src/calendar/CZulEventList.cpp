/*
 * Applies the setters of a single event to a whole list by handing ChangeEach a function that
 * calls the setter for one member, so the rules of CZulEvent's setters hold for each. SetDateTime
 * and BlocksTime do more than pass a value on: the first works out a range per event, the second
 * finds one contact for the whole list.
 */
#include <zul/calendar/CZulEventList.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulException.h>
#include <zul/objects/CZulContact.h>
#include <zul/objects/CZulMemoryBlob.h>
#include <zul/servers/CZulSession.h>
#include <zul/values/CZulDateTimeRange.h>
#include <zul/values/CZulDateTimeSpan.h>

#include "objects/ObjectListTemplates.h"

using namespace zul;

CZulEventList::CZulEventList() = default;

CZulEventList::CZulEventList(std::initializer_list<CZulEvent> events) : CZulObjectListT(events) {}

CZulEventList::CZulEventList(const CZulList<CZulEvent>& other) : CZulObjectListT(other) {}

CZulEventList::CZulEventList(const CZulEventList& other) = default;

CZulEventList& CZulEventList::operator=(const CZulEventList& other) = default;

CZulEventList::~CZulEventList() = default;

void CZulEventList::SetAttending(const CZulBlockable& blockable, CZulYesNo answer) const {
  ChangeEach(*this, [&](const CZulEvent& event) { event.SetAttending(blockable, answer); });
}

void CZulEventList::SetCompletion(int completion) const {
  // This also sets or removes the completion date of the event, so SetCompletionDate has to come
  // after it.
  ChangeEach(*this, [&](const CZulEvent& event) { event.SetCompletion(completion); });
}

void CZulEventList::SetCompletionDate(const CZulDateTime& date) const {
  ChangeEach(*this, [&](const CZulEvent& event) { event.SetCompletionDate(date); });
}

void CZulEventList::SetDescription(const CZulString& description) const {
  ChangeEach(*this, [&](const CZulEvent& event) { event.SetDescription(description); });
}

void CZulEventList::SetDueDate(const CZulDateTime& date) const {
  ChangeEach(*this, [&](const CZulEvent& event) { event.SetDueDate(date); });
}

void CZulEventList::SetEventType(CZulEvent::EventType type) const {
  ChangeEach(*this, [&](const CZulEvent& event) { event.SetEventType(type); });
}

void CZulEventList::SetGraphic(const CZulMemoryBlob& graphic) const {
  ChangeEach(*this, [&](const CZulEvent& event) { event.SetGraphic(graphic); });
}

void CZulEventList::SetPriority(int priority) const {
  ChangeEach(*this, [&](const CZulEvent& event) { event.SetPriority(priority); });
}

void CZulEventList::SetReminder(const CZulDateTimeSpan& before) const {
  // Counted from each event's own start: with 15 minutes, events at 9:00 and 14:00 are given 8:45
  // and 13:45.
  ChangeEach(*this, [&](const CZulEvent& event) { event.SetReminder(before); });
}

void CZulEventList::SetTitle(const CZulString& title) const {
  ChangeEach(*this, [&](const CZulEvent& event) { event.SetTitle(title); });
}

void CZulEventList::SetDateTime(const CZulDateTimeRange& range) const {
  ChangeEach(*this, [&](const CZulEvent& event) {
    CZulDateTimeRange own = event.GetDateTime();
    // A null range removes the time of the events. An event without a time stays without one,
    // since there is no range to give the span to.
    if (range.IsNull() || own.IsNull()) return event.SetDateTime(CZulDateTimeRange::NoRange);
    // Only the span is taken from `range`: 13:00-15:00 stands for two hours, and its own start is
    // not copied to the events.
    own.SetSpan(range.GetSpan());
    event.SetDateTime(own);
  });
}

void CZulEventList::BlocksTime(bool block) const {
  // Must come first, as begin() of an empty list may not be dereferenced below.
  if (empty()) return;
  // The own contact is looked for on the first member's server, for the whole list.
  CZulContact contact;
  try {
    const CZulUser user = CZulSession::GetEffectiveUser(begin()->GetLocationID());
    if (user.IsNull() || user == CZulUser::Nobody) return;
    contact.Rebind(user.GetHomeContact());
    if (contact.IsNull()) contact.Rebind(user.GetContact());
    if (contact.IsNull()) return;
    // Booking hands over the list in one call; freeing goes event by event after the try block.
    if (block) return contact.BlockTime(*this);
  } catch (const CZulException& failure) {
    // Raised anew from the type, file and line of the failure, so that it still names the place
    // where it arose.
    CZulException(failure.GetType(), failure.GetFile(), failure.GetLine()).ThrowException();
  }
  ChangeEach(*this, [&](const CZulEvent& event) { contact.FreeTime(event); });
}
