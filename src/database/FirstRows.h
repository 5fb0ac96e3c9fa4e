#pragma once

#include <zul/values/Scope.h>

class CZulODBCConnection;

namespace zul {

/// The DIDs of what every server has from the start, beside the predefined types.
inline constexpr DID kOwnServerDID = 1;
inline constexpr DID kAdministratorDID = 37;
inline constexpr DID kEveryoneDID = 173;
/// Above all of those.
inline constexpr DID kFirstFreeDID = 1000;

/// The server's own row, the Administrator (without a password, so nobody can log in as it yet), Everyone, and the
/// predefined types.
void InsertFirstRows(CZulODBCConnection& database, LID lid);

}  // namespace zul
