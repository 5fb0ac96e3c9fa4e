/*
 * Runs one SQL statement over ODBC, from parameter cells to result rows. Execute and ExecuteDirect
 * both go through Run to Attempt, which prepares a handle when there is none, executes it, and
 * then either leaves a cursor open for NextRow or notes how many rows a write touched. The driver
 * holds addresses inside the parameter and row buffers, so those must stay in place while the
 * handle lives. A null handle is a normal state: Drop leaves it, and the next execution builds a
 * new one.
 */
#include "database/CZulODBCStatement.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include <zul/foundation/CZulMemoryBlock.h>

#include "database/Dialect.h"
#include "database/DriverConnection.h"
#include "database/Failure.h"
#include "database/Odbc.h"

using namespace zul;

namespace {

/// One fetch brings as many rows as fit here.
constexpr size_t kRowsetBytes = 32 * 1024;
constexpr size_t kLongBlockBytes = 64 * 1024;

struct Binding {
  SQLSMALLINT hostType;
  SQLSMALLINT sqlType;
  SQLULEN precision = 0;
  SQLSMALLINT scale = 0;
};

// Precision and scale serve parameters alone; a column uses just the host type. A timestamp has 23
// characters, as in 1998-11-24 14:05:09.000. A decimal travels as text, with up to 24 digits
// before its point and 6 after.
Binding BindingOf(FieldType type) {
  switch (type.kind) {
    case FieldKind::Integer: return {SQL_C_SLONG, SQL_INTEGER};
    case FieldKind::Real: return {SQL_C_DOUBLE, SQL_DOUBLE};
    case FieldKind::Timestamp: return {SQL_C_TIMESTAMP, SQL_TIMESTAMP, 23, 3};
    case FieldKind::Text: return {SQL_C_CHAR, SQL_VARCHAR, FieldCell::SizeOf(type)};
    case FieldKind::Decimal: return {SQL_C_CHAR, SQL_DECIMAL, 30, 6};
    case FieldKind::Binary: return {SQL_C_BINARY, SQL_VARBINARY, type.width};
    case FieldKind::Long: break;
  }
  return {SQL_C_BINARY, SQL_VARBINARY};
}

bool HasBinary(const std::vector<FieldType>& types) {
  return std::ranges::find(types, FieldKind::Binary, &FieldType::kind) != types.end();
}

bool HasLongValue(const std::vector<FieldType>& types) {
  return std::ranges::find(types, FieldKind::Long, &FieldType::kind) != types.end();
}

RowBuffer RowsetFor(std::vector<FieldType> columns) {
  const size_t capacity = HasLongValue(columns) ? 0 : kRowsetBytes;
  return RowBuffer(std::move(columns), capacity);
}

// With three parameters, "values ($parameters)" becomes "values (?, ?, ?)". Only the first
// $parameters is replaced.
std::string Join(const SQL& sql, size_t parameterCount) {
  constexpr std::string_view kMarkers = "$parameters";
  std::string text;
  for (const std::string_view piece : sql.pieces) text += piece;
  if (const size_t place = text.find(kMarkers); place != std::string::npos) {
    std::string markers = "?";
    for (size_t i = 1; i < parameterCount; ++i) markers += ", ?";
    text.replace(place, kMarkers.size(), markers);
  }
  return text;
}

SQLPOINTER AsAttribute(size_t number) { return reinterpret_cast<SQLPOINTER>(number); }

}  // namespace

// m_RowStatus takes its size from m_Rows, which must therefore stay declared before it.
CZulODBCStatement::CZulODBCStatement(DriverConnection& connection, const StatementShape& shape)
    : m_Connection(connection),
      m_SQL(shape.sql),
      m_Parameters(shape.parameters()),
      m_Rows(RowsetFor(shape.columns())),
      m_RowStatus(m_Rows.RowCount()) {}

CZulODBCStatement::~CZulODBCStatement() { Drop(); }

bool CZulODBCStatement::TryBorrow(std::source_location where) {
  if (m_Borrowed) return false;
  m_Borrowed = true;
  m_Where = where;
  return true;
}

void CZulODBCStatement::GiveBack() noexcept {
  CloseCursor();
  m_Borrowed = false;
}

// Closing keeps the prepared text and the bindings for the next execution. Drop may have freed the
// handle while the cursor still counted as open, hence the test of both.
void CZulODBCStatement::CloseCursor() noexcept {
  if (std::exchange(m_CursorOpen, false) && m_Handle) SQLFreeStmt(m_Handle, SQL_CLOSE);
  m_RowsFetched = m_NextRow = 0;
}

void CZulODBCStatement::Drop() noexcept {
  if (!m_Handle) return;
  if (HasLongValue(m_Parameters.Types())) SQLCancel(m_Handle);  // one that still waits for data cannot be freed
  SQLFreeStmt(std::exchange(m_Handle, nullptr), SQL_DROP);
}

void CZulODBCStatement::Check(int16_t result) {
  if (!SQL_SUCCEEDED(result)) m_Connection.Fail(m_Handle, m_Where);
}

void CZulODBCStatement::Prepare() {
  Check(SQLAllocStmt(m_Connection.Handle(), &m_Handle));
  const std::string sql = m_Connection.GetDialect().Translate(Join(m_SQL, m_Parameters.Types().size()));
  // A generated statement has no text yet; it arrives with SQLExecDirect, which uses the bindings
  // made here.
  if (!sql.empty()) Check(SQLPrepare(m_Handle, OdbcText(sql), SQL_NTS));
  BindParameters();
  BindColumns();
}

// The driver keeps these addresses and reads the cells at each execution, so new values need no
// new binding, apart from the case that Attempt handles. ODBC counts parameters from 1.
void CZulODBCStatement::BindParameters() {
  size_t field = 0;
  for (const FieldType type : m_Parameters.Types()) {
    const Binding binding = BindingOf(type);
    Check(SQLBindParameter(m_Handle, field + 1, SQL_PARAM_INPUT, binding.hostType, binding.sqlType, binding.precision,
                           binding.scale, m_Parameters.Data(0, field), static_cast<SQLLEN>(FieldCell::SizeOf(type)),
                           m_Parameters.Length(0, field)));
    ++field;
  }
}

void CZulODBCStatement::BindColumns() {
  // A long value stays unbound, or reading it in blocks would start again at its first byte.
  if (m_Rows.Types().empty() || HasLongValue(m_Rows.Types())) return;
  // Binding by row: the driver finds a field of row i, and its length, at the address in row 0
  // plus i times the row size. With rows of 48 bytes, row 2 lies 96 bytes on.
  Check(SQLSetStmtAttr(m_Handle, SQL_ATTR_ROW_BIND_TYPE, AsAttribute(m_Rows.RowSize()), 0));
  Check(SQLSetStmtAttr(m_Handle, SQL_ROWSET_SIZE, AsAttribute(GetRowsetSize()), 0));
  size_t field = 0;
  for (const FieldType type : m_Rows.Types()) {
    Check(SQLBindCol(m_Handle, field + 1, BindingOf(type).hostType, m_Rows.Data(0, field),
                     static_cast<SQLLEN>(FieldCell::SizeOf(type)), m_Rows.Length(0, field)));
    ++field;
  }
}

bool CZulODBCStatement::Execute(OnDuplicate onDuplicate) try {
  Run({});
  return true;
} catch (const CZulODBCException& failure) {
  if (onDuplicate == OnDuplicate::Skip && Classify(failure) == Failure::DuplicateKey) return false;
  throw;
}

void CZulODBCStatement::ExecuteDirect(std::string_view sql) {
  // Attempt takes an empty text to mean the prepared statement, so one must not get that far.
  if (sql.empty()) throw CZulODBCException(Error::ODBC, sqlstate::kGeneral, "The statement has no text", 0, m_Where);
  const std::optional<std::string> adapted = m_Connection.GetDialect().AdaptGenerated(sql);
  if (!adapted)
    throw CZulODBCException(Error::ODBC, sqlstate::kGeneral, "The statement holds an escape of no time", 0, m_Where);
  Run(*adapted);
}

void CZulODBCStatement::Run(std::string_view directSQL) {
  // A write whose connection was lost may have happened, so only a read is tried again.
  if (m_Rows.Types().empty()) return Attempt(directSQL);
  m_Connection.Retrying([this, &directSQL] { Attempt(directSQL); });
}

void CZulODBCStatement::Attempt(std::string_view directSQL) {
  CloseCursor();
  m_RowCount = 0;
  const bool writes = m_Rows.Types().empty();
  const DriverConnection::Use use(m_Connection, writes, m_Where);
  try {
    if (!m_Handle) {
      Prepare();
    } else if (HasBinary(m_Parameters.Types())) {
      BindParameters();  // SQLite's driver takes a binary value's length when it is bound, not when it is executed
    }
    const SQLRETURN result =
        directSQL.empty() ? SQLExecute(m_Handle)
                          : SQLExecDirect(m_Handle, OdbcText(directSQL), static_cast<SQLINTEGER>(directSQL.size()));
    Check(result == SQL_NEED_DATA ? SendLongValue() : result);
  } catch (const CZulException& failure) {
    // A duplicate key leaves the statement fit to run again, so it stays prepared. After any other
    // failure the handle goes, and a further attempt starts from Prepare.
    if (Classify(failure) != Failure::DuplicateKey) Drop();
    throw;
  } catch (...) {
    Drop();
    throw;
  }
  // Set before the columns are checked: should that throw, CloseCursor still knows that there is a
  // cursor to close.
  m_CursorOpen = !writes;
  if (!writes) return CheckColumnCount(/*moreAllowed=*/!directSQL.empty());

  SQLLEN count = 0;
  Check(SQLRowCount(m_Handle, &count));
  m_RowCount = std::max<SQLLEN>(count, 0);
  if (HasLongValue(m_Parameters.Types())) Drop();  // frees the driver's copy of the value
}

// Fields are bound by position, so a prepared statement must yield exactly as many columns as its
// row has fields. A generated one may have extra columns at its end, which stay unbound.
void CZulODBCStatement::CheckColumnCount(bool moreAllowed) {
  SQLSMALLINT count = 0;
  Check(SQLNumResultCols(m_Handle, &count));
  const auto fields = std::ssize(m_Rows.Types());
  if (count == fields || (moreAllowed && count > fields)) return;
  throw CZulODBCException(Error::ODBC, sqlstate::kGeneral, "The statement's columns are not those of its row", 0,
                          m_Where);
}

// The first SQLParamData returns the address bound for the waiting parameter, whose cell holds a
// pointer to the LongValue. The last one ends the data and returns the result of the execution
// itself. A second long parameter would make it SQL_NEED_DATA again, which Check rejects, so a
// statement can have only one.
int16_t CZulODBCStatement::SendLongValue() {
  SQLPOINTER cell = nullptr;
  if (const SQLRETURN result = SQLParamData(m_Handle, &cell); result != SQL_NEED_DATA) return result;
  const LongValue& value = **static_cast<const LongValue* const*>(cell);
  if (value.source) {
    std::vector<std::byte> block(std::min(value.size, kLongBlockBytes));
    // A value of 150000 bytes goes out as 65536, 65536 and 18928; the block shrinks for the last.
    for (size_t left = value.size; left != 0; left -= block.size()) {
      block.resize(std::min(left, block.size()));
      value.source(block);
      Check(SQLPutData(m_Handle, block.data(), std::ssize(block)));
    }
  } else {
    Check(SQLPutData(m_Handle, const_cast<void*>(value.bytes), static_cast<SQLLEN>(value.size)));
  }
  return SQLParamData(m_Handle, &cell);
}

// The counter moves past a row before its status is judged, so Column reads at m_NextRow - 1. A
// used-up rowset is replaced by the next one.
bool CZulODBCStatement::NextRow() {
  for (;;) {
    if (m_NextRow == m_RowsFetched && !FetchRowset()) return false;
    switch (m_RowStatus[m_NextRow++]) {
      case SQL_ROW_SUCCESS:
      case SQL_ROW_SUCCESS_WITH_INFO: return true;  // with info when a stored text was longer than its cell
      case SQL_ROW_ERROR: m_Connection.Fail(m_Handle, m_Where);
      default: break;  // a place in the rowset that holds no row
    }
  }
}

bool CZulODBCStatement::FetchRowset() {
  // Rows already fetched lie in our own buffer and are still handed out after a Drop; only the
  // need for another rowset finds the handle gone.
  if (!m_Handle) {
    throw CZulODBCException(Error::ODBC, sqlstate::kConnectionLost, "The connection was lost between rows", 0, m_Where);
  }
  m_RowsFetched = m_NextRow = 0;
  const SQLRETURN result = SQLExtendedFetch(m_Handle, SQL_FETCH_NEXT, 0, &m_RowsFetched, m_RowStatus.data());
  if (result == SQL_NO_DATA) return false;
  Check(result);
  return true;
}

void CZulODBCStatement::ReadLong(const LongValue::Sink& sink) {
  std::vector<std::byte> block(kLongBlockBytes);
  for (bool more = true; more;) {
    SQLLEN left = 0;
    const SQLRETURN result = SQLGetData(m_Handle, 1, SQL_C_BINARY, block.data(), std::ssize(block), &left);
    if (result == SQL_NO_DATA) return;
    Check(result);
    if (left == SQL_NULL_DATA || left == 0) return;
    // The driver reports what was left before this call: for 150000 bytes 150000, 84464 and 18928,
    // so the third block is the last. When it cannot tell, the block counts as full and reading
    // goes on.
    more = left == SQL_NO_TOTAL || left > std::ssize(block);
    sink(std::span(block).first(more ? block.size() : static_cast<size_t>(left)));
  }
}

void CZulODBCStatement::ReadLong(CZulMemoryBlock& block) {
  std::vector<std::byte> bytes;
  ReadLong([&](std::span<const std::byte> piece) { bytes.insert(bytes.end(), piece.begin(), piece.end()); });
  block = CZulMemoryBlock(bytes.data(), static_cast<uint32_t>(bytes.size()));
}
