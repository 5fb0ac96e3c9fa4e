#pragma once

#include <cstdint>
#include <memory>

#include <zul/directory/CZulUser.h>
#include <zul/foundation/CZulException.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulRep.h>
#include <zul/values/Scope.h>

#include "servers/CZulLogEntry.h"

class CZulODBCConnection;
class CZulThreadData;

namespace zul {

class Dispatch;

/// What holds for every command of one class.
struct CommandTraits {
  /// The name in the class registry.
  const char* name;
  /// Sent to another server, it needs the session's users there.
  bool login = false;
  /// Made for a server that is off line, it is kept in that server's log. The default of RequiresLogging.
  bool logged = false;
  /// Another server may send it. From a socket every other command is refused before its payload is read.
  bool fromPeers = false;
  /// It runs in Execute(), without a database connection.
  bool inProcess = false;
  /// It may touch rows that queued changes write, so it waits for the queue before it runs on the database.
  bool afterQueue = true;
  /// RequiresLogin and RequiresLogging of a command that the class registry builds for a stream to fill. A request
  /// brings its own RequiresLogging; RequiresLogin stays this one.
  bool rebuiltLogin = login;
  bool rebuiltLogged = logged;
  /// The name that its dump starts with.
  const char* dumpName = name;
};

/// Whether `lid` is this server's own.
bool IsLocal(LID lid);

}  // namespace zul

/// A request to a server and, afterwards, its results. Concrete commands derive from CZulCmdRepT.
///
/// A server takes a command through its phases: BeforeExecute; then QueueRequest, Execute or the trip to another
/// server; then AfterExecute and Log. `firstHop` says that this is the first server that the command reaches, and
/// `direct` that it ends here: it is for this server, or for one that is off line.
class CZulCmdRep : public CZulSharedRep {
 public:
  enum TYPE { DatabaseCommand = 0, InProcessCommand = 1 };

  static const CZulClassInfo classCZulCmdRep;

  explicit CZulCmdRep(bool requiresLogin = true, bool requiresLogging = false);
  /// The copy has an exception of its own and no lock.
  CZulCmdRep(const CZulCmdRep& other);
  ~CZulCmdRep() override;

  virtual const zul::CommandTraits& Traits() const;
  TYPE Type() const { return Traits().inProcess ? InProcessCommand : DatabaseCommand; }
  /// Those of the class's traits, unless the command's own arguments chose otherwise.
  bool RequiresLogin() const { return m_RequiresLogin; }
  bool RequiresLogging() const { return m_RequiresLogging; }

  /// Checks rights and fills in defaults. False ends the command here, without an error.
  virtual bool BeforeExecute(bool firstHop, bool direct);
  /// True when the change went into a server's command cache, which then stands in for Execute.
  virtual bool QueueRequest();
  virtual void Execute();
  virtual void Execute(CZulODBCConnection& database);
  /// Brings the shared data up to date and tells the listeners; `done` is false after a failure. True lets the change
  /// be logged.
  virtual bool AfterExecute(bool done, bool firstHop, bool direct);
  /// Keeps the change for a destination that is off line.
  virtual void Log();

  /// The record that repeats the change later. Asked for on the sender's thread, and only when a command that requires
  /// logging leaves for another server.
  virtual CZulLogEntry MakeLogEntry() const;

  /// The payload of each direction; a command hides these with its own.
  void Request(auto& /*wire*/) {}
  void Reply(auto& /*wire*/) {}

  CZulRep* Clone() const override;
  void Dump(CZulDump& dump) const override;
  const CZulClassInfo* GetClassInfo() const override;
  void SendTo(CZulStream& stream) const override;
  void ReceiveFrom(CZulStream& stream) override;

 protected:
  void SetRequirements(bool login, bool logging);

  /// Whether this request arrived on a socket.
  bool IsFromPeer() const { return m_FromPeer; }
  /// False for a replayed change, which the local copy already has.
  bool Recurses() const { return m_Recurse; }

  /// The failure that AfterExecute is told of; null when there was none.
  const CZulException* GetException() const { return m_Exception.get(); }
  zul::LID GetDestinationLID() const { return m_DestinationLID; }

  /// As those of CZulCmd.
  void SetLock(CZulLock* lock);
  void ConvertLock(CZulLock* lock);
  void Unlock();

  /// The command's own part of a dump, after its class name and the common fields: a line for each field, its label
  /// followed by the value, which the dump shows brief.
  virtual void DumpFields(CZulDump& dump) const;

 private:
  friend class CZulCmd;
  friend class CZulCmdTransportRep;
  friend class zul::Dispatch;

  struct OwnedException : std::unique_ptr<CZulException> {
    OwnedException() = default;
    OwnedException(const OwnedException& other);
  };
  struct OwnedLock : std::unique_ptr<CZulLock> {
    OwnedLock() = default;
    OwnedLock(const OwnedLock& /*other*/) : unique_ptr() {}
  };

  void RequestHeader(auto wire);
  void ReceiveReplyHeader(CZulStream& stream);

  CZulThreadData* m_ThreadData = nullptr;
  OwnedException m_Exception;
  OwnedLock m_Lock;
  CZulLogEntry m_LogEntry;
  CZulUser m_RealUser;
  CZulUser m_EffectiveUser;
  zul::LID m_DestinationLID = 0;
  int32_t m_Hops = 0;
  int32_t m_MaxHops = 0;
  bool m_RequiresLogin;
  bool m_RequiresLogging;
  bool m_IsSystemUser;
  bool m_IsConflictFreeZone;
  bool m_StreamError = false;
  bool m_Recurse = true;
  bool m_FromPeer = false;
  mutable bool m_Outgoing = false;
};
