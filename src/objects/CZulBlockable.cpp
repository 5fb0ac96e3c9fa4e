/*
 * Lets a handle on a contact or a resource book and query time by passing each call to the virtual
 * of the same name on the shared identifier. The identifier's class therefore decides how blocks
 * and workday hours are found or changed, and the forwarding methods keep no state of their own.
 * Each of them fetches the identifier through GetBlockableOIDRep, whose cast has to succeed first,
 * and hands arguments and result through as they are. The identifier's own part here ties it to
 * its two scopes and prints a blockable as the kind it turns out to be.
 */
#include <zul/calendar/CZulEventList.h>
#include <zul/calendar/CZulResource.h>
#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulException.h>
#include <zul/objects/CZulBlockable.h>
#include <zul/objects/CZulContact.h>

#include "objects/CZulBlockableOIDRep.h"
#include "objects/ObjectListTemplates.h"
#include "values/OIDTemplates.h"

using namespace zul;

// This specialization has to stand before the instantiations below, since the language requires it
// ahead of the first use that would instantiate the member.
template <>
const CZulClassInfo CZulListRep<CZulBlockable>::kClassInfo = Register("CZulListRep_CZulBlockable");
template class CZulList<CZulBlockable>;
template class CZulOIDListT<CZulBlockable>;
template class CZulOIDReferenceT<CZulBlockable>;
template class CZulObjectListT<CZulBlockable>;

namespace {

// One kind serves both scopes because contacts and resources share this identifier class.
const OIDKind kBlockables = OIDKind::Of<CZulBlockableOIDRep>({Scope::Contact, Scope::Resource}, &CZulObject::Verify);

}  // namespace

CZulBlockableOIDRep::CZulBlockableOIDRep() = default;

CZulBlockableOIDRep::CZulBlockableOIDRep(const CZulBlockableOIDRep& other) = default;

CZulBlockableOIDRep::~CZulBlockableOIDRep() = default;

// Self() is this very identifier, so a call through the returned handle comes back to this
// object's own virtuals.
CZulBlockable CZulBlockableOIDRep::Blockable() const { return CZulBlockable(CZulOID(Self())); }

const char* CZulBlockableOIDRep::DumpTitle() const { return "CZulBlockable"; }

// Contacts and resources return after their own stream operator has printed them; only another
// scope falls through to the general dump of the base class.
void CZulBlockableOIDRep::DumpClass(CZulDump& dump) const {
  switch (GetScope()) {
    case Scope::Contact: dump << CZulContact(CZulOID(Self())); return;
    case Scope::Resource: dump << CZulResource(CZulOID(Self())); return;
    default: CZulObjectOIDRep::DumpClass(dump);
  }
}

CZulBlockable::CZulBlockable(Scope scope, const CZulServer& server, const CZulACL& acl)
    : CZulObject(scope, server, acl) {}

// The copy takes the time blocks of `other` along, and is not aimed at the local server.
CZulBlockable::CZulBlockable(const CZulBlockable& other, bool saveAsNew)
    : CZulObject(other, saveAsNew, /*onLocalServer=*/false, /*copyTimeBlocking=*/true) {}

CZulBlockable::CZulBlockable(CZulBlockableOIDRep* rep) : CZulObject(rep) {}

CZulBlockable::~CZulBlockable() = default;

// Wider than the rule in CZulContact, which overrides this to accept its own scope alone.
bool CZulBlockable::CanName(Scope scope) const { return IsBlockableScope(scope); }

// Constness belongs to the handle, not to the object: the reference is to the shared identifier,
// which is why methods such as BlockTime can be const and still change data.
CZulBlockableOIDRep& CZulBlockable::GetBlockableOIDRep() const { return CheckedCast<CZulBlockableOIDRep>(GetOIDRep()); }

CZulList<CZulDateTimeRange> CZulBlockable::GetWorkdayBlockedRanges(int day, bool blocked) const {
  return GetBlockableOIDRep().GetWorkdayBlockedRanges(day, blocked);
}

CZulList<CZulDateTimeRange> CZulBlockable::GetWorkdayBlockedRangesForRange(const CZulDateTimeRange& range,
                                                                           bool blocked) const {
  return GetBlockableOIDRep().GetWorkdayBlockedRangesForRange(range, blocked);
}

void CZulBlockable::SetWorkdayBlockedRanges(int day, const CZulList<CZulDateTimeRange>& ranges, bool blocked) const {
  GetBlockableOIDRep().SetWorkdayBlockedRanges(day, ranges, blocked);
}

void CZulBlockable::BlockTime(const CZulEvent& event) const { GetBlockableOIDRep().BlockTime(event); }

// The whole list goes to one virtual instead of being looped over here, so a kind can treat it as
// a single operation.
void CZulBlockable::BlockTime(const CZulEventList& events) const { GetBlockableOIDRep().BlockTime(events); }

void CZulBlockable::FreeTime(const CZulEvent& event) const { GetBlockableOIDRep().FreeTime(event); }

bool CZulBlockable::IsBlocking(const CZulEvent& event) const { return GetBlockableOIDRep().IsBlocking(event); }

// The object called is the one that receives the blocks and `source` the one they come from;
// CZulContact::SetHomeContact calls it on the home contact for that reason.
void CZulBlockable::TransferTimeBlocks(const CZulBlockable& source) const {
  GetBlockableOIDRep().TransferTimeBlocks(source);
}

CZulObjectListT<CZulObject> CZulBlockable::GetInvitations() const { return GetBlockableOIDRep().GetInvitations(); }

CZulList<uint32_t> CZulBlockable::GetInvitationDIDs() const { return GetBlockableOIDRep().GetInvitationDIDs(); }

CZulList<CZulDateTimeRange> CZulBlockable::GetTimeBlocks(const CZulDateTimeRange& range, bool blocked) const {
  return GetBlockableOIDRep().GetTimeBlocks(range, blocked);
}

CZulList<CZulDateTimeRange> CZulBlockable::GetTimeBlocksExceptEvent(const CZulDateTimeRange& range,
                                                                    const CZulEvent& event, bool blocked) const {
  return GetBlockableOIDRep().GetTimeBlocksExceptEvent(range, event, blocked);
}

// Uses the virtual without a range rather than the ranged one with some widest range, so a kind
// that answers for others has both to consider.
CZulEventList CZulBlockable::GetTimeBlockEvents() const { return GetBlockableOIDRep().GetTimeBlockEvents(); }

CZulEventList CZulBlockable::GetTimeBlockEvents(const CZulDateTimeRange& range) const {
  return GetBlockableOIDRep().GetTimeBlockEvents(range);
}

CZulEventList CZulBlockable::GetTimeBlockEventsExceptEvent(const CZulEvent& event) const {
  return GetBlockableOIDRep().GetTimeBlockEventsExceptEvent(event);
}

CZulEventList CZulBlockable::GetTimeBlockEventsExceptEvent(const CZulDateTimeRange& range,
                                                           const CZulEvent& event) const {
  return GetBlockableOIDRep().GetTimeBlockEventsExceptEvent(range, event);
}

bool CZulBlockable::IsFreeTime(const CZulDateTimeRange& range) const { return GetBlockableOIDRep().IsFreeTime(range); }

int CZulBlockable::GetBlockingEventCount(const CZulDateTimeRange& range) const {
  return GetBlockableOIDRep().GetBlockingEventCount(range);
}
