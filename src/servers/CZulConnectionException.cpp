#include <zul/servers/CZulConnectionException.h>

#include "foundation/ExceptionTemplate.h"

using namespace zul;

template class CZulExceptionT<CZulConnectionException, CZulOSException>;

CZulConnectionException::CZulConnectionException(TYPE type, const CZulServer& server, int32_t osError,
                                                 std::source_location where)
    : CZulConnectionException(type, server, osError, where.file_name(), static_cast<int>(where.line())) {}

CZulConnectionException::CZulConnectionException(TYPE type, const CZulServer& server, int32_t osError, const char* file,
                                                 int line)
    : CZulExceptionT(type, osError, file, line), m_Server(server) {
  m_Server.TakeOffLine(*this);
}

void CZulConnectionException::BreakConnection() const {
  if (!m_Server.IsNull()) m_Server.HandleBrokenConnection(*this);
}

void CZulConnectionException::SendTo(CZulStream& stream) const {
  CZulExceptionT::SendTo(stream);
  stream << m_Server.GetLocationID() << m_Server.GetDataID();
}

void CZulConnectionException::ReceiveFrom(CZulStream& stream) {
  CZulExceptionT::ReceiveFrom(stream);
  OIDKey record;
  WireReader{stream}(record);
  m_Server = CZulServer::FindServer(record.lid, record.did, /*throwIfMissing=*/false);
  if (!stream.IsPeerRequest()) BreakConnection();
}
