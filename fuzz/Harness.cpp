/*
 * Takes a snapshot of the shared heap's usage on either side of the second run, so growth and
 * shrinkage both end the process.
 */
#include "Harness.h"

#include <cstdio>
#include <cstdlib>

#include <zul/foundation/CZulException.h>

#include "foundation/Heap.h"

namespace zul::fuzz {
namespace {

struct HeapCount {
  size_t cells;
  size_t blockBytes;

  static HeapCount Now() {
    Heap& heap = TheHeap();
    // Cells and block bytes stay separate, so a gain in one cannot hide a loss in the other.
    return {heap.cells.GetUsage().cellsInUse, heap.blocks.GetUsage().used};
  }
  bool operator==(const HeapCount&) const = default;
};

// Any exception other than CZulException passes out through Examine, skipping the comparison.
void Refusing(const std::function<void()>& read) {
  try {
    read();
  } catch (const CZulException&) {
    // Refused, as it should be.
  }
}

}  // namespace

void Examine(const std::function<void()>& read) {
  Refusing(read);
  const HeapCount before = HeapCount::Now();
  Refusing(read);
  const HeapCount after = HeapCount::Now();
  if (after == before) return;
  std::fprintf(stderr, "The shared heap held %zu cells and %zu bytes of blocks, and afterwards %zu and %zu.\n",
               before.cells, before.blockBytes, after.cells, after.blockBytes);
  std::abort();
}

}  // namespace zul::fuzz
