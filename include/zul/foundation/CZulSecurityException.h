#pragma once

#include <zul/foundation/CZulExceptionT.h>

/// The user lacks a right or a privilege.
class CZulSecurityException : public CZulExceptionT<CZulSecurityException> {
 public:
  static constexpr const char* kClassName = "CZulSecurityException";

  explicit CZulSecurityException(TYPE type = TYPE::Unknown,
                                 std::source_location where = std::source_location::current());
  CZulSecurityException(TYPE type, const char* file, int line);
};

extern template class CZulExceptionT<CZulSecurityException>;
