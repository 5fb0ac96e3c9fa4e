#include <exception>

#include <zul/calendar/CZulInvitation.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/objects/CZulObjectListT.h>
#include <zul/servers/CZulServer.h>

int CZulServer::ValidateInvitations() const {
  const CZulSystemUserScope system;
  int stale = 0;
  std::exception_ptr first;
  for (const CZulObject& object : GetObjects(Scope::Invitation, /*checkRead=*/false)) {
    try {
      if (!CZulInvitation(object).Validate()) ++stale;
    } catch (const CZulException&) {
      // One invitation that cannot be deleted now leaves the others to be checked.
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
  return stale;
}
