#include <zul/foundation/CZulDeadLockException.h>

#include "foundation/ExceptionTemplate.h"

template class CZulExceptionT<CZulDeadLockException>;

CZulDeadLockException::CZulDeadLockException(TYPE type, std::source_location where) : CZulExceptionT(type, where) {}

CZulDeadLockException::CZulDeadLockException(TYPE type, const char* file, int line)
    : CZulExceptionT(type, file, line) {}
