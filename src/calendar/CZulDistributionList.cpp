/*
 * Lets a distribution list stand wherever a single blockable can, by passing time requests on to
 * its members. The list stores only its direct members, as keywords; GetUniqueMembers walks nested
 * lists and yields the others once each, and the rep works on that flattened result. Reads gather
 * or merge the members' answers and leave out a member that throws, while changes go to one member
 * after another and let an exception through.
 */
#include <set>

#include <zul/calendar/CZulDistributionList.h>
#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulEventList.h>
#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulLock.h>
#include <zul/types/CZulKeywordList.h>

#include "calendar/CZulDistributionListOIDRep.h"
#include "calendar/ValueFields.h"
#include "values/OIDTemplates.h"

using namespace zul;

namespace {

const OIDKind kLists = OIDKind::Of<CZulDistributionListOIDRep>({Scope::DistributionList}, &CZulObject::Verify);

// Adding, removing and reading all build the value here, so they agree on its type and server.
// GetMembers passes NoOID to ask for the values of whatever member.
CZulOIDKeyword MemberKeyword(const CZulDistributionList& list, const CZulOID& member) {
  return CZulOIDKeyword(Predefined::Distribution_List_Member, member, ServerOf(list));
}

/// Each member's answer, one after the other; a member that cannot answer is left out.
template <class Result>
Result Gathered(const CZulObjectListT<CZulBlockable>& members, auto read) {
  Result gathered;
  for (const CZulBlockable& member : members) {
    try {
      // If the read throws, nothing of this member has been added yet. Ranges are not merged: two
      // members blocked from 9 to 10 give that range twice.
      gathered += read(member);
    } catch (const CZulException&) {
      continue;
    }
  }
  return gathered;
}

/// Each event once, in the order in which the members name them. The keys seen are kept aside, so that the time
/// grows with the events and not with their square.
CZulEventList Merged(const CZulObjectListT<CZulBlockable>& members, auto read) {
  CZulEventList merged;
  std::set<OIDKey> held;
  for (const CZulBlockable& member : members) {
    // Members naming A, B and then B, C give A, B, C. Should an exception come midway through a
    // member's events, those already merged stay and the rest of that member's are skipped.
    try {
      for (const CZulEvent& event : read(member)) {
        if (held.insert(event.GetKey()).second) merged.push_back(event);
      }
    } catch (const CZulException&) {
      continue;
    }
  }
  return merged;
}

/// `events` without `event`, or without the stored event of which `event` is a temporary copy.
CZulEventList Without(CZulEventList events, const CZulEvent& event) {
  // A temporary copy is not itself in the list, so the stored event is looked up by its location
  // and data ID. If there is none, the result is null and the events are returned unchanged.
  const CZulEvent left =
      event.IsTemporary()
          ? CZulEvent(CZulObject::FindObject(event.GetLocationID(), event.GetDataID(), /*mustExist=*/false))
          : event;
  if (!left.IsNull()) events.remove(left);
  return events;
}

}  // namespace

CZulDistributionListOIDRep::CZulDistributionListOIDRep() = default;

CZulDistributionListOIDRep::CZulDistributionListOIDRep(const CZulDistributionListOIDRep& other) = default;

CZulDistributionListOIDRep::~CZulDistributionListOIDRep() = default;

void CZulDistributionListOIDRep::Dump(CZulDump& dump) const {
  // Minimum gives one line with the OID, verbose the list's own output, and neither of the two
  // prints nothing.
  if (dump.IsMinimum()) {
    dump << "CZulDistributionList:  OID: " << GetLocationID() << "," << GetDataID() << endl;
    return;
  }
  if (dump.IsVerbose()) dump << brief << "CZulDistributionList: " << CZulDistributionList(CZulOID(Self())) << verbose;
}

// Worked out anew on each call, so a change of membership takes effect with the next request. The
// result holds no lists, so forwarding to it never comes back to this class.
CZulObjectListT<CZulBlockable> CZulDistributionListOIDRep::Members() const {
  return CZulDistributionList(Blockable()).GetNonListMembers();
}

CZulList<CZulDateTimeRange> CZulDistributionListOIDRep::GetWorkdayBlockedRanges(int day, bool blocked) {
  return Gathered<CZulList<CZulDateTimeRange>>(
      Members(), [&](const CZulBlockable& member) { return member.GetWorkdayBlockedRanges(day, blocked); });
}

CZulList<CZulDateTimeRange> CZulDistributionListOIDRep::GetWorkdayBlockedRangesForRange(const CZulDateTimeRange& range,
                                                                                        bool blocked) {
  return Gathered<CZulList<CZulDateTimeRange>>(
      Members(), [&](const CZulBlockable& member) { return member.GetWorkdayBlockedRangesForRange(range, blocked); });
}

void CZulDistributionListOIDRep::SetWorkdayBlockedRanges(int day, const CZulList<CZulDateTimeRange>& ranges,
                                                         bool blocked) {
  // Unlike in the reads, an exception is not caught here: it ends the loop, and the members after
  // the failing one are not reached. The same holds for blocking and freeing time below.
  for (const CZulBlockable& member : Members()) member.SetWorkdayBlockedRanges(day, ranges, blocked);
}

// Each member gets all the events in one change of its own.
void CZulDistributionListOIDRep::BlockTime(const CZulEventList& events) {
  for (const CZulBlockable& member : Members()) member.BlockTime(events);
}

void CZulDistributionListOIDRep::BlockTime(const CZulEvent& event) {
  for (const CZulBlockable& member : Members()) member.BlockTime(event);
}

void CZulDistributionListOIDRep::FreeTime(const CZulEvent& event) {
  for (const CZulBlockable& member : Members()) member.FreeTime(event);
}

// One blocking member is enough, and those after it are not asked. An empty list blocks nothing.
bool CZulDistributionListOIDRep::IsBlocking(const CZulEvent& event) {
  for (const CZulBlockable& member : Members()) {
    if (member.IsBlocking(event)) return true;
  }
  return false;
}

// Time blocks belong to the members and the list has none of its own to take over, so every source
// is refused.
void CZulDistributionListOIDRep::TransferTimeBlocks(const CZulBlockable& /*source*/) {
  throw CZulException(Error::InvalidObject);
}

CZulList<CZulDateTimeRange> CZulDistributionListOIDRep::GetTimeBlocks(const CZulDateTimeRange& range, bool blocked) {
  return Gathered<CZulList<CZulDateTimeRange>>(
      Members(), [&](const CZulBlockable& member) { return member.GetTimeBlocks(range, blocked); });
}

// The event must be left out by each member, because a returned range no longer tells which event
// it came from. The event lists below can instead be filtered after merging.
CZulList<CZulDateTimeRange> CZulDistributionListOIDRep::GetTimeBlocksExceptEvent(const CZulDateTimeRange& range,
                                                                                 const CZulEvent& event, bool blocked) {
  return Gathered<CZulList<CZulDateTimeRange>>(
      Members(), [&](const CZulBlockable& member) { return member.GetTimeBlocksExceptEvent(range, event, blocked); });
}

CZulEventList CZulDistributionListOIDRep::GetTimeBlockEvents(const CZulDateTimeRange& range) {
  return Merged(Members(), [&](const CZulBlockable& member) { return member.GetTimeBlockEvents(range); });
}

CZulEventList CZulDistributionListOIDRep::GetTimeBlockEvents() {
  return Merged(Members(), [](const CZulBlockable& member) { return member.GetTimeBlockEvents(); });
}

CZulEventList CZulDistributionListOIDRep::GetTimeBlockEventsExceptEvent(const CZulDateTimeRange& range,
                                                                        const CZulEvent& event) {
  // Merging has already reduced the event to one entry, however many members it blocks, so a
  // single removal is enough.
  return Without(GetTimeBlockEvents(range), event);
}

CZulEventList CZulDistributionListOIDRep::GetTimeBlockEventsExceptEvent(const CZulEvent& event) {
  return Without(GetTimeBlockEvents(), event);
}

CZulDistributionList::CZulDistributionList(const CZulServer& server, const CZulACL& acl)
    : CZulBlockable(Scope::DistributionList, server, acl) {}

CZulDistributionList::CZulDistributionList(const CZulDistributionList& other, bool saveAsNew)
    : CZulBlockable(other, saveAsNew) {}

CZulDistributionList::CZulDistributionList(CZulDistributionListOIDRep* rep) : CZulBlockable(rep) {}

CZulDistributionList::~CZulDistributionList() = default;

bool CZulDistributionList::CanName(Scope scope) const { return scope == Scope::DistributionList; }

CZulString CZulDistributionList::GetName() const { return ReadText(*this, Predefined::Distribution_List_Name); }
void CZulDistributionList::SetName(const CZulString& name) const {
  WriteText(*this, Predefined::Distribution_List_Name, name);
}
CZulString CZulDistributionList::GetDescription() const {
  return ReadText(*this, Predefined::Distribution_List_Description);
}
void CZulDistributionList::SetDescription(const CZulString& description) const {
  WriteText(*this, Predefined::Distribution_List_Description, description);
}

void CZulDistributionList::AddMember(const CZulBlockable& member) const {
  if (!member.IsValid()) throw CZulException(Error::InvalidObject);
  const CZulWriteLock lock(*this);
  // Refuses only the list itself. Two lists may still name each other, which GetUniqueMembers
  // copes with.
  if (member == *this) throw CZulException(Error::DistributionListCycle);
  AddKeyword(MemberKeyword(*this, member));
}

void CZulDistributionList::RemoveMember(const CZulBlockable& member) const {
  if (!member.IsValid()) throw CZulException(Error::InvalidObject);
  RemoveKeyword(MemberKeyword(*this, member));
}

// Walks depth first, and both arguments carry the results and what has been seen, so callers put
// the starting list into `lists` beforehand. Say L holds a and M, and M holds a, b and L: a is
// added, M is noted and entered, its a is skipped, b is added, and L is already known. That leaves
// the members a, b and the lists L, M.
void CZulDistributionList::GetUniqueMembers(CZulList<CZulOID>& lists, CZulObjectListT<CZulBlockable>& members) const {
  for (const CZulBlockable& member : GetMembers()) {
    if (member.GetScope() != Scope::DistributionList) {
      if (!members.contains(member)) members.push_back(member);
    } else if (!lists.contains(member)) {
      // Must come before the recursion; otherwise two lists that name each other would recurse
      // without end.
      lists.push_back(member);
      CZulDistributionList(member).GetUniqueMembers(lists, members);
    }
  }
}

bool CZulDistributionList::FindMember(const CZulBlockable& member) const {
  if (!member.IsValid()) return false;
  // Because the walk starts with this list as seen, a valid list is found as a member of itself.
  // Members of nested lists count too, at whatever depth.
  CZulList<CZulOID> lists{*this};
  CZulObjectListT<CZulBlockable> members;
  GetUniqueMembers(lists, members);
  return member.GetScope() == Scope::DistributionList ? lists.contains(member) : members.contains(member);
}

// Gives direct members only, with nested lists as they stand.
CZulObjectListT<CZulBlockable> CZulDistributionList::GetMembers() const {
  CZulObjectListT<CZulBlockable> members;
  for (const CZulKeyword& value : GetKeywords(MemberKeyword(*this, CZulOID::NoOID))) {
    // Inside the loop, so that one unreadable value does not cost the members after it.
    try {
      const CZulBlockable member(CZulOIDKeyword(value).GetValue());
      // A member that has been deleted is no member; its value stays until the list is changed.
      if (member.IsValid()) members.push_back(member);
    } catch (const CZulException&) {
      // A member that cannot be read is left out.
    }
  }
  return members;
}

CZulObjectListT<CZulBlockable> CZulDistributionList::GetNonListMembers() const {
  // Seeding with this list keeps a nested list that names it from walking it a second time.
  CZulList<CZulOID> lists{*this};
  CZulObjectListT<CZulBlockable> members;
  GetUniqueMembers(lists, members);
  return members;
}

CZulDump& operator<<(CZulDump& dump, const CZulDistributionList& list) {
  if (dump.IsVerbose()) dump << "CZulDistributionList: " << brief << verbose;
  // The cast selects the OID's operator; without it this one would call itself forever.
  return dump << static_cast<const CZulOID&>(list);
}
