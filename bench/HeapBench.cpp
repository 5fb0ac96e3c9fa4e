#include <zul/foundation/CZulMutex.h>
#include <zul/foundation/CZulSharedHeap.h>

#include "Figure.h"

namespace zul::test {
namespace {

TEST(Heap, SmallAllocation) {
  Measure("allocate and free 32 bytes", 6 * kLock, [] { CZulSharedHeap::free(CZulSharedHeap::malloc(32)); });
}

TEST(Heap, ReadLock) {
  const auto mutex = std::make_unique<CZulMutex>();
  Measure("take and release an uncontended read lock", 6 * kLock, [&] {
    mutex->AttainReadLock();
    mutex->ReleaseReadLock();
  });
}

}  // namespace
}  // namespace zul::test
