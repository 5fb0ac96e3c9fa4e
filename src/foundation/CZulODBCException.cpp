/*
 * Carries an ODBC failure with its SQL state, error text and native error number. The constructor
 * copies the texts into fixed buffers, the getters copy them out as narrow or wide characters, and
 * Dump and the message functions print them.
 */
#include <zul/foundation/CZulDump.h>
#include <zul/foundation/CZulODBCException.h>

#include "foundation/ExceptionTemplate.h"
#include "foundation/Text.h"

using namespace zul;

template class CZulExceptionT<CZulODBCException>;

CZulODBCException::CZulODBCException(TYPE type, std::string_view sqlState, std::string_view sqlError,
                                     int32_t nativeError, std::source_location where)
    : CZulExceptionT(type, where), m_NativeError(nativeError) {
  // The views may point at text that is gone by the time the exception is caught, hence the
  // copies; each size is the limit of its buffer.
  CopyText(sqlError, m_SQLError, kErrorSize);
  CopyText(sqlState, m_SQLState, kStateSize);
}

char* CZulODBCException::GetSQLState(char* buffer, int size) const { return CopyText(m_SQLState, buffer, size); }
char16_t* CZulODBCException::GetSQLState(char16_t* buffer, int size) const {
  return CopyText(m_SQLState, buffer, size);
}
char* CZulODBCException::GetSQLError(char* buffer, int size) const { return CopyText(m_SQLError, buffer, size); }
char16_t* CZulODBCException::GetSQLError(char16_t* buffer, int size) const {
  return CopyText(m_SQLError, buffer, size);
}

void CZulODBCException::Dump(CZulDump& dump) const {
  CZulException::Dump(dump);
  dump << "  ODBC ERROR: " << m_SQLError << endl;
}

std::string CZulODBCException::MessageText() const {
  // Each %s reads up to a terminator, so both buffers must hold a terminated text.
  return Format("%s\n\nSQL state:  %s\nSQL error:  %s\n     File:  %s\n     Line:  %d\n", what(), m_SQLState,
                m_SQLError, GetFile(), GetLine());
}

std::string CZulODBCException::ExtraDetail() const {
  return Format("SQL state: %s, SQL error: %s\r\n%s", m_SQLState, m_SQLError, what());
}
