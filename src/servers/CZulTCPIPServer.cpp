/*
 * Gives a server reached over TCP/IP its identifier representation and the handle that callers
 * use. The handle's constructor builds the representation around a name, an address and a port,
 * then sends a command that inserts the server. CreateConnection later reads address and port back
 * from that data to open the caller's end of a connection. The getters and the setter reach the
 * same data, each through an accessor that lasts for one statement.
 */
#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulRegistry.h>
#include <zul/servers/CZulConnection.h>
#include <zul/servers/CZulTCPIPServer.h>

#include "commands/server/RecordCommands.h"
#include "servers/CZulServerOIDRep.h"
#include "servers/CZulTCPIPConnection.h"
#include "values/CZulOIDRepT.h"

using namespace zul;

namespace {

class CZulTCPIPServerOIDRep final : public CZulOIDRepT<CZulTCPIPServerOIDRep, CZulTCPIPServerRep, CZulServerOIDRep> {
 public:
  static constexpr const char* kClassName = "CZulTCPIPServerOIDRep";

  using CZulOIDRepT::CZulOIDRepT;

  CZulConnection CreateConnection() override;
  void Dump(CZulDump& dump) const override;
};

const OIDKind kTCPIPServers = OIDKind::Of<CZulTCPIPServerOIDRep>({Scope::TCPIPServer});

CZulConnection CZulTCPIPServerOIDRep::CreateConnection() {
  CZulString address;
  uint16_t port = 0;
  {
    // The accessor lives only in this block. Address and port are copied out and it is gone before
    // the connect, which pauses a second after each refused attempt that is to be repeated.
    const CZulTCPIPServerOIDRepReadAccessor data(Self());
    address = data->m_Address;
    port = data->m_Port.Get();
  }
  return CZulTCPIPConnection(Handle(), address, port);
}

void CZulTCPIPServerOIDRep::Dump(CZulDump& dump) const {
  const CZulTCPIPServerOIDRepReadAccessor data(Self());
  const BriefScope scope(dump, "CZulTCPServer:");
  if (!scope.WasVerbose()) {
    dump << data->m_Name << " (" << data->m_LID.Get() << "): " << data->m_Address << ", " << data->m_Port.Get();
    return;
  }
  dump << endl << indent;
  dump << "Name: " << data->m_Name << endl;
  dump << "LID: " << data->m_LID.Get() << endl;
  dump << "DID: current " << data->m_CurrentDID.Get() << ", max " << data->m_MaxDID.Get() << endl;
  dump << "Address: " << data->m_Address << endl;
  dump << "Port: " << data->m_Port.Get() << endl;
  dump << "IPAddress: " << data->m_IPAddress << endl;
  dump << unindent;
}

}  // namespace

CZulTCPIPServer::CZulTCPIPServer(const CZulString& name, const CZulString& address, uint16_t port,
                                 const CZulServer& owner)
    : CZulServer(new CZulTCPIPServerOIDRep(owner, Scope::TCPIPServer, new CZulTCPIPServerRep(name, address, port))) {
  CZulServerInsertCmd(*this).Send(GetLocationID());
}

bool CZulTCPIPServer::CanName(Scope scope) const { return scope == Scope::TCPIPServer; }

CZulString CZulTCPIPServer::GetAddress() const { return CZulTCPIPServerOIDRepReadAccessor(&Rep())->m_Address; }
CZulString CZulTCPIPServer::GetIPAddress() const { return CZulTCPIPServerOIDRepReadAccessor(&Rep())->m_IPAddress; }

void CZulTCPIPServer::SetIPAddress(const CZulString& address) const {
  CZulTCPIPServerOIDRepWriteAccessor(&Rep())->m_IPAddress = address;
}

uint16_t CZulTCPIPServer::GetPort() const {
  const uint16_t port = PlainAccessor<CZulTCPIPServerRep>(&Rep())->m_Port;
  // A port equal to the registry's number is reported as 0: with 1500 in the registry, a stored
  // 1500 gives 0 and a stored 1600 gives 1600. CreateConnection uses the stored number, so 0 never
  // reaches a connect by this path.
  return int32_t{port} == CZulRegistry::Get(CZulRegistry::TCPIPPortNumber) ? 0 : port;
}
