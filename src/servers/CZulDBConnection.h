#pragma once

#include <zul/servers/CZulConnection.h>

class CZulServer;

/// The last connection on a command's way, after those that carry it to its server: a command put into it runs on the
/// local database. It borrows a CZulODBCConnection only for that time, after the queued changes that the command might
/// miss have been written.
class CZulDBConnection : public CZulConnection {
 public:
  /// `server` is the local server, one that is off line, or NoServer while none is known yet.
  explicit CZulDBConnection(const CZulServer& server);
};
