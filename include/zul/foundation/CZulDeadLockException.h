#pragma once

#include <zul/foundation/CZulExceptionT.h>

/// Waiting for a lock would have closed a circle of waiting threads. The lock was not taken.
class CZulDeadLockException : public CZulExceptionT<CZulDeadLockException> {
 public:
  static constexpr const char* kClassName = "CZulDeadLockException";

  explicit CZulDeadLockException(TYPE type = TYPE::DeadLock,
                                 std::source_location where = std::source_location::current());
  CZulDeadLockException(TYPE type, const char* file, int line);
};

extern template class CZulExceptionT<CZulDeadLockException>;
