#include <zul/foundation/CZulMemoryBlockStream.h>
#include <zul/foundation/CZulString.h>

#include "Figure.h"

namespace zul::test {
namespace {

/// Appending is amortised constant: the cost of one append is the same while `fill` builds little and much.
void MeasureAppending(const std::string& what, int largeCount, const auto& fill) {
  for (const int count : {1000, largeCount}) {
    Report("append one of " + std::to_string(count) + " " + what, 3 * kLock, TimeOf([&] { fill(count); }) / count);
  }
}

TEST(Append, String) {
  MeasureAppending("units to a string", 60'000, [](int count) {
    CZulString text;
    while (count-- > 0) text += u'x';
  });
}

TEST(Append, List) {
  MeasureAppending("numbers to a list", 1'000'000, [](int count) {
    CZulList<int32_t> list;
    while (count-- > 0) list.push_back(count);
  });
}

TEST(Append, BlockStream) {
  MeasureAppending("numbers to a block stream", 1'000'000, [](int count) {
    CZulMemoryBlock block;
    CZulMemoryBlockStream stream(block, CZulStream::Out);
    while (count-- > 0) stream << count;
  });
}

}  // namespace
}  // namespace zul::test
