#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <zul/foundation/CZulManagerClientDump.h>

namespace zul::test {

/// Collects the lines that the threads of this process write to the library's log. One at a time.
class CapturedLog {
 public:
  CapturedLog() {
    m_Current = this;
    CZulManagerClientDump::m_LogCallback = [](CZulString line, int /*emphasisLevel*/) {
      const std::lock_guard lock(m_Current->m_Mutex);
      m_Current->m_Lines.push_back(line.ToUtf8());
    };
  }
  ~CapturedLog() { CZulManagerClientDump::m_LogCallback = nullptr; }

  /// The lines since the last call.
  std::vector<std::string> Take() {
    const std::lock_guard lock(m_Mutex);
    return std::exchange(m_Lines, {});
  }

 private:
  static inline CapturedLog* m_Current = nullptr;

  std::mutex m_Mutex;
  std::vector<std::string> m_Lines;
};

}  // namespace zul::test
