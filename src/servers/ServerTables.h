#pragma once

#include <zul/servers/CZulServer.h>

namespace zul {

/// Before a client looks at a remote server's users, groups or types: has them copied here the first time. A server
/// that cannot be reached leaves the copy as it is. The server program loads them on its own, never in a look-up.
void CopyTablesOf(const CZulServer& server);

}  // namespace zul
