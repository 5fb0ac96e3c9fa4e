#pragma once

#include "database/CZulODBCStatement.h"
#include "database/Records.h"

struct CZulODBCTypeInsertStatement : zul::Statement<CZulODBCTypeRecord> {
  static constexpr zul::SQL kSQL{"insert into ZULTypes (", CZulODBCTypeRecord::kColumns, ") values ($parameters)"};
};
