#pragma once

#include <zul/foundation/CZulIString.h>
#include <zul/objects/CZulObjectListT.h>
#include <zul/query/CZulQuery.h>

#include "commands/CZulCmdRepT.h"

/// Runs the statement of a query on the local server's database and brings back the objects of its rows that the
/// effective user may read, in row order, each with its data cached. The statement must be one select, without ";"
/// or comments outside its literals (InvalidCommand); no other server may send it.
///
/// An object whose cached data is as new as its row keeps it. One with no data, or older data, is read anew, values
/// and attributes too, under its write lock, and its types' and its server's indexes follow.
class CZulQueryCmdRep final : public CZulCmdRepT<CZulQueryCmdRep> {
 public:
  static constexpr zul::CommandTraits kTraits{.name = "CZulQueryCmdRep", .login = true};

  CZulQueryCmdRep() = default;
  explicit CZulQueryCmdRep(const CZulQuery& query);
  CZulQueryCmdRep(const CZulIString& sql, zul::LID serverLID);

  const CZulObjectListT<CZulObject>& Results() const { return m_Results; }

  void Request(auto& wire) { wire(m_SQLText, m_ServerLID, m_CacheForServer); }
  void Reply(auto& wire) { wire(m_Results); }

  void Execute(CZulODBCConnection& database) override;

 private:
  CZulIString m_SQLText;
  CZulObjectListT<CZulObject> m_Results;
  zul::LID m_ServerLID = 0;
  /// Registers the rows of the query's server with it, and reads them without a read check.
  bool m_CacheForServer = false;
};
using CZulQueryCmd = CZulCmdT<CZulQueryCmdRep>;
