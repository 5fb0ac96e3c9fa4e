#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define ZUL_POISONS_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZUL_POISONS_HEAP 1
#endif
#endif

#ifdef ZUL_POISONS_HEAP
#include <sanitizer/asan_interface.h>
#endif

namespace zul {

class SharedMemory;

/// The address sanitizer cannot see into the shared heap by itself. Its builds poison the data of every free cell and
/// the padding that follows the data of a cell in use, so that a use after free or an overrun is reported where it
/// happens. The sanitizer keeps one map of poisoned bytes per process; for the heap's range every process maps the
/// same one, from the end of the heap's own memory, so that a cell that one process frees is poisoned in all of them.
/// Without the sanitizer all this costs nothing.
#ifdef ZUL_POISONS_HEAP
inline constexpr bool kPoisonsHeap = true;
inline void Poison(const void* begin, size_t size) noexcept { __asan_poison_memory_region(begin, size); }
inline void Unpoison(const void* begin, size_t size) noexcept { __asan_unpoison_memory_region(begin, size); }
#else
inline constexpr bool kPoisonsHeap = false;
inline void Poison(const void* /*begin*/, size_t /*size*/) noexcept {}
inline void Unpoison(const void* /*begin*/, size_t /*size*/) noexcept {}
#endif

/// What the heap's memory holds beyond a heap of `size` bytes: the map of its poisoned bytes, or nothing.
size_t PoisonMapSize(size_t size) noexcept;
/// Takes storage for the part of the map that covers the bytes from `offset` on of a heap of `size` bytes, as the heap
/// takes it for those bytes: the sanitizer reads the map at every access to them, and a page of the map that has no
/// storage would fault. False when the system has none left.
bool ReservePoisonMap(SharedMemory& memory, size_t size, size_t offset, size_t length) noexcept;
/// Makes the heap at `heap` use the map that `memory` holds after it. False when that cannot be, and then the heap must
/// not be used.
bool SharePoisonMap(SharedMemory& memory, const void* heap, size_t size) noexcept;

}  // namespace zul
