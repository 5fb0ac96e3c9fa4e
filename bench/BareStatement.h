#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/Odbc.h"

namespace zul::test {

/// One statement straight through ODBC on a connection of its own to the default data source, as a program would
/// write it by hand: prepared and bound once, then executed, fetched row by row into bound columns and closed. It is
/// the floor against which the library's statements and queries are measured.
class BareStatement {
 public:
  /// A statement that the library made, such as a query's.
  struct Generated {
    std::string sql;
  };

  /// A statement of our own, with its integer parameters.
  BareStatement(const std::string& sql, std::vector<int32_t> parameters = {});
  /// Adapted to the engine first, as the server adapts it.
  explicit BareStatement(const Generated& statement);
  BareStatement(const BareStatement&) = delete;
  BareStatement& operator=(const BareStatement&) = delete;
  ~BareStatement();

  /// The number of rows.
  size_t Run();

 private:
  /// Room for the widest column, an access list.
  struct Cell {
    SQLLEN length = 0;
    char data[1600]{};
  };

  BareStatement();
  void Prepare(const std::string& sql);
  void BindColumns();

  std::vector<int32_t> m_Parameters;
  std::vector<Cell> m_Cells;
  SQLHENV m_Environment = nullptr;
  SQLHDBC m_Connection = nullptr;
  SQLHSTMT m_Statement = nullptr;
};

}  // namespace zul::test
