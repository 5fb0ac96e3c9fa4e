/*
 * Builds server records and moves them over a stream. Sending and receiving both run the base
 * class first and then the one Fields list, so the two directions cannot differ in order.
 * Constructors cut the texts and settle the port.
 */
#include "servers/CZulServerRep.h"

#include <limits>

#include <zul/foundation/CZulException.h>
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
  // Fields cannot be const because ReceiveFrom fills the members through it, hence the cast.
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
  if (port != 0) return port;
  const int32_t setting = CZulRegistry::Get(CZulRegistry::TCPIPPortNumber);
  // Checked before narrowing, which would turn 65536 into port 0 and -1 into 65535.
  if (setting < 1 || setting > std::numeric_limits<uint16_t>::max()) throw CZulException(Error::Registry);
  return static_cast<uint16_t>(setting);
}

// Port 0 is resolved here, so even a default-constructed record reads the setting and can throw.
CZulTCPIPServerRep::CZulTCPIPServerRep(const CZulString& name, const CZulString& address, uint16_t port)
    : CZulRepT(name), m_Address(AsStored(address)), m_Port(PortOrDefault(port)) {}

CZulTCPIPServerRep::~CZulTCPIPServerRep() = default;
