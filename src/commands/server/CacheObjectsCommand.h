#pragma once

#include <zul/servers/CZulServer.h>

#include "commands/CZulCmdRepT.h"

/// Caches what the local database holds of one server's objects: each object's data, the server's index of them and
/// the types' indexes, in one pass of three selections. The server's users, groups and types are brought here first.
/// An object whose owner is not a user of its server is left out, and so are its values.
///
/// Each object gets its data whole, values included, before anybody sees it. One whose data is loaded already is read
/// again alone under its lock, once the queue has written what it holds of it: a change that reached it after the
/// rows were read may have kept its time stamp, as a change through a copy does.
///
/// The server program caches the copies of every server at start, before it takes clients: with `tablesHere` the
/// copy of the server's tables that the local database holds is enough, and the server is not asked for them. The
/// command only ever runs where it is made, on the local server, so `tablesHere` has no stream form.
class CZulServerCacheObjectsCmdRep final : public CZulCmdRepT<CZulServerCacheObjectsCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulServerCacheObjectsCmdRep"};

  CZulServerCacheObjectsCmdRep() = default;
  explicit CZulServerCacheObjectsCmdRep(const CZulServer& server, bool tablesHere = false);

  void Request(auto& wire) { wire(m_ServerLID); }

  /// An unknown server raises InvalidServer.
  bool BeforeExecute(bool firstHop, bool direct) override;
  void Execute(CZulODBCConnection& database) override;
  /// Marks the server's objects valid and tells every listener.
  bool AfterExecute(bool done, bool firstHop, bool direct) override;

 private:
  zul::LID m_ServerLID = 0;
  bool m_TablesHere = false;
};
using CZulServerCacheObjectsCmd = CZulCmdT<CZulServerCacheObjectsCmdRep>;
