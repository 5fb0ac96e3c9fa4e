#pragma once

#include <cstdint>

class CZulODBCConnection;

namespace zul {

inline constexpr int32_t kSchemaVersion = 39;
inline constexpr int32_t kLowestSupportedSchemaVersion = 18;

/// For the server program, before it reads anything. An empty database gets its tables and first rows, all or nothing,
/// for the LID in "New Local Server LID", which becomes "Local Server LID"; only then is the result true. A database of
/// a version that is not supported raises ODBC and is left as it is.
bool PrepareDatabase(CZulODBCConnection& database);

}  // namespace zul
