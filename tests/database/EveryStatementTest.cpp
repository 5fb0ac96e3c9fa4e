/*
 * Runs each class in AllStatements against the prepared schema, so SQL, parameters or a row type
 * that disagree with the tables fail under the class's name. A transaction that is never committed
 * surrounds each class, which keeps one class's writes from reaching the next.
 */
#include <algorithm>

#include "AllStatements.h"
#include "database/DatabaseTest.h"
#include "database/Failure.h"

namespace zul::test {
namespace {

void ExpectOneMarkerForEachParameter(const StatementShape& shape) {
  std::string sql;
  for (const std::string_view piece : shape.sql.pieces) sql += piece;
  // Here the text itself does not show how many markers there will be.
  if (sql.find("$parameters") != std::string::npos) return;
  EXPECT_EQ(std::ranges::count(sql, '?'), std::ssize(shape.parameters())) << sql;
}

// Three columns give "select null, null, null", which fits a row of any column types.
std::string SelectNulls(const StatementShape& shape) {
  std::string sql = "select null";
  for (size_t count = shape.columns().size(); count > 1; --count) sql += ", null";
  return sql;
}

template <class Class, class... Parameter>
void Exercise(CZulODBCConnection& database, Statement<Parameter...>) {
  const StatementShape& shape = Borrowed<Class>::kShape;
  ExpectOneMarkerForEachParameter(shape);
  const Transaction undone(database);
  try {
    if constexpr (std::is_base_of_v<GeneratedStatement, Class>) {
      database.Borrow<Class>().Execute(SelectNulls(shape));
    } else {
      database.Borrow<Class>().Execute(Parameter{}...).Execute(Parameter{}...);
    }
  } catch (const CZulODBCException& failure) {
    // Executing twice with the same default values can repeat a key; the statement has then still
    // reached its table.
    if (Classify(failure) == Failure::DuplicateKey) return;
    ADD_FAILURE() << testing::internal::GetTypeName<Class>() << ": " << failure.GetSQLError();
  }
}

using EveryStatement = DatabaseTest;

TEST_F(EveryStatement, FitsTheSchemaItsParametersAndItsRow) {
  [&]<class... Class>(StatementList<Class...>) { (Exercise<Class>(m_Database, Class{}), ...); }(AllStatements{});
}

}  // namespace
}  // namespace zul::test
