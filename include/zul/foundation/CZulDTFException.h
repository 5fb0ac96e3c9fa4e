/*
 * Carries a database engine's failure as an exception: an error text and a 16-bit engine code
 * travel beside the type and source location that the constructors take.
 */
#pragma once

#include <string_view>

#include <zul/foundation/CZulExceptionT.h>

/// A failure of a database engine that is not reached through ODBC.
class CZulDTFException : public CZulExceptionT<CZulDTFException> {
 public:
  static constexpr const char* kClassName = "CZulDTFException";

  /// Keeps the low 16 bits of `nativeError`.
  explicit CZulDTFException(TYPE type = TYPE::DTF, int32_t nativeError = 0, std::string_view dtfError = {},
                            std::source_location where = std::source_location::current());
  CZulDTFException(TYPE type, int32_t nativeError, std::string_view dtfError, const char* file, int line);

  // Narrowing can change the sign: 40000 comes back as -25536, and 65536 as 0.
  int16_t GetNativeError() const { return m_NativeError; }
  char* GetDTFError(char* buffer, int size) const;

  using CZulException::ShowMessage;
  /// Shows nothing.
  void ShowMessage(const CZulString& caughtFile, int caughtLine) const override;
  void Dump(CZulDump& dump) const override;
  // Not const, so a `wire` can assign to the members as well as read them.
  void Fields(auto& wire) { wire(m_DTFError, m_NativeError); }

 protected:
  std::string MessageText() const override;

 private:
  static constexpr int kErrorSize = 200;

  // Held inline, so copying the exception allocates nothing for the text.
  char m_DTFError[kErrorSize]{};
  int16_t m_NativeError;
};

extern template class CZulExceptionT<CZulDTFException>;
