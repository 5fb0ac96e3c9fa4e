#pragma once

#include <cstdint>

#include <zul/foundation/CZulThreadData.h>

#include "foundation/JournaledLock.h"

namespace zul {

/// Owns the CZulThreadData of all processes, so that a dead one's can be found.
class ThreadList {
 public:
  /// New data for the calling thread.
  CZulThreadData* Create();
  void Destroy(CZulThreadData* data) noexcept;

  /// Null when the process has no data; if a thread is named, when that thread has made none.
  CZulThreadData* Find(uint32_t process, uint32_t thread = kAnyThread);

 private:
  static constexpr uint32_t kAnyThread = 0;

  JournaledLock m_Lock;
  CZulThreadData* m_First = nullptr;
};

}  // namespace zul
