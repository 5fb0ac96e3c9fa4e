#pragma once

#include <zul/servers/CZulServer.h>

/// The server that owns the instance's database. A command put into a connection to it runs there and then.
class CZulODBCServer : public CZulServer {
 public:
  /// A record in memory; nothing is stored.
  explicit CZulODBCServer(const CZulString& name = {}, const CZulServer& owner = LocalServer);

 protected:
  bool CanName(Scope scope) const override;
};
