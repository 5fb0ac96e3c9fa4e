/*
 * Keeps the access lists and the user-contact mark of contacts in step with the users and groups
 * that have them. Taking a contact opens it for reading and withholds deletion, while releasing it
 * restores control to the owner and the administrator. The mark depends on a search through the
 * server's entities, so the calls must come after the entity itself has changed or gone.
 */
#include "directory/EntityContacts.h"

#include <zul/directory/CZulACE.h>
#include <zul/directory/CZulACL.h>
#include <zul/directory/CZulGroup.h>
#include <zul/foundation/CZulStringTokenizer.h>
#include <zul/servers/CZulSession.h>
#include <zul/types/CZulAttribute.h>

#include "commands/object/KeywordCommands.h"

using namespace zul;

namespace {

constexpr uint8_t kReadAndModify = CZulACE::Read | CZulACE::Modify;

void OpenTo(const CZulEntity& entity, const CZulContact& contact) {
  const CZulServer server = entity.GetServer();
  CZulACL acl = contact.GetACL();
  acl.PermitRead(CZulGroup::Everyone(server));
  acl.SetAccess(CZulUser::Administrator(server), /*permit=*/true, kReadAndModify);
  acl.SetAccess(entity, /*permit=*/true, kReadAndModify);
  // Runs after the grants above, so that old and new entries alike lose the right to delete or to
  // change access.
  CZulList<CZulACE> entries = acl.GetACEs();
  for (CZulACE& entry : entries) entry.ClearPermitMaskBits(CZulACE::Delete | CZulACE::ModifyAccess);
  acl.SetACEs(entries);
  contact.SetACL(acl);
}

/// Whether a user or a group of the contact's server has it.
bool HeldByAnEntity(const CZulContact& contact) {
  for (const CZulUser& user : CZulUser::GetUsers(contact.GetServer())) {
    if (user.GetContact() == contact) return true;
  }
  for (const CZulGroup& group : CZulGroup::GetGroups(contact.GetServer())) {
    if (group.GetContact() == contact) return true;
  }
  return false;
}

CZulAttribute UserContactOf(const CZulContact& contact) {
  return CZulAttribute(Predefined::User_Contact, contact.GetServer());
}

/// Takes away the mark of a user's contact once no user or group of the server has the contact.
void Unmark(const CZulContact& contact) {
  if (contact.IsNull() || HeldByAnEntity(contact)) return;
  CZulObjectRemoveAttributeCmd(contact, UserContactOf(contact), LocalFlag::Normal).Send(contact.GetLocationID());
}

}  // namespace

// 0 returns before the lookup. An object that exists but is not a contact is refused as well.
void zul::RequireContact(LID lid, DID did) {
  if (did != 0 && CZulObject::FindObject(lid, did, /*mustExist=*/true).GetScope() != Scope::Contact) {
    throw CZulException(Error::InvalidObject);
  }
}

CZulContact zul::NewContactFor(const CZulUser& user, const CZulServer& server, const CZulString& name) {
  const CZulTempContact draft(server, CZulACL::NoACL);
  CZulStringTokenizer words(name, u' ');
  // Further words are dropped: "Front Desk North" gives Front and Desk.
  draft.SetFirstName(words.Next());
  draft.SetLastName(words.Next());
  CZulACL acl(user, nullptr, /*intern=*/true);
  // The new user owns the contact, so whoever creates it needs an entry of their own to go on
  // editing it.
  acl.SetAccess(CZulSession::GetEffectiveUser(server), /*permit=*/true, CZulACE::Read | CZulACE::Modify);
  draft.SetACL(acl);
  return CZulContact(draft, /*saveAsNew=*/true);
}

void zul::TakeContact(const CZulEntity& entity, const CZulContact& contact, const CZulContact& old) {
  // The entity must already have its new contact. Otherwise the search would still find it holding
  // `old`, and the mark would stay. If both contacts are the same, the mark survives for that very
  // reason.
  Unmark(old);
  if (contact.IsNull()) return;
  OpenTo(entity, contact);
  CZulObjectAddAttributeCmd(contact, UserContactOf(contact), LocalFlag::Normal).Send(contact.GetLocationID());
}

void zul::ReleaseContact(const CZulContact& contact) {
  if (contact.IsNull()) return;
  CZulACL acl = contact.GetACL();
  // Entries of others that lost these permissions when the contact was taken do not get them back.
  for (const CZulUser& user : {CZulUser::Administrator(contact.GetServer()), acl.GetOwner()}) {
    acl.PermitModifyAccess(user);
    acl.PermitDelete(user);
  }
  contact.SetACL(acl);
  Unmark(contact);
}
