/*
 * Times work either in repeated Google Benchmark runs or in a single pass by the steady clock, and
 * prints each result on a line with its target. BestRun takes the place of the benchmark library's
 * own reporter, so only these lines appear.
 */
#include "Figure.h"

#include <algorithm>
#include <cstdio>

namespace zul::test {
namespace {

constexpr int kRuns = 5;
constexpr double kSecondsPerRun = 0.1;

class BestRun : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Repetitions also bring aggregates such as the standard deviation, which would pass for a
      // very fast run.
      if (run.run_type != Run::RT_Iteration) continue;
      time = std::min(time, Seconds(run.real_accumulated_time / static_cast<double>(run.iterations)));
    }
  }

  Seconds time = Seconds::max();
};

// Scales by 1000 until the value reaches 1: 0.0025 s prints as 2.5 ms.
void PrintTime(Seconds time) {
  double value = time.count();
  for (const char* unit : {"s ", "ms", "µs"}) {
    if (value >= 1) return static_cast<void>(std::printf("%6.1f %s", value, unit));
    value *= 1000;
  }
  std::printf("%6.1f ns", value);
}

}  // namespace

Seconds TimeOfLoop(const std::function<void(benchmark::State&)>& loop) {
  benchmark::RegisterBenchmark("figure", loop)->UseRealTime()->MinTime(kSecondsPerRun)->Repetitions(kRuns);
  BestRun best;
  benchmark::RunSpecifiedBenchmarks(&best);
  // A loop left registered would run again in the next call, when what it refers to may be gone.
  benchmark::ClearRegisteredBenchmarks();
  return best.time;
}

Seconds TimeOfOne(const std::function<void()>& operation) {
  const auto start = std::chrono::steady_clock::now();
  operation();
  return std::chrono::steady_clock::now() - start;
}

void Report(const std::string& name, const Target& target, Seconds value) {
  Report(name, target, value, target.floor.measure());
}

void Report(const std::string& name, const Target& target, Seconds value, Seconds floor) {
  // A ratio equal to the target still meets it.
  const double ratio = value / floor;
  std::printf("%-52s", name.c_str());
  PrintTime(value);
  std::printf("   %12s", target.floor.name.c_str());
  PrintTime(floor);
  std::printf("   ratio %6.2f   target %g%s\n", ratio, target.ratio, ratio > target.ratio ? "   MISSED" : "");
}

void ReportCount(const std::string& name, double count, double most) {
  std::printf("%-52s%9.2f   %37s%g%s\n", name.c_str(), count, "at most ", most, count > most ? "   MISSED" : "");
}

}  // namespace zul::test
