#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

// Our own headers spell these types without ODBC's names.
static_assert(std::is_same_v<SQLLEN, int64_t> && std::is_same_v<SQLULEN, size_t>);
static_assert(std::is_same_v<SQLRETURN, int16_t> && std::is_same_v<SQLUSMALLINT, uint16_t>);
static_assert(std::is_same_v<SQLHSTMT, void*>);

namespace zul {

/// ODBC takes its input texts as mutable bytes.
inline SQLCHAR* OdbcText(std::string_view text) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.data())); }

}  // namespace zul
