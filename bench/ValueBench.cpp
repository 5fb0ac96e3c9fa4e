#include <zul/foundation/CZulList.h>
#include <zul/values/CZulDateTime.h>
#include <zul/values/CZulDateTimeSpan.h>

#include "Figure.h"

namespace zul::test {
namespace {

TEST(Walk, List) {
  constexpr int kCount = 1000;
  CZulList<int32_t> list;
  while (list.size() < kCount) list.push_back(list.size());
  // A copy shares the elements, and a walk through it must not split them.
  const CZulList<int32_t> shared = list;
  Report("step through one element of a shared list", 1 * kLock, TimeOf([&] {
                                                                   int64_t sum = 0;
                                                                   for (const int32_t number : shared) sum += number;
                                                                   DoNotOptimize(sum);
                                                                 }) / kCount);
}

// A change in place allocates nothing, so it costs less than the one small allocation (6 locks) that an operator's
// result takes.
TEST(Dates, CompareAndMove) {
  const CZulDateTime local(2026, 3, 8, 1, 30, 0);
  const CZulDateTime later(2026, 3, 8, 3, 30, 0);
  const CZulDateTime gmt = later.GetGMT();
  const CZulDateTimeSpan day(0, 0, 0, 1, 0, 0, 0);
  Measure("compare two local dates", 1 * kLock, [&] { DoNotOptimize(local < later); });
  Measure("compare a local date with a GMT one", 6 * kLock, [&] { DoNotOptimize(local < gmt); });
  CZulDateTime moved = local;
  moved.SetSecond(1);
  Report("move a date by a day in place", 6 * kLock, TimeOf([&] {
                                                       moved += day;
                                                       moved -= day;
                                                     }) / 2);
  Measure("a new date a day later", 12 * kLock, [&] { DoNotOptimize(local + day); });
  Measure("the span between two dates", 12 * kLock, [&] { DoNotOptimize(later - local); });
}

}  // namespace
}  // namespace zul::test
