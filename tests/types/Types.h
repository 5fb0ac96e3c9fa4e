#pragma once

#include <zul/directory/CZulUser.h>
#include <zul/servers/CZulServer.h>
#include <zul/types/CZulType.h>

namespace zul::test {

/// A type of the local server, made by the effective user when there is none of that name.
inline CZulType LocalType(const char* name, Scope scope) {
  return CZulType(name, scope, CZulServer::LocalServer, CZulType::NoType, CZulUser::Nobody);
}

}  // namespace zul::test
