#pragma once

// A figure is a test that measures, so it has its own process and instance and may use all of tests/support:
//
//     TEST(Heap, SmallAllocation) {
//       Measure("allocate and free 32 bytes", 6 * kLock, [] { CZulSharedHeap::free(CZulSharedHeap::malloc(32)); });
//     }

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

#include "support/Test.h"

namespace zul::test {

using Seconds = std::chrono::duration<double>;
using benchmark::DoNotOptimize;

/// What the machine needs for the bare work, measured beside each figure so that targets hold on any machine.
struct Floor {
  std::string name;
  std::function<Seconds()> measure;
};

/// An uncontended process-shared pthread mutex, locked and unlocked.
extern const Floor kLock;
/// A futex round trip between two processes.
extern const Floor kWake;
/// 200 bytes appended to a file and synced.
extern const Floor kSync;

/// At most so many times a floor.
struct Target {
  double ratio;
  Floor floor;
};
inline Target operator*(double ratio, const Floor& floor) { return {ratio, floor}; }

/// The time of one pass through a Google Benchmark loop: the best of several runs.
Seconds TimeOfLoop(const std::function<void(benchmark::State&)>& loop);

Seconds TimeOf(auto operation) {
  return TimeOfLoop([&](benchmark::State& state) {
    for ([[maybe_unused]] auto pass : state) operation();
  });
}

/// For work that cannot be repeated.
Seconds TimeOfOne(const std::function<void()>& operation);

/// Prints the figure's line, with the floor measured now. A missed target is marked but fails nothing, since a busy
/// machine misses any.
void Report(const std::string& name, const Target& target, Seconds value);
void Report(const std::string& name, const Target& target, Seconds value, Seconds floor);

/// The figure and its floor are timed in turn, twice, and each keeps its best, so that a machine that slows down
/// meanwhile, with a busy disk or other work, slows both alike.
void Measure(const std::string& name, const Target& target, auto operation) {
  constexpr int kTurns = 2;
  Seconds value = Seconds::max();
  Seconds floor = Seconds::max();
  for (int turn = 0; turn < kTurns; ++turn) {
    value = std::min(value, TimeOf(operation));
    floor = std::min(floor, target.floor.measure());
  }
  Report(name, target, value, floor);
}

/// Prints the line of a figure that counts, such as the sleeps of a command, with the most that it may be.
void ReportCount(const std::string& name, double count, double most);

}  // namespace zul::test
