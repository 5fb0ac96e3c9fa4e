#pragma once

#include <zul/servers/CZulServer.h>

#include "commands/CZulCmdRepT.h"

/// One synchronisation run of a remote server's objects, on the local server. It refreshes the server's tables and
/// asks the server for what has changed, adding the objects that the local server's types or the last effective
/// user's time blocks point to and leaving out those in conflict here. The user-contact attribute becomes one of the
/// server's query types, since the contacts of users are always copied. Nothing happens while the server is off line.
///
/// The listeners hear one ServerSynced for the run in place of the news of each thing. The command only ever runs where
/// it is made, on the local server, so `keepMissing` has no stream form.
class CZulServerUpdateNowCmdRep final : public CZulCmdRepT<CZulServerUpdateNowCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulServerUpdateNowCmdRep", .inProcess = true};

  CZulServerUpdateNowCmdRep() = default;
  /// With `keepMissing` the copy keeps what the server lacks.
  CZulServerUpdateNowCmdRep(const CZulServer& server, bool keepMissing)
      : m_Server(server), m_KeepMissing(keepMissing) {}

  const CZulServer& Server() const { return m_Server; }

  void Request(auto& wire) { wire(m_Server); }

  void Execute() override;

 private:
  /// Whether the request leaves the copies that are held as they are: before a replay, and while the log holds entries.
  bool KeepsHeldCopies(zul::LID lid) const;
  void KeepUserContacts() const;
  /// The server's objects that are copied whatever their types.
  CZulList<zul::DID> IncludedDIDs(zul::LID lid) const;

  CZulServer m_Server;
  bool m_KeepMissing = false;
};
using CZulServerUpdateNowCmd = CZulCmdT<CZulServerUpdateNowCmdRep>;
