#pragma once

#include <cstdint>

#include <zul/calendar/CZulEvent.h>
#include <zul/objects/CZulObjectListT.h>

/// A list of events that applies one change of an event to every member, as CZulObjectListT does: each member is
/// tried, and the last failure is raised afterwards as a plain CZulException.
class CZulEventList : public CZulObjectListT<CZulEvent> {
 public:
  CZulEventList();
  CZulEventList(std::initializer_list<CZulEvent> events);
  CZulEventList(const CZulList<CZulEvent>& other);
  CZulEventList(const CZulEventList& other);
  CZulEventList& operator=(const CZulEventList& other);
  ~CZulEventList() override;

  void SetAttending(const CZulBlockable& blockable, CZulYesNo answer) const;
  void SetCompletion(int completion) const;
  void SetCompletionDate(const CZulDateTime& date) const;
  void SetDescription(const CZulString& description) const;
  void SetDueDate(const CZulDateTime& date) const;
  void SetEventType(CZulEvent::EventType type) const;
  void SetGraphic(const CZulMemoryBlob& graphic) const;
  void SetPriority(int priority) const;
  void SetReminder(const CZulDateTimeSpan& before) const;
  void SetTitle(const CZulString& title) const;
  /// Gives each member the length of `range` and keeps its start; NoRange, or a member without a time, clears it.
  void SetDateTime(const CZulDateTimeRange& range) const;
  /// Blocks or frees the time of the effective user's own contact on the first member's server, for all members.
  void BlocksTime(bool block) const;
};
