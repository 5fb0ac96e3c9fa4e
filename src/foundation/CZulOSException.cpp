/*
 * Adds an operating system error number to an exception, given directly or taken from a
 * std::system_error. Dump prints it after the base part.
 */
#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulOSException.h>

#include "foundation/ExceptionTemplate.h"

using namespace zul;

template class CZulExceptionT<CZulOSException>;

CZulOSException::CZulOSException(TYPE type, int32_t osError, std::source_location where)
    : CZulExceptionT(type, where), m_OSError(osError) {}

// Only the number is kept; the category and text of the system_error are dropped.
CZulOSException::CZulOSException(const std::system_error& error, std::source_location where)
    : CZulOSException(Error::OperatingSystem, error.code().value(), where) {}

CZulOSException::CZulOSException(TYPE type, int32_t osError, const char* file, int line)
    : CZulExceptionT(type, file, line), m_OSError(osError) {}

void CZulOSException::ShowMessage() const {}
void CZulOSException::ShowMessage(const CZulString& /*caughtFile*/, int /*caughtLine*/) const {}

void CZulOSException::Dump(CZulDump& dump) const {
  CZulException::Dump(dump);
  dump << "    OS Error: " << m_OSError << endl;
}
