#include <zul/foundation/CZulDTFException.h>
#include <zul/foundation/CZulDump.h>

#include "foundation/ExceptionTemplate.h"
#include "foundation/Text.h"

using namespace zul;

template class CZulExceptionT<CZulDTFException>;

CZulDTFException::CZulDTFException(TYPE type, int32_t nativeError, std::string_view dtfError,
                                   std::source_location where)
    : CZulDTFException(type, nativeError, dtfError, where.file_name(), static_cast<int>(where.line())) {}

CZulDTFException::CZulDTFException(TYPE type, int32_t nativeError, std::string_view dtfError, const char* file,
                                   int line)
    : CZulExceptionT(type, file, line), m_NativeError(static_cast<int16_t>(nativeError)) {
  CopyText(dtfError, m_DTFError, kErrorSize);
}

char* CZulDTFException::GetDTFError(char* buffer, int size) const { return CopyText(m_DTFError, buffer, size); }

void CZulDTFException::ShowMessage(const CZulString& /*caughtFile*/, int /*caughtLine*/) const {}

void CZulDTFException::Dump(CZulDump& dump) const {
  CZulException::Dump(dump);
  dump << "   DTF ERROR: " << m_NativeError << endl;
}

std::string CZulDTFException::MessageText() const {
  return Format("ZulException: %s File:  %s\n Line:  %d\n", what(), GetFile(), GetLine());
}
