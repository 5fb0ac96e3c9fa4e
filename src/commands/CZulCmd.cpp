#include <zul/commands/CZulCmd.h>
#include <zul/commands/CZulCmdTransport.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulConnection.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>

#include "commands/CZulCmdRep.h"
#include "commands/Dispatch.h"

using namespace zul;

constinit const CZulCmd CZulCmd::NoCommand;
const CZulClassInfo CZulCmd::classCZulCmd{"CZulCmd", []() -> CZulStreamable* { return new CZulCmd; }};

CZulCmd::CZulCmd(CZulCmdRep* rep) : CZulHandle(rep) {}

CZulCmd::~CZulCmd() = default;

void CZulCmd::SendCommand(const CZulConnection& connection) {
  if (IsNull()) throw CZulException(Error::InvalidCommand);
  if (Rep().m_RequiresLogin || Rep().m_RequiresLogging) {
    const LID destination = connection.GetLocationID();
    if (destination != 0 && destination != CZulServer::GetLocalLID()) PrepareForOtherServer(destination);
  }
  CZulCmdTransport transport(*this);
  transport.SendTransport(connection);
  Rebind(transport.GetCommand());
  CheckException();
}

/// The local server works with the caller's own session and data. Another one has only what the command brings.
void CZulCmd::PrepareForOtherServer(LID destination) {
  if (Rep().m_RequiresLogin) {
    SetRealUser(CZulSession::GetRealUser(destination));
    SetEffectiveUser(CZulSession::GetEffectiveUser(destination));
    if (Rep().m_EffectiveUser == CZulUser::Nobody && !CZulSystemUserScope::IsSystemUser()) {
      throw CZulException(Error::InvalidUser);
    }
  }
  if (Rep().m_RequiresLogging) Rep().m_LogEntry.Rebind(Rep().MakeLogEntry());
}

CZulCmd CZulCmd::HandleCommand(const CZulConnection& inbound) { return Dispatch(inbound).Run(); }

void CZulCmd::SendToServer(LID destination) { SendCommand(CZulConnection::GetConnection(destination)); }

void CZulCmd::SendToLocalServer() { SendToServer(CZulServer::GetLocalLID()); }

CZulThreadData* CZulCmd::GetThreadData() const { return Rep().m_ThreadData; }

void CZulCmd::SetThreadData(CZulThreadData* data) { Rep().m_ThreadData = data; }

CZulUser CZulCmd::GetRealUser() const { return Rep().m_RealUser; }

void CZulCmd::SetRealUser(const CZulUser& user) { Rep().m_RealUser.Rebind(user); }

CZulUser CZulCmd::GetEffectiveUser() const { return Rep().m_EffectiveUser; }

void CZulCmd::SetEffectiveUser(const CZulUser& user) { Rep().m_EffectiveUser.Rebind(user); }

LID CZulCmd::GetDestinationLID() const { return Rep().m_DestinationLID; }

const CZulException* CZulCmd::GetException() const { return IsNull() ? nullptr : Rep().m_Exception.get(); }

void CZulCmd::SetException(const CZulException& exception) {
  RepOrBare().m_Exception.reset(CZulException::Create(exception));
}

void CZulCmd::ResetException() {
  if (IsNull()) return;
  Rep().m_Exception.reset();
  Rep().m_StreamError = false;
}

void CZulCmd::CheckException() const {
  if (const CZulException* exception = GetException()) exception->ThrowException();
}

void CZulCmd::SetStreamError(bool streamError) { RepOrBare().m_StreamError = streamError; }

void CZulCmd::SetNoRecurse(bool noRecurse) { Rep().m_Recurse = !noRecurse; }

bool CZulCmd::GetNoRecurse() const { return !Rep().m_Recurse; }

void CZulCmd::SetLock(CZulLock* lock) { Rep().SetLock(lock); }

void CZulCmd::ConvertLock(CZulLock* lock) { Rep().ConvertLock(lock); }

void CZulCmd::Unlock() {
  if (!IsNull()) Rep().Unlock();
}

const CZulClassInfo* CZulCmd::GetClassInfo() const { return &classCZulCmd; }

void CZulCmd::ReceiveFrom(CZulStream& stream) {
  if (IsNull()) {
    CZulHandle::ReceiveFrom(stream);
  } else {
    OwnRepAs<CZulCmdRep>()->ReceiveFrom(stream);
  }
}

bool CZulCmd::CanHold(const CZulRep& rep) const { return dynamic_cast<const CZulCmdRep*>(&rep) != nullptr; }

CZulCmdRep& CZulCmd::Rep() const { return *RepAs<CZulCmdRep>(); }

CZulCmdRep& CZulCmd::RepOrBare() {
  if (IsNull()) SetRep(new CZulCmdRep(/*requiresLogin=*/false, /*requiresLogging=*/false));
  return Rep();
}
