/*
 * Makes server handles for ODBC servers: the constructor puts the name into a new record, and the
 * record into a representation whose connections are made as CZulDBConnection.
 */
#include <zul/servers/CZulODBCServer.h>

#include "servers/CZulDBConnection.h"
#include "servers/CZulServerOIDRep.h"
#include "values/CZulOIDRepT.h"

using namespace zul;

namespace {

class CZulODBCServerOIDRep final : public CZulOIDRepT<CZulODBCServerOIDRep, CZulODBCServerRep, CZulServerOIDRep> {
 public:
  static constexpr const char* kClassName = "CZulODBCServerOIDRep";

  using CZulOIDRepT::CZulOIDRepT;

  CZulConnection CreateConnection() override { return CZulDBConnection(Handle()); }
  void Dump(CZulDump& dump) const override { DumpAs(dump, "CZulODBCServer:  "); }
};

const OIDKind kODBCServers = OIDKind::Of<CZulODBCServerOIDRep>({Scope::ODBCServer});

}  // namespace

CZulODBCServer::CZulODBCServer(const CZulString& name, const CZulServer& owner)
    : CZulServer(new CZulODBCServerOIDRep(owner, Scope::ODBCServer, new CZulODBCServerRep(name))) {}

// Narrower than the base class, which takes whatever IsServerScope accepts: a handle of this type
// names nothing but an ODBC server.
bool CZulODBCServer::CanName(Scope scope) const { return scope == Scope::ODBCServer; }
