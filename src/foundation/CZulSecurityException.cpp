/*
 * Instantiates the exception template for CZulSecurityException, whose two constructors just pass
 * the error type and source position on.
 */
#include <zul/foundation/CZulSecurityException.h>

#include "foundation/ExceptionTemplate.h"

template class CZulExceptionT<CZulSecurityException>;

CZulSecurityException::CZulSecurityException(TYPE type, std::source_location where) : CZulExceptionT(type, where) {}

CZulSecurityException::CZulSecurityException(TYPE type, const char* file, int line)
    : CZulExceptionT(type, file, line) {}
