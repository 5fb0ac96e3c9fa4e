/*
 * Keeps idle connections in two pools under one mutex: a stack of first connections, and straight
 * ones by server LID with the time they were put in. Taking one moves its ownership to the caller,
 * or yields null if none fits.
 */
#include "servers/ConnectionTable.h"

namespace zul {

ConnectionTable& ConnectionTable::Get() {
  // Never destroyed, since other threads may still release connections at exit.
  static ConnectionTable& table = *new ConnectionTable;
  return table;
}

void ConnectionTable::PutFirst(Idle connection) {
  const std::lock_guard lock(m_Mutex);
  m_First.push_back(std::move(connection));
}

ConnectionTable::Idle ConnectionTable::TakeFirst() {
  const std::lock_guard lock(m_Mutex);
  if (m_First.empty()) return nullptr;
  Idle connection = std::move(m_First.back());
  m_First.pop_back();
  return connection;
}

void ConnectionTable::PutStraight(LID lid, Idle connection) {
  const std::lock_guard lock(m_Mutex);
  m_Straight.emplace(lid, Straight{std::move(connection), Clock::now()});
}

ConnectionTable::Idle ConnectionTable::TakeStraight(LID lid) {
  const std::lock_guard lock(m_Mutex);
  // A multimap keeps equal keys in order of insertion, so the lower bound is the entry put in
  // first.
  const auto oldest = m_Straight.lower_bound(lid);
  if (oldest == m_Straight.end() || oldest->first != lid) return nullptr;
  return std::move(m_Straight.extract(oldest).mapped().connection);
}

void ConnectionTable::Prune(std::optional<LID> lid, std::chrono::seconds age) {
  const std::lock_guard lock(m_Mutex);
  const Clock::time_point cutOff = Clock::now() - age;
  // With an age of 60 seconds, one idle for 60 goes and one idle for 59 stays. Erased connections
  // are destroyed under the lock, so their destructors must not call this table.
  std::erase_if(m_Straight,
                [&](const auto& entry) { return (!lid || entry.first == *lid) && entry.second.lastUse <= cutOff; });
}

void ConnectionTable::Clear() {
  const std::lock_guard lock(m_Mutex);
  m_First.clear();
  m_Straight.clear();
}

}  // namespace zul
