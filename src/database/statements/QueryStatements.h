#pragma once

#include "database/CZulODBCStatement.h"
#include "database/Records.h"

/// Runs the statement of a query, whose first columns are those of an object row; further columns are not read.
struct CZulODBCQueryStatement : zul::GeneratedStatement {
  using Row = CZulODBCObjectRecord;
};
