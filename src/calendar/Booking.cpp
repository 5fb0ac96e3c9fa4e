#include <zul/calendar/CZulDistributionList.h>
#include <zul/calendar/CZulEvent.h>
#include <zul/calendar/CZulInvitation.h>
#include <zul/calendar/CZulResource.h>
#include <zul/directory/CZulACE.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulConflictFreeZone.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulSession.h>
#include <zul/types/CZulKeywordList.h>
#include <zul/values/CZulDateTime.h>
#include <zul/values/CZulDateTimeRange.h>

#include "calendar/EventFields.h"

// Who takes part in an event: its invitees and their answers, and the blockables that block its time uninvited.

using namespace zul;

namespace {

void RequireValid(const CZulBlockable& blockable) {
  if (blockable.IsNull() || !blockable.IsValid()) throw CZulException(Error::InvalidObject);
}

/// The blockables that the event's values of type `id` name, in their order.
CZulObjectListT<CZulBlockable> BlockablesOf(const CZulEvent& event, Predefined id) {
  CZulObjectListT<CZulBlockable> blockables;
  for (const CZulKeyword& value : event.GetKeywords(BlockableKeyword(event, id, CZulOID::NoOID))) {
    blockables.push_back(CZulBlockable(CZulOIDKeyword(value).GetValue()));
  }
  return blockables;
}

/// Those of them that the effective user may read.
CZulObjectListT<CZulBlockable> ReadableOf(const CZulEvent& event, Predefined id) {
  CZulObjectListT<CZulBlockable> readable;
  for (const CZulBlockable& blockable : BlockablesOf(event, id)) {
    if (blockable.IsValid() && blockable.CanRead()) readable.push_back(blockable);
  }
  return readable;
}

void ReplaceBlockables(const CZulEvent& event, Predefined id, const CZulObjectListT<CZulBlockable>& blockables) {
  event.RemoveKeywords(BlockableKeyword(event, id, CZulOID::NoOID));
  for (const CZulBlockable& blockable : blockables) event.AddKeyword(BlockableKeyword(event, id, blockable));
}

/// Adds or removes the value that names `blockable`, which must be valid.
void AddBlockable(const CZulEvent& event, Predefined id, const CZulBlockable& blockable) {
  const CZulReadLock lock(blockable);
  RequireValid(blockable);
  event.AddKeyword(BlockableKeyword(event, id, blockable));
}

void RemoveBlockable(const CZulEvent& event, Predefined id, const CZulBlockable& blockable) {
  const CZulReadLock lock(blockable);
  RequireValid(blockable);
  event.RemoveKeyword(BlockableKeyword(event, id, blockable));
}

bool IsNobody(const CZulUser& user) { return user.IsNull() || user == CZulUser::Nobody; }

/// Who receives the invitations of an invitee: the user of a contact, or of a resource's contact.
CZulUser InviteeUser(const CZulBlockable& blockable) {
  if (blockable.GetScope() == Scope::Contact) return CZulUser::FindUser(CZulContact(blockable));
  if (blockable.GetScope() != Scope::Resource) return CZulUser::Nobody;
  const CZulOID contact = CZulResource(blockable).GetContact();
  return contact.IsNull() ? CZulUser::Nobody : CZulUser::FindUser(CZulContact(contact));
}

Predefined InviteeKind(bool required) { return required ? Predefined::Required_Invitee : Predefined::Optional_Invitee; }

/// The booking holds the invitee's write lock and has found it valid.
void AddInvitee(const CZulEvent& event, const CZulBlockable& invitee, bool required) {
  event.AddKeyword(BlockableKeyword(event, InviteeKind(required), invitee));
}

void RemoveInvitee(const CZulEvent& event, const CZulBlockable& invitee, bool required) {
  event.RemoveKeyword(BlockableKeyword(event, InviteeKind(required), invitee));
}

bool Contains(const CZulObjectListT<CZulBlockable>& list, const CZulBlockable& blockable) {
  for (const CZulBlockable& member : list) {
    if (member == blockable) return true;
  }
  return false;
}

/// Leaves an invitation, which `owner` owns and the invitee's `user` may read, change and delete.
void Invite(const CZulEvent& event, CZulInvitation::InvitationType type, const CZulBlockable& invitee, bool required,
            bool repeat, const CZulUser& owner, const CZulUser& user, bool dropInvalid) {
  // The invitee's copy here may be older than its server's, which must take the invitation all the same.
  const CZulConflictFreeZone conflictFree;
  const CZulInvitation invitation(event, type, invitee, required, repeat);
  try {
    CZulACL acl = invitation.GetACL();
    acl.SetOwner(owner);
    acl.SetAccess(user, /*permit=*/true, CZulACE::Read | CZulACE::Modify | CZulACE::Delete);
    invitation.SetACL(acl);
  } catch (const CZulException& failure) {
    if (!dropInvalid || failure.GetType() != Error::InvalidObject) throw;
  }
}

/// Whether an event that does not repeat still runs: it ends after now.
bool StillRunning(const CZulDateTimeRange& range) { return CZulDateTime() < range.GetEnd(); }

void BookOneInvitee(const CZulEvent& event, const CZulBlockable& blockable, bool required,
                    CZulInvitation::InvitationType type, bool repeat) {
  const CZulWriteLock lock(blockable);
  const CZulDateTimeRange range = event.GetDateTime();
  if (!blockable.IsValid() || range.IsNull()) return;
  if (type == CZulInvitation::Uninvite) return event.Unbook(blockable, CZulInvitation::Uninvite);
  const CZulUser user = InviteeUser(blockable);
  const bool invited = Contains(event.GetInvitees(), blockable);
  const CZulYesNo answer = event.GetAttending(blockable);
  const CZulDateTimeRange booked = event.GetBookingRange();
  // The same time as the last invitations: the invitees know of it already.
  const bool fresh = booked.IsNull() || !(booked == range);

  // Booking blocks and frees the invitee's time whatever the caller's rights on the invitee.
  CZulSystemUserScope asSystem;
  switch (type) {
    case CZulInvitation::Invite:
    case CZulInvitation::Silent:
      if (!invited) {
        // Adding the invitee is a change of the event, which takes the caller's own rights.
        asSystem.Leave();
        event.SetAttending(blockable, CZulYesNo::Maybe);
        AddInvitee(event, blockable, required);
        asSystem.Enter();
        blockable.BlockTime(event);
      } else if (answer != CZulYesNo::No) {
        blockable.BlockTime(event);
      }
      break;
    case CZulInvitation::Update:
      if (!invited || answer != CZulYesNo::No) blockable.BlockTime(event);
      break;
    case CZulInvitation::Cancel: blockable.FreeTime(event); break;
    default: break;
  }
  if (type == CZulInvitation::Silent || IsNobody(user)) return;
  if (!repeat && !StillRunning(range)) return;
  if ((fresh && answer != CZulYesNo::No) || !invited) {
    const CZulUser owner = CZulSession::GetEffectiveUser(blockable.GetLocationID());
    Invite(event, type, blockable, required, repeat, owner, user, /*dropInvalid=*/false);
  }
}

void UnbookOneInvitee(const CZulEvent& event, const CZulBlockable& blockable, CZulInvitation::InvitationType type) {
  const CZulWriteLock lock(blockable);
  if (!blockable.IsValid()) return;
  const CZulUser user = InviteeUser(blockable);
  const bool required = Contains(event.GetRequiredInvitees(), blockable);
  if (!required && !Contains(event.GetOptionalInvitees(), blockable)) return;
  const CZulYesNo answer = event.GetAttending(blockable);
  // The answer stays on the event.
  RemoveInvitee(event, blockable, required);

  CZulSystemUserScope asSystem;
  if (!IsNobody(user) && answer != CZulYesNo::No && type != CZulInvitation::Silent) {
    const CZulUser owner = CZulSession::GetRealUser(blockable.GetLocationID());
    Invite(event, type, blockable, required, /*repeat=*/false, owner, user, /*dropInvalid=*/true);
  }
  // Also after a No: a blockable that is no longer invited keeps no block of the event.
  blockable.FreeTime(event);
}

/// Calls `each` for the blockable, or for every member of a distribution list once, nested lists flattened.
template <class Each>
void ForEachBooked(const CZulBlockable& blockable, Each each) {
  if (blockable.GetScope() != Scope::DistributionList) return each(blockable);
  for (const CZulBlockable& member : CZulDistributionList(blockable).GetNonListMembers()) each(member);
}

}  // namespace

bool zul::IsOwnContact(const CZulUser& user, const CZulBlockable& blockable) {
  if (user.IsNull() || user == CZulUser::Nobody || blockable.IsNull()) return false;
  if (blockable == user.GetContact()) return true;
  if (blockable != user.GetHomeContact()) return false;
  const CZulUser holder = CZulUser::FindUser(CZulContact(blockable));
  return holder == CZulUser::Nobody || holder == user;
}

void CZulEvent::Book(const CZulBlockable& blockable, bool required, CZulInvitation::InvitationType type,
                     bool repeat) const {
  ForEachBooked(blockable, [&](const CZulBlockable& one) { BookOneInvitee(*this, one, required, type, repeat); });
}

void CZulEvent::Book(const CZulObjectListT<CZulBlockable>& blockables, bool required,
                     CZulInvitation::InvitationType type, bool repeat) const {
  const CZulObjectListT<CZulBlockable> members = blockables;
  for (const CZulBlockable& blockable : members) Book(blockable, required, type, repeat);
}

void CZulEvent::Unbook(const CZulBlockable& blockable, CZulInvitation::InvitationType type) const {
  ForEachBooked(blockable, [&](const CZulBlockable& one) { UnbookOneInvitee(*this, one, type); });
}

void CZulEvent::Unbook(const CZulObjectListT<CZulBlockable>& blockables, CZulInvitation::InvitationType type) const {
  const CZulObjectListT<CZulBlockable> members = blockables;
  for (const CZulBlockable& blockable : members) Unbook(blockable, type);
}

CZulObjectListT<CZulBlockable> CZulEvent::GetInvitees() const {
  CZulObjectListT<CZulBlockable> invitees = GetRequiredInvitees();
  for (const CZulBlockable& optional : GetOptionalInvitees()) invitees.push_back(optional);
  return invitees;
}

CZulObjectListT<CZulBlockable> CZulEvent::GetRequiredInvitees() const {
  return BlockablesOf(*this, Predefined::Required_Invitee);
}

CZulObjectListT<CZulBlockable> CZulEvent::GetOptionalInvitees() const {
  return BlockablesOf(*this, Predefined::Optional_Invitee);
}

CZulObjectListT<CZulBlockable> CZulEvent::GetTemplateRequiredInvitees() const {
  return ReadableOf(*this, Predefined::Template_Required_Invitee);
}

CZulObjectListT<CZulBlockable> CZulEvent::GetTemplateOptionalInvitees() const {
  return ReadableOf(*this, Predefined::Template_Optional_Invitee);
}

void CZulEvent::SetTemplateRequiredInvitees(const CZulObjectListT<CZulBlockable>& invitees) const {
  ReplaceBlockables(*this, Predefined::Template_Required_Invitee, invitees);
}

void CZulEvent::SetTemplateOptionalInvitees(const CZulObjectListT<CZulBlockable>& invitees) const {
  ReplaceBlockables(*this, Predefined::Template_Optional_Invitee, invitees);
}

CZulYesNo CZulEvent::GetAttending(const CZulBlockable& blockable) const {
  RequireValid(blockable);
  if (FindKeyword(BlockableKeyword(*this, Predefined::Attending, blockable))) return CZulYesNo::Yes;
  if (FindKeyword(BlockableKeyword(*this, Predefined::Not_Attending, blockable))) return CZulYesNo::No;
  return CZulYesNo::Maybe;
}

void CZulEvent::SetAttending(const CZulBlockable& blockable, CZulYesNo answer) const {
  RequireValid(blockable);
  // Every user may record the answer of its own contact.
  CZulSystemUserScope asSystem(/*enter=*/false);
  if (!CZulSystemUserScope::IsSystemUser() && IsOwnContact(CZulSession::GetEffectiveUser(GetLocationID()), blockable)) {
    asSystem.Enter();
  }
  const CZulConflictFreeZone noConflicts;
  const CZulWriteLock lock(*this);
  const CZulOIDKeyword yes = BlockableKeyword(*this, Predefined::Attending, blockable);
  const CZulOIDKeyword no = BlockableKeyword(*this, Predefined::Not_Attending, blockable);
  switch (answer) {
    case CZulYesNo::Yes:
      RemoveKeyword(no);
      AddKeyword(yes);
      break;
    case CZulYesNo::No:
      RemoveKeyword(yes);
      AddKeyword(no);
      break;
    case CZulYesNo::Maybe:
      RemoveKeyword(yes);
      RemoveKeyword(no);
      break;
  }
}

CZulObjectListT<CZulBlockable> CZulEvent::GetUninvitedBlockables() const {
  return BlockablesOf(*this, Predefined::Uninvited_Blockable);
}

void CZulEvent::AddUninvitedBlockable(const CZulBlockable& blockable) const {
  AddBlockable(*this, Predefined::Uninvited_Blockable, blockable);
}

void CZulEvent::RemoveUninvitedBlockable(const CZulBlockable& blockable) const {
  RemoveBlockable(*this, Predefined::Uninvited_Blockable, blockable);
}
