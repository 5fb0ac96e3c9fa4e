#include <zul/calendar/CZulInvitation.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObjectListT.h>
#include <zul/servers/CZulServer.h>

int CZulServer::ValidateInvitations() const {
  const CZulSystemUserScope system;
  int stale = 0;
  for (const CZulObject& object : GetObjects(Scope::Invitation, /*checkRead=*/false)) {
    if (!CZulInvitation(object).Validate()) ++stale;
  }
  return stale;
}
