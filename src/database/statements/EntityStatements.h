#pragma once

#include "database/CZulODBCStatement.h"
#include "database/Records.h"

struct CZulODBCUserInsertStatement : zul::Statement<CZulODBCUserRecord> {
  static constexpr zul::SQL kSQL{"insert into ZULEntities (", CZulODBCUserRecord::kColumns, ") values ($parameters)"};
};

struct CZulODBCGroupInsertStatement : zul::Statement<CZulODBCEntityRecord> {
  static constexpr zul::SQL kSQL{"insert into ZULEntities (", CZulODBCEntityRecord::kColumns, ") values ($parameters)"};
};
