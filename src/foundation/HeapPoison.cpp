#include "foundation/HeapPoison.h"

#include <cstdint>

#include "platform/SharedMemory.h"

namespace zul {

#ifdef ZUL_POISONS_HEAP

namespace {

/// The smallest part of the heap whose map fills a page of its own.
constexpr size_t kMappedUnit = 32 * 1024;

}  // namespace

size_t PoisonMapSize(size_t size) noexcept {
  size_t scale = 0;
  size_t offset = 0;
  __asan_get_shadow_mapping(&scale, &offset);
  return size >> scale;
}

bool ReservePoisonMap(SharedMemory& memory, size_t size, size_t offset, size_t length) noexcept {
  size_t scale = 0;
  size_t mapOffset = 0;
  __asan_get_shadow_mapping(&scale, &mapOffset);
  // A byte of the map covers 1 << scale bytes of the heap, and the last of them may be covered only in part.
  const size_t first = offset >> scale;
  const size_t last = (offset + length + (size_t{1} << scale) - 1) >> scale;
  return memory.Reserve(size + first, last - first);
}

bool SharePoisonMap(SharedMemory& memory, const void* heap, size_t size) noexcept {
  size_t scale = 0;
  size_t offset = 0;
  __asan_get_shadow_mapping(&scale, &offset);
  const auto address = reinterpret_cast<uintptr_t>(heap);
  if (address % kMappedUnit != 0 || size % kMappedUnit != 0) return false;
  return memory.MapOver((address >> scale) + offset, size, size >> scale);
}

#else

size_t PoisonMapSize(size_t /*size*/) noexcept { return 0; }

bool ReservePoisonMap(SharedMemory& /*memory*/, size_t /*size*/, size_t /*offset*/, size_t /*length*/) noexcept {
  return true;
}

bool SharePoisonMap(SharedMemory& /*memory*/, const void* /*heap*/, size_t /*size*/) noexcept { return true; }

#endif

}  // namespace zul
