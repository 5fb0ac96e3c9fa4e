#pragma once

#include <cstdint>
#include <vector>

#include <zul/foundation/CZulThreadData.h>

#include "foundation/JournaledLock.h"

namespace zul {

/// Owns the CZulThreadData of all processes, so that a dead one's can be found.
class ThreadList {
 public:
  /// New data for the calling thread.
  CZulThreadData* Create();
  void Destroy(CZulThreadData* data) noexcept;

  /// Null when that thread has made none.
  CZulThreadData* Find(uint32_t process, uint32_t thread);
  std::vector<CZulThreadData*> AllOf(uint32_t process);

 private:
  JournaledLock m_Lock;
  CZulThreadData* m_First = nullptr;
};

}  // namespace zul
