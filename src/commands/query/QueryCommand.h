#pragma once

#include <string_view>

#include <zul/foundation/CZulIString.h>
#include <zul/objects/CZulObjectListT.h>
#include <zul/query/CZulQuery.h>

#include "commands/CZulCmdRepT.h"

struct CZulODBCObjectRecord;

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

  const CZulIString& SQLText() const { return m_SQLText; }
  zul::LID ServerLID() const { return m_ServerLID; }
  bool CacheForServer() const { return m_CacheForServer; }
  const CZulObjectListT<CZulObject>& Results() const { return m_Results; }

  void Request(auto& wire) { wire(m_SQLText, m_ServerLID, m_CacheForServer); }
  void Reply(auto& wire) { wire(m_Results); }

  /// Refuses any text but one select.
  bool BeforeExecute(bool firstHop, bool direct) override;
  void Execute(CZulODBCConnection& database) override;

  /// Begins with the word "select", and holds no ";", "--", "/*" or INTO outside its quoted literals. Quoting that
  /// not every engine reads alike (E'…', $$…$$, [ ] or ` `, a quote never closed) is refused too, as is NUL.
  static bool IsSingleSelect(std::string_view sql);

 private:
  /// Empty for a row that names no object of a known owner.
  static CZulObject ObjectOf(const CZulODBCObjectRecord& row);
  /// Reads the object anew, values too, unless its cached data is as new as the row.
  static void Refresh(CZulODBCConnection& database, const CZulObject& object, const CZulODBCObjectRecord& row);

  CZulIString m_SQLText;
  CZulObjectListT<CZulObject> m_Results;
  zul::LID m_ServerLID = 0;
  /// Registers the rows of the query's server with it, and reads them without a read check.
  bool m_CacheForServer = false;
};
using CZulQueryCmd = CZulCmdT<CZulQueryCmdRep>;
