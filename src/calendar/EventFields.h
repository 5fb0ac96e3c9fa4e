#pragma once

#include <zul/calendar/CZulEvent.h>
#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulException.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/Keywords.h>
#include <zul/types/Predefined.h>

// What the event's fields and its booking share.

namespace zul {

/// Raises InvalidServer when the event's server is unknown.
CZulServer EventServer(const CZulEvent& event);
/// The value of type `id` that names `blockable` on the event's server.
CZulOIDKeyword BlockableKeyword(const CZulEvent& event, Predefined id, const CZulOID& blockable);

/// Whether `blockable` is the user's own contact, or the home contact that carries the user's time, for which the user
/// may answer. Any user may name any contact as home, so a home contact that is another user's own stays that user's.
bool IsOwnContact(const CZulUser& user, const CZulBlockable& blockable);

/// Runs `action`; a CZulException from it is dropped, so that what follows is done all the same.
void DropFailure(auto&& action) {
  try {
    action();
  } catch (const CZulException&) {
    // Dropped: the caller goes on with the next step.
  }
}

}  // namespace zul
