#pragma once

#include <system_error>

#include <zul/foundation/CZulExceptionT.h>

/// A call of the operating system failed. Such an exception is never shown to the user.
class CZulOSException : public CZulExceptionT<CZulOSException> {
 public:
  static constexpr const char* kClassName = "CZulOSException";

  explicit CZulOSException(TYPE type = TYPE::OperatingSystem, int32_t osError = 0,
                           std::source_location where = std::source_location::current());
  explicit CZulOSException(const std::system_error& error,
                           std::source_location where = std::source_location::current());
  CZulOSException(TYPE type, int32_t osError, const char* file, int line);

  /// An `errno` value, of the machine that raised the exception.
  int32_t GetOSErrorValue() const { return m_OSError; }

  void ShowMessage() const override;
  void ShowMessage(const CZulString& caughtFile, int caughtLine) const override;
  void Dump(CZulDump& dump) const override;
  void Fields(auto& wire) { wire(m_OSError); }

 private:
  int32_t m_OSError;
};

extern template class CZulExceptionT<CZulOSException>;
