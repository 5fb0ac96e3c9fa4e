#include "foundation/ShortLock.h"

#include <cstdint>

#include "foundation/Heap.h"

namespace zul {
namespace {

RobustMutex& StripeOf(const void* address) noexcept {
  ShortLock::Stripes& stripes = TheHeap().stripes;
  return stripes[reinterpret_cast<uintptr_t>(address) % stripes.size()];
}

}  // namespace

ShortLock::ShortLock(const void* address) noexcept : m_Mutex(StripeOf(address)) { static_cast<void>(m_Mutex.Lock()); }

}  // namespace zul
