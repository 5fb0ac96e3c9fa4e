#pragma once

#include <zul/servers/CZulConnection.h>

class CZulServer;

/// How the server program sends commands to itself: they are handled on the calling thread.
class CZulLoopBackConnection : public CZulConnection {
 public:
  explicit CZulLoopBackConnection(const CZulServer& server);
};
