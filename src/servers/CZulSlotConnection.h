#pragma once

#include <cstdint>

#include <zul/foundation/CZulString.h>
#include <zul/servers/CZulConnection.h>

class CZulServer;
class CZulThreadData;

/// To the server program of this instance, whatever carries the commands.
class CZulLocalServerConnection : public CZulConnection {
 protected:
  using CZulConnection::CZulConnection;
};

/// Between a client and the server program of its instance. Nothing is copied: both work on the same command in the
/// shared heap, and the server does so with the waiting thread's data, so with its session, scopes and locks.
/// Once either end has gone, everything raises LocalConnectionBroken.
class CZulSlotConnection : public CZulLocalServerConnection {
 public:
  /// The slot on which clients ask for slots of their own.
  static constexpr const char* kRegistrationSlot = "LOCAL_SERVER";
  /// In the instance directory: the output of a server that a client has started.
  static constexpr const char* kLogFile = "server.log";

  /// Makes and serves a slot for a client process, and returns its name.
  using CreateServiceCallback = CZulString (*)(uint32_t clientProcess);

  /// The client's end of a new slot. Raises InvalidLocalServerUse when no server has been started.
  explicit CZulSlotConnection(const CZulServer& server);
  /// The server's end. The registration slot belongs to no process, which is 0.
  ///
  /// A reply is handed over at the next GetTransport, or at Close. By then the server holds no handle on the command,
  /// so what the command refers to is released when its caller expects.
  CZulSlotConnection(const CZulString& slotName, uint32_t clientProcess);

  /// Returns when the server program is ready, and starts it if need be. Raises InvalidLocalServerUse, after telling
  /// the user why, when that fails. Does nothing in the server program.
  static void StartLocalServer();

  // For the server program.
  static void SetCreateServiceCallback(CreateServiceCallback callback);
  static void LocalServerStarted();
  static void LocalServerReady();

  // For the server's end. Close is the serving thread's last act; the other two are for any thread.
  void Close() const;
  /// No further request is taken. One that is being handled still gets its reply.
  void Interrupt() const;
  /// The client's thread that waits on this slot, or null.
  CZulThreadData* Caller() const;
  /// Once the client has died and the slot is closed: lets go of what the client held of the request in flight, which
  /// the client can no longer do.
  void ReleaseAbandoned() const;

 private:
  friend class CZulSlotCreateCmdRep;

  static bool HasBeenReady();
  static CZulConnectionRep* Register(const CZulServer& server);

  static CreateServiceCallback m_CreateNewService;
};
