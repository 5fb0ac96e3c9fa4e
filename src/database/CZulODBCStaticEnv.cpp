/*
 * Lends each thread one ODBC connection from a shared pool and counts how often the thread has
 * asked for it. The first get_connection takes a connection off a shelf, waiting if none is idle,
 * and the last put_connection returns it. A thread's binding shares ownership of its pool, so
 * Destroy can let go of the pool while connections are still out.
 */
#include "database/CZulODBCStaticEnv.h"

#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "database/DriverConnection.h"

using namespace zul;

namespace {

using Kind = CZulODBCConnection::Kind;

/// The idle connections of one kind. The last one given back is taken first, since its caches are warm.
class Shelf {
 public:
  DriverConnection& Take() {
    std::unique_lock lock(m_Mutex);
    m_Returned.wait(lock, [this] { return !m_Idle.empty(); });
    DriverConnection& connection = *m_Idle.back();
    m_Idle.pop_back();
    return connection;
  }

  void Put(DriverConnection& connection) {
    const std::lock_guard lock(m_Mutex);
    m_Idle.push_back(&connection);
    m_Returned.notify_one();
  }

 private:
  std::mutex m_Mutex;
  std::condition_variable m_Returned;
  std::vector<DriverConnection*> m_Idle;
};

class Pool {
 public:
  Pool() : m_Environment(DataSource::FromSettings()) {
    Add(m_Reserved);
    Add(m_Pooled);
    try {
      // The two connections above must succeed, or no pool is made. With kPoolSize 6 this adds up
      // to five more, for one reserved and at most six pooled.
      for (size_t count = 1; count < CZulODBCStaticEnv::kPoolSize; ++count) Add(m_Pooled);
    } catch (const CZulODBCException&) {
      // The engine limits our connections, and fewer will do.
    }
  }

  Shelf& ShelfOf(Kind kind) { return kind == Kind::Reserved ? m_Reserved : m_Pooled; }

 private:
  void Add(Shelf& shelf) { shelf.Put(m_Connections.emplace_back(m_Environment)); }

  // Declared before the connections so that it outlives them.
  OdbcEnvironment m_Environment;
  // A list, since the shelves hold pointers that must survive later additions.
  std::list<DriverConnection> m_Connections;
  Shelf m_Reserved;
  Shelf m_Pooled;
};

struct CurrentPool {
  std::mutex mutex;
  std::shared_ptr<Pool> pool;
};

/// Never destroyed: at exit the drivers may be gone first, and other threads may still be at work.
CurrentPool& Current() {
  static CurrentPool& current = *new CurrentPool;
  return current;
}

std::shared_ptr<Pool> OpenPool() {
  const std::lock_guard lock(Current().mutex);
  if (!Current().pool) Current().pool = std::make_shared<Pool>();
  return Current().pool;
}

struct ThreadBinding {
  std::shared_ptr<Pool> pool;
  Kind kind = Kind::Pooled;
  DriverConnection* connection = nullptr;
  int handles = 0;
};

thread_local ThreadBinding binding;

}  // namespace

DriverConnection& CZulODBCStaticEnv::get_connection(Kind kind) {
  // While the thread holds a connection, the kind is ignored and the same connection is returned.
  if (binding.handles == 0) {
    std::shared_ptr<Pool> pool = OpenPool();
    DriverConnection& connection = pool->ShelfOf(kind).Take();
    connection.CloseIfStale();
    binding = {std::move(pool), kind, &connection};
  }
  ++binding.handles;
  return *binding.connection;
}

void CZulODBCStaticEnv::put_connection() {
  if (--binding.handles != 0) return;
  // The connection goes back before the binding lets go of the pool, since the binding may be the
  // last owner and its end would destroy both.
  binding.pool->ShelfOf(binding.kind).Put(*binding.connection);
  binding = {};
}

const DriverConnection* CZulODBCStaticEnv::ThreadConnection() { return binding.connection; }

void CZulODBCStaticEnv::Destroy() {
  const std::lock_guard lock(Current().mutex);
  Current().pool.reset();
}
