#pragma once

class CZulServer;
struct CZulODBCServerRecord;

namespace zul {

/// Makes the row the server's cached data, all but the query types.
void CacheRow(const CZulServer& server, const CZulODBCServerRecord& row);

/// The row for a server that is being stored. It has neither a block of DIDs nor a reserve.
CZulODBCServerRecord NewRowOf(const CZulServer& server);

}  // namespace zul
