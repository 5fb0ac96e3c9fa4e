#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "servers/CZulConnectionRep.h"

namespace zul {

/// The idle connections of this process.
class ConnectionTable {
 public:
  using Idle = std::unique_ptr<CZulConnectionRep>;

  static ConnectionTable& Get();

  /// Any first connection serves any server. The latest is taken first, since its serving thread is the most awake.
  void PutFirst(Idle connection);
  Idle TakeFirst();
  /// The oldest is taken first.
  void PutStraight(LID lid, Idle connection);
  Idle TakeStraight(LID lid);

  /// Closes the straight connections, of one server or of all, that have been idle for `age` or longer.
  void Prune(std::optional<LID> lid, std::chrono::seconds age);
  void Clear();

 private:
  using Clock = std::chrono::steady_clock;

  struct Straight {
    Idle connection;
    Clock::time_point lastUse;
  };

  std::mutex m_Mutex;
  std::vector<Idle> m_First;
  std::multimap<LID, Straight> m_Straight;
};

}  // namespace zul
