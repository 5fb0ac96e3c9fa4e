#pragma once

#include <zul/foundation/CZulHandle.h>
#include <zul/values/Scope.h>

class CZulCmd;
class CZulCmdTransport;
class CZulConnectionRep;

/// The way that commands take towards a server. It belongs to one process, and to one caller at a time. When its last
/// handle goes, a slot or socket that still works is kept for the next caller.
class CZulConnection : public CZulHandle {
 public:
  enum ClientConnectionType { LoopBack = 0, Slot = 1, TCPIP = 2, ODBC = 5 };

  static const CZulConnection NoConnection;

  constexpr CZulConnection() = default;
  explicit CZulConnection(CZulConnectionRep* rep);
  ~CZulConnection() override;

  /// Where a call for the server `lid` starts: it leads to the local server, which passes it on. Raises InvalidServer
  /// for an unknown LID. The second argument has no effect.
  static CZulConnection GetConnection(zul::LID lid, bool = true);
  /// Leads to that server itself: to the database for this server and for one that is off line, and otherwise to a
  /// socket. Raises InvalidServer for 0 and ServerUnreachable for an unknown LID.
  static CZulConnection GetStraightConnection(zul::LID lid);
  /// Closes the straight connections that have been idle for `seconds` or longer.
  static void DestroyConnections(zul::LID lid, int seconds);
  static void DestroyConnections(int seconds);

  /// Sends the command, waits for its reply and throws what the server raised.
  void Execute(CZulCmd& command) const;
  void Execute(CZulCmd&& command) const { Execute(command); }

  /// A caller puts a request and gets the reply; a server gets a request and puts the reply.
  void PutTransport(CZulCmdTransport& transport) const;
  void GetTransport(CZulCmdTransport& transport) const;

  ClientConnectionType GetType() const;
  /// Whether a command put into it runs there and then, on the database.
  bool IsFinalConnection() const { return GetType() == ODBC; }
  /// False for the server's end of a slot or socket.
  bool IsClientConnection() const;
  /// Whether it came from GetConnection.
  bool IsFirstConnection() const;
  /// Whether it can carry nothing any more.
  bool IsBroken() const;
  /// The LID of the server that it serves; 0 for none.
  zul::LID GetLocationID() const;

 protected:
  bool CanHold(const CZulRep& rep) const override;

 private:
  CZulConnectionRep& Rep() const;
};
