/*
 * Carries a database driver's error to whoever catches it: state, message and native number sit
 * inside the object and reach a stream through Fields.
 */
#pragma once

#include <string_view>

#include <zul/foundation/CZulExceptionT.h>

/// The database refused something, and this is what its driver said.
class CZulODBCException : public CZulExceptionT<CZulODBCException> {
 public:
  static constexpr const char* kClassName = "CZulODBCException";

  explicit CZulODBCException(TYPE type = TYPE::ODBC, std::string_view sqlState = {}, std::string_view sqlError = {},
                             int32_t nativeError = 0, std::source_location where = std::source_location::current());

  // The view ends at the first zero byte and points into this object, so it must not outlive the
  // exception.
  std::string_view GetSQLState() const { return m_SQLState; }
  char* GetSQLState(char* buffer, int size) const;
  char16_t* GetSQLState(char16_t* buffer, int size) const;
  std::string_view GetSQLError() const { return m_SQLError; }
  char* GetSQLError(char* buffer, int size) const;
  char16_t* GetSQLError(char16_t* buffer, int size) const;
  int32_t GetNativeError() const { return m_NativeError; }

  void Dump(CZulDump& dump) const override;
  // Hides the empty Fields of CZulExceptionT. Sender and receiver must agree on this order.
  void Fields(auto& wire) { wire(m_SQLError, m_SQLState, m_NativeError); }

 protected:
  std::string MessageText() const override;
  std::string ExtraDetail() const override;

 private:
  static constexpr int kErrorSize = 128;
  // Five characters of an SQLSTATE and the terminator.
  static constexpr int kStateSize = 6;

  char m_SQLError[kErrorSize]{};
  char m_SQLState[kStateSize]{};
  int32_t m_NativeError;
};

extern template class CZulExceptionT<CZulODBCException>;
