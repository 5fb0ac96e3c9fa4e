#include "servers/CZulServerRep.h"

#include <zul/foundation/CZulRegistry.h>

#include "database/Records.h"
#include "foundation/Text.h"

using namespace zul;

CZulServerRep::CZulServerRep(const CZulString& name) : m_Name(AsStored(name)) {}

CZulString CZulServerRep::AsStored(const CZulString& text) {
  return CZulString(CutToCharacters(text.View(), ServerText::kCharacters));
}

void CZulServerRep::SendTo(CZulStream& stream) const {
  CZulDataRep::SendTo(stream);
  WireWriter wire{stream};
  const_cast<CZulServerRep&>(*this).Fields(wire);
}

void CZulServerRep::ReceiveFrom(CZulStream& stream) {
  CZulDataRep::ReceiveFrom(stream);
  WireReader wire{stream};
  Fields(wire);
}

CZulODBCServerRep::CZulODBCServerRep(const CZulString& name) : CZulRepT(name) {}

CZulODBCServerRep::~CZulODBCServerRep() = default;

uint16_t CZulTCPIPServerRep::PortOrDefault(uint16_t port) {
  return port != 0 ? port : static_cast<uint16_t>(CZulRegistry::Get(CZulRegistry::TCPIPPortNumber));
}

CZulTCPIPServerRep::CZulTCPIPServerRep(const CZulString& name, const CZulString& address, uint16_t port)
    : CZulRepT(name), m_Address(AsStored(address)), m_Port(PortOrDefault(port)) {}

CZulTCPIPServerRep::~CZulTCPIPServerRep() = default;
