/*
 * Checks that a binary parameter keeps its full length when one borrowed insert statement is
 * executed again with a longer value.
 */
#include "database/DatabaseTest.h"
#include "database/statements/EntityStatements.h"

namespace zul::test {
namespace {

using BinaryParameters = DatabaseTest;

TEST_F(BinaryParameters, KeepAllTheirBytesAfterAShorterValue) {
  const auto insert = m_Database.Borrow<CZulODBCUserInsertStatement>();
  CZulODBCUserRecord row;
  row.oid = {Scope::User, 1, 5000};
  row.defaultACL = "00";
  insert.Execute(row);
  // Grows from 2 to 26 characters, so a length kept from the first execution would cut this value.
  row.oid.did = 5001;
  row.defaultACL = "020100000000AD7F00000003E9";
  insert.Execute(row);
  const auto fetched = m_Database.Borrow<CZulODBCUserFetchStatement>().Fetch(1, 5001);
  ASSERT_TRUE(fetched);
  EXPECT_EQ(fetched->defaultACL, "020100000000AD7F00000003E9");
}

}  // namespace
}  // namespace zul::test
