#include "commands/session/CZulSlotCreateCmd.h"

#include "platform/Process.h"
#include "servers/CZulSlotConnection.h"

using namespace zul;

CZulSlotCreateCmdRep::CZulSlotCreateCmdRep() : m_ClientProcessId(CurrentProcessId()) {}

void CZulSlotCreateCmdRep::Execute() {
  if (!CZulSlotConnection::m_CreateNewService) throw CZulException(Error::InvalidLocalServerUse);
  m_SlotName = CZulSlotConnection::m_CreateNewService(m_ClientProcessId);
  m_ServerProcessId = CurrentProcessId();
}
