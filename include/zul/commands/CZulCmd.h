#pragma once

#include <zul/foundation/CZulHandle.h>
#include <zul/values/Scope.h>

class CZulCmdRep;
class CZulConnection;
class CZulException;
class CZulLock;
class CZulThreadData;
class CZulUser;

namespace zul {
class Dispatch;
}

/// A request to a server and, afterwards, its results. Copies share one command and see each other's changes.
class CZulCmd : public CZulHandle {
 public:
  static const CZulCmd NoCommand;
  static const CZulClassInfo classCZulCmd;

  constexpr CZulCmd() = default;
  explicit CZulCmd(CZulCmdRep* rep);
  ~CZulCmd() override;

  /// The caller's end: sends the command, becomes its reply, and throws what the server raised. A command that needs a
  /// login on another server raises InvalidUser, unsent, when the session has none there.
  void SendCommand(const CZulConnection& connection);
  /// The server's end: takes one request from `inbound`, answers it, and returns the command as it was answered, which
  /// is empty when it was only relayed. Throws only when not even a failure can be answered.
  static CZulCmd HandleCommand(const CZulConnection& inbound);

  /// Of the thread that waits for the command on a slot.
  CZulThreadData* GetThreadData() const;
  void SetThreadData(CZulThreadData* data);
  /// Set only in a command for another server.
  CZulUser GetRealUser() const;
  void SetRealUser(const CZulUser& user);
  CZulUser GetEffectiveUser() const;
  void SetEffectiveUser(const CZulUser& user);
  zul::LID GetDestinationLID() const;

  /// Null when the command has not failed.
  const CZulException* GetException() const;
  /// Keeps a copy. Here and in SetStreamError an empty handle first becomes a bare command, which can carry it.
  void SetException(const CZulException& exception);
  void ResetException();
  /// Throws the exception, if there is one, and keeps it.
  void CheckException() const;
  /// Says that the reply has no payload, so that its reader throws the exception at once.
  void SetStreamError(bool streamError);

  /// For a replayed change, which is not to be repeated on the local copy.
  void SetNoRecurse(bool noRecurse);
  bool GetNoRecurse() const;

  /// The command owns `lock`, and holds it until its reply is handed back. One that it had before stays locked.
  void SetLock(CZulLock* lock);
  /// The same, but releases the one that it had.
  void ConvertLock(CZulLock* lock);
  void Unlock();

  const CZulClassInfo* GetClassInfo() const override;
  /// A reply is read into the request, or into a copy of it if another handle shares it.
  void ReceiveFrom(CZulStream& stream) override;

 protected:
  void SendToServer(zul::LID destination);
  void SendToLocalServer();

  bool CanHold(const CZulRep& rep) const override;

 private:
  friend class CZulCmdTransportRep;
  friend class CZulDBConnectionRep;
  friend class zul::Dispatch;

  CZulCmdRep& Rep() const;
  CZulCmdRep& RepOrBare();
  void PrepareForOtherServer(zul::LID destination);
};
