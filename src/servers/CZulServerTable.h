#pragma once

#include <zul/servers/CZulServer.h>

/// The servers that the local database knows, in the order of their arrival. The server program fills the table before
/// it takes clients, and all processes share it.
class CZulServerTable {
 public:
  CZulServerTable() = delete;

  /// For the server program's start. From then on the stored blocks of DIDs read as used up.
  static void LoadFromDatabase();
  /// For its clean stop, once nobody can take a DID any more: stores what is left of the blocks. A failure only loses
  /// those DIDs, and is not raised.
  static void SaveDIDs();
  /// Ends this process's use of the table.
  static void Destroy();

  static void Add(const CZulServer& server);
  static void Remove(const CZulServer& server);

  /// Takes no lock and sends nothing. A server whose LID is not known yet cannot be found.
  static CZulServer FindServer(zul::LID lid);
  /// The same, without counting a reference, which all threads would contend for. For the look-ups on every path: the
  /// handle stays valid as long as this process uses the table.
  static const CZulServer& FindListed(zul::LID lid);
  /// By the identifier of its record; takes no lock either.
  static CZulServer FindServer(zul::OIDKey record);
  static CZulOIDListT<CZulServer> FindServer(const CZulString& name);
  static CZulOIDListT<CZulServer> GetServers();
  static int get_size();
};
