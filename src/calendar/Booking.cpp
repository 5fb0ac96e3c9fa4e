#include <zul/calendar/CZulEvent.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulConflictFreeZone.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulContact.h>
#include <zul/servers/CZulSession.h>
#include <zul/types/CZulKeywordList.h>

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

/// The home contact or the contact of the effective user of the event's server.
bool IsOwnContact(const CZulEvent& event, const CZulBlockable& blockable) {
  const CZulUser user = CZulSession::GetEffectiveUser(event.GetLocationID());
  if (user.IsNull() || user == CZulUser::Nobody) return false;
  const CZulContact home = user.GetHomeContact();
  if (!home.IsNull() && home == blockable) return true;
  const CZulContact contact = user.GetContact();
  return !contact.IsNull() && contact == blockable;
}

}  // namespace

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
  if (!CZulSystemUserScope::IsSystemUser() && IsOwnContact(*this, blockable)) asSystem.Enter();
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
