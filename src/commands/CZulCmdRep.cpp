#include "commands/CZulCmdRep.h"

#include <zul/foundation/CZulConflictFreeZone.h>
#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulLock.h>
#include <zul/foundation/CZulSystemUserScope.h>
#include <zul/servers/CZulServer.h>
#include <zul/servers/CZulSession.h>

#include "foundation/Wire.h"

using namespace zul;

namespace {

constexpr CommandTraits kBareTraits{.name = "CZulCmdRep", .login = true};

}  // namespace

bool zul::IsLocal(LID lid) { return lid == CZulServer::GetLocalLID(); }

const CZulClassInfo CZulCmdRep::classCZulCmdRep{kBareTraits.name, []() -> CZulStreamable* { return new CZulCmdRep; }};

CZulCmdRep::CZulCmdRep(bool requiresLogin, bool requiresLogging)
    : m_RequiresLogin(requiresLogin),
      m_RequiresLogging(requiresLogging),
      m_IsSystemUser(CZulSystemUserScope::IsSystemUser()),
      m_IsConflictFreeZone(CZulConflictFreeZone::IsConflictFreeZone()) {}

CZulCmdRep::CZulCmdRep(const CZulCmdRep& other) = default;

CZulCmdRep::~CZulCmdRep() = default;

CZulCmdRep::OwnedException::OwnedException(const OwnedException& other)
    : unique_ptr(other ? CZulException::Create(*other) : nullptr) {}

const CommandTraits& CZulCmdRep::Traits() const { return kBareTraits; }

bool CZulCmdRep::BeforeExecute(bool /*firstHop*/, bool /*direct*/) { return true; }

bool CZulCmdRep::QueueRequest() { return false; }

void CZulCmdRep::Execute() {}

void CZulCmdRep::Execute(CZulODBCConnection& /*database*/) {}

bool CZulCmdRep::AfterExecute(bool done, bool /*firstHop*/, bool /*direct*/) { return done; }

void CZulCmdRep::Log() {
  if (!m_RequiresLogging || m_LogEntry.IsNull() || m_DestinationLID == CZulServer::GetLocalLID()) return;
  CZulServer::FindServer(m_DestinationLID).AddEntry(m_LogEntry);
}

CZulLogEntry CZulCmdRep::MakeLogEntry() const { return {}; }

void CZulCmdRep::SetRequirements(bool login, bool logging) {
  m_RequiresLogin = login;
  m_RequiresLogging = logging;
}

void CZulCmdRep::SetLock(CZulLock* lock) {
  static_cast<void>(m_Lock.release());
  m_Lock.reset(lock);
}

void CZulCmdRep::ConvertLock(CZulLock* lock) { m_Lock.reset(lock); }

void CZulCmdRep::Unlock() {
  if (m_Lock) m_Lock->Unlock();
}

CZulRep* CZulCmdRep::Clone() const { return new CZulCmdRep(*this); }

void CZulCmdRep::Dump(CZulDump& dump) const {
  dump << Traits().dumpName << ' ' << endl << indent;
  dump << "RealUser: " << m_RealUser << " EffectiveUser: " << m_EffectiveUser << " DestinationLID: " << m_DestinationLID
       << " RequiresLogin: " << m_RequiresLogin << " RequiresLogging: " << m_RequiresLogging << " Hops: " << m_Hops
       << " MaxHops: " << m_MaxHops << " Outgoing: " << m_Outgoing << " IsSystemUser: " << m_IsSystemUser << endl
       << "IsConflictFreeZone: " << m_IsConflictFreeZone << endl;
  {
    const BriefScope fields(dump);
    DumpFields(dump);
  }
  dump << unindent;
}

void CZulCmdRep::DumpFields(CZulDump& /*dump*/) const {}

const CZulClassInfo* CZulCmdRep::GetClassInfo() const { return &classCZulCmdRep; }

void CZulCmdRep::RequestHeader(auto wire) {
  wire(m_Hops, m_DestinationLID, m_RequiresLogging);
  if (m_Hops == 1 && m_RequiresLogging) wire(m_LogEntry);
  wire(m_Recurse, m_IsSystemUser, m_IsConflictFreeZone);
}

void CZulCmdRep::SendTo(CZulStream& stream) const {
  CZulSharedRep::SendTo(stream);
  m_Outgoing = stream.IsOutgoing();
  if (m_Outgoing) {
    const_cast<CZulCmdRep*>(this)->RequestHeader(WireWriter{stream});
    return;
  }
  stream << m_Hops << m_MaxHops << int32_t{m_Exception != nullptr};
  if (m_Exception) stream << *m_Exception << m_StreamError;
}

void CZulCmdRep::ReceiveFrom(CZulStream& stream) {
  const CZulClassInfo* sentClass = nullptr;
  stream >> sentClass;
  m_Outgoing = stream.IsOutgoing();
  if (m_Outgoing) {
    RequestHeader(WireReader{stream});
    m_RealUser.Rebind(CZulSession::GetRealUser(m_DestinationLID));
    m_EffectiveUser.Rebind(CZulSession::GetEffectiveUser(m_DestinationLID));
  } else {
    ReceiveReplyHeader(stream);
  }

  // A server that could not make sense of a request answers with a bare command, and there is no payload to read.
  const bool payloadFollows = sentClass == GetClassInfo() && !m_StreamError;
  if (payloadFollows) return;
  if (m_Exception) m_Exception->ThrowException();
  throw CZulException(Error::StreamRead);
}

void CZulCmdRep::ReceiveReplyHeader(CZulStream& stream) {
  int32_t failed = 0;
  stream >> m_Hops >> m_MaxHops >> failed;
  m_Exception.reset();
  m_StreamError = false;
  if (failed == 0) return;
  m_Exception.reset(stream.CreateObject<CZulException>());
  if (!m_Exception) throw CZulException(Error::StreamRead);
  stream >> m_StreamError;
}
