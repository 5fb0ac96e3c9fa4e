/*
 * Carries the identity of the object an error concerns. It copies location, data ID and scope
 * instead of keeping the handle, so later changes to the OID do not alter the report.
 */
#include <zul/foundation/CZulDump.h>
#include <zul/servers/CZulServer.h>
#include <zul/values/CZulOIDException.h>

#include "foundation/ExceptionTemplate.h"

using namespace zul;

template class CZulExceptionT<CZulOIDException>;

CZulOIDException::CZulOIDException(TYPE type, std::source_location where) : CZulExceptionT(type, where) {}

CZulOIDException::CZulOIDException(TYPE type, const CZulOID& oid, std::source_location where)
    : CZulOIDException(type, oid, where.file_name(), static_cast<int>(where.line())) {}

// A null OID is accepted and recorded as the local location, ID 0 and NoScope.
CZulOIDException::CZulOIDException(TYPE type, const CZulOID& oid, const char* file, int line)
    : CZulExceptionT(type, file, line), m_LID(oid.GetLocationID()), m_DID(oid.GetDataID()), m_Scope(oid.GetScope()) {}

CZulOID CZulOIDException::GetOID() const {
  const CZulServer server = CZulServer::FindServer(m_LID);
  // Looks the object up anew, so the result may be null if its server is not found.
  return server.IsNull() ? CZulOID() : server.FindAnyOID(m_DID, m_Scope, /*mustExist=*/false);
}

void CZulOIDException::Dump(CZulDump& dump) const {
  CZulException::Dump(dump);
  dump << "    OID Data: " << CZulOID::FindOID(m_LID, m_DID, m_Scope) << endl;
}
