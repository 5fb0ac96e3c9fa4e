#include <zul/commands/CZulCmdTransport.h>
#include <zul/servers/CZulConnection.h>

#include "commands/CZulCmdTransportRep.h"

using namespace zul;

constinit const CZulCmdTransport CZulCmdTransport::NoTransport;
const CZulClassInfo CZulCmdTransport::classCZulCmdTransport{"CZulCmdTransport",
                                                            []() -> CZulStreamable* { return new CZulCmdTransport; }};

CZulCmdTransport::CZulCmdTransport(CZulCmdTransportRep* rep) : CZulHandle(rep) {}

CZulCmdTransport::CZulCmdTransport(const CZulCmd& command) : CZulHandle(new CZulCmdTransportRep(command)) {}

CZulCmdTransport::~CZulCmdTransport() = default;

LID CZulCmdTransport::GetDestinationLID() const { return Rep().m_DestinationLID; }

void CZulCmdTransport::SetDestinationLID(LID lid) { Rep().m_DestinationLID = lid; }

void CZulCmdTransport::SendTransport(const CZulConnection& connection) {
  SetDestinationLID(connection.GetLocationID());
  ResetException();
  const int32_t hops = Rep().m_Hops;
  Rep().m_MaxHops = Rep().m_Hops = hops + 1;
  try {
    connection.PutTransport(*this);
    connection.GetTransport(*this);
  } catch (const CZulException& exception) {
    SetException(exception);
  }
  Rep().m_Hops = hops;
}

CZulCmd CZulCmdTransport::GetCommand() { return IsNull() ? CZulCmd::NoCommand : Rep().GetCommand(); }

CZulMemoryBlock CZulCmdTransport::GetMemoryBlock() { return Rep().GetMemoryBlock(); }

void CZulCmdTransport::SetException(const CZulException& exception) {
  RepOrBare().m_Command.SetException(exception);
  Rep().m_BlockPending = false;
}

void CZulCmdTransport::SetStreamError(bool streamError) { RepOrBare().m_Command.SetStreamError(streamError); }

void CZulCmdTransport::ResetException() {
  if (!IsNull()) Rep().m_Command.ResetException();
}

void CZulCmdTransport::CheckException() {
  if (!IsNull() && (Rep().m_AlwaysExecute || Rep().m_Hops <= 1)) GetCommand().CheckException();
}

const CZulClassInfo* CZulCmdTransport::GetClassInfo() const { return &classCZulCmdTransport; }

void CZulCmdTransport::ReceiveFrom(CZulStream& stream) {
  if (IsNull()) {
    CZulHandle::ReceiveFrom(stream);
  } else {
    OwnRepAs<CZulCmdTransportRep>()->ReceiveFrom(stream);
  }
}

bool CZulCmdTransport::CanHold(const CZulRep& rep) const {
  return dynamic_cast<const CZulCmdTransportRep*>(&rep) != nullptr;
}

CZulCmdTransportRep& CZulCmdTransport::Rep() const { return *RepAs<CZulCmdTransportRep>(); }

CZulCmdTransportRep& CZulCmdTransport::RepOrBare() {
  if (IsNull()) SetRep(new CZulCmdTransportRep);
  return Rep();
}
