#include "commands/CZulCmdTransportRep.h"

#include <zul/foundation/CZulManagerClientDump.h>
#include <zul/foundation/CZulMemoryBlockStream.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/servers/CZulSession.h>

#include "values/OIDWire.h"

using namespace zul;

namespace {

/// The one "Message Display Level" at which the size of each block is logged.
constexpr int32_t kShowSizesLevel = 5;

/// Decides by the class inside the block, before any of its fields is read: the envelope's token can lie.
bool AdmitFromPeer(const CZulStreamable& object, const void* /*context*/) {
  const auto* command = dynamic_cast<const CZulCmdRep*>(&object);
  if (!command || !command->Traits().fromPeers) throw CZulException(Error::InvalidCommand);
  return true;
}

/// A peer may name no users, and then its request runs as nobody. Users that it names must exist and may log in
/// remotely, and the real one must be allowed to act as the effective one.
void CheckPeerUsers(const CZulUser& real, const CZulUser& effective) {
  if (real == CZulUser::Nobody && effective == CZulUser::Nobody) return;
  const auto mayLogIn = [](const CZulUser& user) {
    return user != CZulUser::Nobody && !user.IsDeleted() && user.GetRemoteLoginAllowed();
  };
  try {
    if (mayLogIn(real) && mayLogIn(effective) && effective.CanProxy(real)) return;
  } catch (const CZulException&) {
    // Whoever cannot be found does not exist.
  }
  throw CZulException(Error::InvalidUser);
}

}  // namespace

const CZulClassInfo CZulCmdTransportRep::classCZulCmdTransportRep{
    "CZulCmdTransportRep", []() -> CZulStreamable* { return new CZulCmdTransportRep; }};

CZulCmdTransportRep::CZulCmdTransportRep() = default;

CZulCmdTransportRep::CZulCmdTransportRep(const CZulCmd& command)
    : m_ClassToken(command.IsNull() ? 0 : command.Rep().GetClassInfo()->GetClassNameToken()), m_Command(command) {}

const CZulCmd& CZulCmdTransportRep::HeldCommand() {
  if (!m_Command.IsNull()) {
    CZulCmdRep& command = m_Command.Rep();
    command.m_DestinationLID = m_DestinationLID;
    command.m_Hops = m_Hops;
    command.m_MaxHops = m_MaxHops;
  }
  return m_Command;
}

CZulCmd CZulCmdTransportRep::GetCommand() {
  if (m_BlockPending && m_Block.GetSize() != 0 && CZulClassInfo::FindClassInfo(m_ClassToken)) ReadBlock();
  return HeldCommand();
}

void CZulCmdTransportRep::ReadBlock() {
  m_BlockPending = false;
  CZulMemoryBlockStream stream(m_Block);
  stream.SetOutgoing(m_Outgoing);
  if (m_Outgoing) {
    ReadRequest(stream);
  } else {
    stream >> m_Command;
  }
}

void CZulCmdTransportRep::ReadRequest(CZulStream& stream) {
  if (m_FromPeer) stream.SetPeerRequest(&m_Copies);
  CZulUser real;
  CZulUser effective;
  WireReader{stream}(ById(real), ById(effective));
  if (!m_FromPeer) {
    if (real != CZulUser::Nobody) CZulSession::SetUser(real, effective);
    stream >> m_Command;
    return;
  }

  auto* command = static_cast<CZulCmdRep*>(stream.CreateObject(AdmitFromPeer, nullptr));
  if (!command) return;
  command->m_FromPeer = true;
  m_Command.SetRep(command);
  if (!command->m_IsSystemUser) CheckPeerUsers(real, effective);
  if (real == CZulUser::Nobody) return;
  CZulSession::SetUser(real, effective);
  command->m_RealUser.Rebind(CZulSession::GetRealUser(command->m_DestinationLID));
  command->m_EffectiveUser.Rebind(CZulSession::GetEffectiveUser(command->m_DestinationLID));
}

CZulMemoryBlock CZulCmdTransportRep::GetMemoryBlock() {
  if (!m_Command.IsNull() || m_Block.GetSize() == 0) WriteBlock();
  if (CZulRegistry::Get(CZulRegistry::MessageDisplayLevel) == kShowSizesLevel) {
    CZulManagerClientDump() << "Command Size: " << m_Block.GetSize() << endl;
  }
  return m_Block;
}

void CZulCmdTransportRep::WriteBlock() {
  CZulMemoryBlock block;
  CZulMemoryBlockStream stream(block, CZulStream::Out);
  stream.SetOutgoing(m_Outgoing);
  if (m_Outgoing) {
    CZulUser real = m_Command.IsNull() ? CZulUser::Nobody : m_Command.GetRealUser();
    CZulUser effective = m_Command.IsNull() ? CZulUser::Nobody : m_Command.GetEffectiveUser();
    WireWriter{stream}(ById(real), ById(effective));
  }
  stream << m_Command;
  if (!m_Outgoing) CZulSession::RemoveServer(m_DestinationLID);
  m_Block = stream.GetBlock();
}

void CZulCmdTransportRep::TakeReply(const CZulCmdTransportRep& reply) {
  m_MaxHops = reply.m_MaxHops;
  m_Outgoing = reply.m_Outgoing;
  m_BlockPending = reply.m_BlockPending;
  m_Command = reply.m_Command;
  m_Block = reply.m_Block;
}

CZulCmdTransportRep::CallersHold CZulCmdTransportRep::CountCallersHold() const {
  CallersHold hold{.transportReferences = ReferenceCount()};
  if (!m_Command.IsNull()) {
    hold.command = &m_Command.Rep();
    hold.commandReferences = hold.command->ReferenceCount() - 1;
  }
  return hold;
}

// The command goes first, while the transport may still hold it.
void CZulCmdTransportRep::ReleaseCallersHold(CZulCmdTransportRep* transport, const CallersHold& hold) {
  for (int32_t left = hold.commandReferences; hold.command && left > 0; --left) hold.command->RemoveReference();
  for (int32_t left = hold.transportReferences; left > 0; --left) transport->RemoveReference();
}

CZulCmdTransportRep* CZulCmdTransportRep::Clone() const { return new CZulCmdTransportRep(*this); }

const CZulClassInfo* CZulCmdTransportRep::GetClassInfo() const { return &classCZulCmdTransportRep; }

void CZulCmdTransportRep::Header(auto wire) {
  if (m_Outgoing) {
    wire(m_Hops, m_DestinationLID, m_AlwaysExecute, m_ClassToken);
  } else {
    wire(m_Hops, m_MaxHops);
  }
}

void CZulCmdTransportRep::SendTo(CZulStream& stream) const {
  auto& self = const_cast<CZulCmdTransportRep&>(*this);
  self.m_Outgoing = stream.IsOutgoing();
  // The block is made first, so that a command that cannot be written leaves the stream fit for a failure's reply.
  const CZulMemoryBlock block = self.GetMemoryBlock();
  CZulSharedRep::SendTo(stream);
  self.Header(WireWriter{stream});
  stream << block;
}

void CZulCmdTransportRep::ReceiveFrom(CZulStream& stream) {
  const CZulClassInfo* sentClass = nullptr;
  stream >> sentClass;
  if (sentClass != GetClassInfo()) throw CZulException(Error::StreamRead);
  m_Outgoing = stream.IsOutgoing();
  Header(WireReader{stream});
  stream >> m_Block;
  m_BlockPending = true;
}
