/*
 * Forwards the calls of a connection handle to the thread's driver connection, and ties a
 * transaction to the life of an object.
 */
#include "database/CZulODBCConnection.h"

#include "database/CZulODBCStaticEnv.h"
#include "database/Dialect.h"
#include "database/DriverConnection.h"

using namespace zul;

CZulODBCConnection::CZulODBCConnection(Kind kind) : m_Connection(CZulODBCStaticEnv::get_connection(kind)) {}

// Each handle gives back exactly what its constructor took, including handles made by copying.
CZulODBCConnection::~CZulODBCConnection() { CZulODBCStaticEnv::put_connection(); }

CZulODBCStatement& CZulODBCConnection::Borrow(const StatementShape& shape, std::source_location where) {
  return m_Connection.Borrow(shape, where);
}

void CZulODBCConnection::Run(std::string_view sql, std::source_location where) {
  m_Connection.Run(GetDialect().Translate(sql), where);
}

bool CZulODBCConnection::InTransaction() const { return m_Connection.InTransaction(); }

bool CZulODBCConnection::ThreadIsInTransaction() {
  const DriverConnection* connection = CZulODBCStaticEnv::ThreadConnection();
  return connection && connection->InTransaction();
}

const Dialect& CZulODBCConnection::GetDialect() const { return m_Connection.GetDialect(); }

Transaction::Transaction(CZulODBCConnection& database, std::source_location where)
    : m_Connection(database.m_Connection) {
  // If this raises, the destructor does not run, so nothing is rolled back that never began.
  m_Connection.Begin(where);
}

Transaction::~Transaction() {
  if (m_Open) m_Connection.Rollback();
}

void Transaction::Commit(std::source_location where) {
  m_Connection.Commit(where);
  // Reached only when the commit has succeeded; if it raises, m_Open stays true and the destructor
  // rolls back.
  m_Open = false;
}
