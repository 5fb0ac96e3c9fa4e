#pragma once

#include <zul/directory/CZulUser.h>
#include <zul/objects/CZulContact.h>

// The contacts that describe users and groups.

namespace zul {

/// A new contact on `server`, stored before this returns, whose first and last names are the first two words of
/// `name`. `user` owns it, and the effective user may read and change it.
CZulContact NewContactFor(const CZulUser& user, const CZulServer& server, const CZulString& name);

/// Raises InvalidObject unless `did` is that of a contact of the server `lid`; 0 stands for no contact and passes.
void RequireContact(LID lid, DID did);

/// Where `entity` has just been given `contact` instead of `old`: lets everyone read the contact and the entity and the
/// administrator change it, but nobody delete it or change its access, and marks it as a user's contact; `old` loses
/// the mark once no user or group of the server has it. It runs as the system user, where the change was made.
void TakeContact(const CZulEntity& entity, const CZulContact& contact, const CZulContact& old);

/// Where a user or a group that had `contact` has been deleted: its owner and the administrator may delete the contact
/// and change its access again, and it loses the mark once no user or group of the server has it.
void ReleaseContact(const CZulContact& contact);

}  // namespace zul
