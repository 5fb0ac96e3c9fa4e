#pragma once

#include <zul/servers/CZulServer.h>

#include "commands/CZulCmdRepT.h"

/// Caches what the local database holds of one server's objects: each object's data, the server's index of them and
/// the types' indexes, in one pass of three selections. The server's users, groups and types are brought here first.
/// An object whose owner is not a user of its server is left out, and so are its values.
///
/// An object whose cached data is newer than its row keeps that data: a change may have reached it meanwhile.
class CZulServerCacheObjectsCmdRep final : public CZulCmdRepT<CZulServerCacheObjectsCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulServerCacheObjectsCmdRep"};

  CZulServerCacheObjectsCmdRep() = default;
  explicit CZulServerCacheObjectsCmdRep(const CZulServer& server);

  void Request(auto& wire) { wire(m_ServerLID); }

  /// An unknown server raises InvalidServer.
  bool BeforeExecute(bool firstHop, bool direct) override;
  void Execute(CZulODBCConnection& database) override;
  /// Marks the server's objects valid and tells every listener.
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

 private:
  zul::LID m_ServerLID = 0;
};
using CZulServerCacheObjectsCmd = CZulCmdT<CZulServerCacheObjectsCmdRep>;
