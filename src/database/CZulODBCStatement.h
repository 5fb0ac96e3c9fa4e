#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/Fields.h"
#include "database/RowBuffer.h"

namespace zul {

class DriverConnection;

/// The text of a statement, in pieces that are joined. It may use the words of the `Dialect`, and `$parameters` for as
/// many markers as it has parameters.
struct SQL {
  constexpr SQL(const std::convertible_to<std::string_view> auto&... text) : pieces{text...} {}

  std::array<std::string_view, 5> pieces;
};

/// The base of a statement class, which adds `kSQL` and, when it selects, `Row`: one field or a record.
template <class... Parameter>
struct Statement {
  using Signature = Statement;
  using Row = void;
};

/// The base of a statement class without a text of its own. The text is its one argument, and may select more
/// columns than `Row` has. Its ODBC escapes of dates, times and timestamps are compared as the stored times.
struct GeneratedStatement : Statement<std::string_view> {
  static constexpr SQL kSQL{};
};

/// A statement class, without its types.
struct StatementShape {
  using FieldList = std::vector<FieldType>;

  SQL sql;
  FieldList (*parameters)();
  FieldList (*columns)();
};

}  // namespace zul

/// A statement of one connection, prepared when it is first executed and kept for the next borrower. Every failure is a
/// CZulODBCException.
class CZulODBCStatement {
 public:
  enum class OnDuplicate { Fail, Skip };

  CZulODBCStatement(zul::DriverConnection& connection, const zul::StatementShape& shape);
  CZulODBCStatement(const CZulODBCStatement&) = delete;
  ~CZulODBCStatement();

  /// False when it is borrowed already. Failures name `where` as their place.
  bool TryBorrow(std::source_location where);
  void GiveBack() noexcept;

  zul::FieldCell Parameter(size_t index) { return m_Parameters.At(0, index); }
  /// False when a duplicate row was skipped.
  bool Execute(OnDuplicate onDuplicate = OnDuplicate::Fail);
  void ExecuteDirect(std::string_view sql);
  size_t RowCount() const { return m_RowCount; }

  /// Moves to the next row of the result; false after the last.
  bool NextRow();
  zul::FieldCell Column(size_t index) { return m_Rows.At(m_NextRow - 1, index); }
  /// The only column of the current row.
  void ReadLong(const zul::LongValue::Sink& sink);
  void ReadLong(CZulMemoryBlock& block);
  size_t GetRowsetSize() const { return m_Rows.RowCount(); }

  /// Frees the driver's side, which the next execution prepares again.
  void Drop() noexcept;

 private:
  void Run(std::string_view directSQL);
  void Attempt(std::string_view directSQL);
  void Prepare();
  void BindParameters();
  void BindColumns();
  int16_t SendLongValue();
  void CheckColumnCount(bool moreAllowed);
  bool FetchRowset();
  void CloseCursor() noexcept;
  void Check(int16_t result);

  zul::DriverConnection& m_Connection;
  zul::SQL m_SQL;
  zul::RowBuffer m_Parameters;
  zul::RowBuffer m_Rows;
  std::vector<uint16_t> m_RowStatus;
  void* m_Handle = nullptr;
  size_t m_RowsFetched = 0;
  size_t m_NextRow = 0;
  size_t m_RowCount = 0;
  bool m_CursorOpen = false;
  bool m_Borrowed = false;
  std::source_location m_Where;
};

namespace zul {

struct TypeCollector {
  StatementShape::FieldList& types;

  template <class T>
  void operator()(T&) {
    types.push_back(Field<T>::kType);
  }
};

struct ParameterWriter {
  CZulODBCStatement& statement;
  size_t next = 0;

  template <class T>
  void operator()(T& field) {
    Field<T>::Put(statement.Parameter(next++), field);
  }
};

struct ColumnReader {
  CZulODBCStatement& statement;
  size_t next = 0;

  template <class T>
  void operator()(T& field) {
    Field<T>::Get(statement.Column(next++), field);
  }
};

template <class... T>
StatementShape::FieldList TypesOf() {
  StatementShape::FieldList types;
  [&types](T... fields) { FieldWalker<TypeCollector>{{types}}(fields...); }(T{}...);
  return types;
}

template <class Class, class Signature = typename Class::Signature>
class Borrowed;

/// A statement of `Class`, on loan from its connection until this guard ends. Each operation that takes the parameters
/// executes it anew.
template <class Class, class... Parameter>
class Borrowed<Class, Statement<Parameter...>> {
 public:
  using Row = typename Class::Row;

  explicit Borrowed(CZulODBCStatement& statement) : m_Statement(statement) {}
  Borrowed(const Borrowed&) = delete;
  ~Borrowed() { m_Statement.GiveBack(); }

  const Borrowed& Execute(const Parameter&... parameters) const {
    if constexpr (kGenerated) {
      m_Statement.ExecuteDirect(parameters...);
    } else {
      Put(parameters...);
      m_Statement.Execute();
    }
    return *this;
  }

  /// The rows that the last execution inserted, matched or deleted.
  size_t RowCount() const { return m_Statement.RowCount(); }

  /// False when a row with that key exists. A transaction goes on.
  bool TryInsert(const Parameter&... parameters) const {
    Put(parameters...);
    return m_Statement.Execute(CZulODBCStatement::OnDuplicate::Skip);
  }

  /// The first row, as an optional.
  auto Fetch(const Parameter&... parameters) const {
    Execute(parameters...);
    std::optional<Row> row;
    if (m_Statement.NextRow()) Get(row.emplace());
    return row;
  }

  /// `visit` may use the connection, and borrow this class again.
  void ForEachRow(const Parameter&... parameters, auto&& visit) const {
    Execute(parameters...);
    for (Row row{}; m_Statement.NextRow();) {
      Get(row);
      visit(std::as_const(row));
    }
  }

  /// For a `Row` that is a LongValue: into a CZulMemoryBlock, or block by block to a LongValue::Sink. False when there
  /// is no row; NULL reads as no bytes.
  bool ReadLong(const Parameter&... parameters, auto&& destination) const {
    static_assert(std::is_same_v<Row, LongValue>);
    Execute(parameters...);
    if (!m_Statement.NextRow()) return false;
    m_Statement.ReadLong(destination);
    return true;
  }

  /// For a statement with a LongValue among its parameters. False when there is no row to take it.
  bool WriteLong(const Parameter&... parameters) const { return Execute(parameters...).RowCount() != 0; }

  static const StatementShape kShape;

 private:
  static constexpr bool kGenerated = std::is_base_of_v<GeneratedStatement, Class>;

  static StatementShape::FieldList ParameterTypes() {
    if constexpr (kGenerated) {
      return {};
    } else {
      return TypesOf<Parameter...>();
    }
  }

  static StatementShape::FieldList ColumnTypes() {
    if constexpr (std::is_void_v<Row>) {
      return {};
    } else {
      return TypesOf<Row>();
    }
  }

  void Put(const Parameter&... parameters) const {
    FieldWalker<ParameterWriter>{{m_Statement}}(const_cast<Parameter&>(parameters)...);
  }
  void Get(auto& row) const { FieldWalker<ColumnReader>{{m_Statement}}(row); }

  CZulODBCStatement& m_Statement;
};

template <class Class, class... Parameter>
constexpr StatementShape Borrowed<Class, Statement<Parameter...>>::kShape{Class::kSQL, ParameterTypes, ColumnTypes};

}  // namespace zul
