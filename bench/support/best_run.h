#pragma once
// Runs the registered benchmarks with their repetitions interleaved and keeps
// each one's best time, so that load from other processes does not fall on one
// side of a ratio only.

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace movark::bench {

// Prints as the console does and keeps each benchmark's best real time per
// iteration, in seconds, by function name.
class BestRunReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration) continue;
      double per_iteration = run.real_accumulated_time / static_cast<double>(run.iterations);
      auto [it, added] = best.emplace(run.run_name.function_name, per_iteration);
      if (!added && per_iteration < it->second) it->second = per_iteration;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The best time of `name`; none when it did not run or failed every time.
  std::optional<double> seconds(const std::string& name) const {
    auto it = best.find(name);
    if (it == best.end()) return std::nullopt;
    return it->second;
  }

  // measured / floor of the best times; none when either is missing or the floor is zero.
  std::optional<double> ratio(const std::string& measured, const std::string& floor) const {
    auto m = seconds(measured), f = seconds(floor);
    if (!m || !f || *f <= 0) return std::nullopt;
    return *m / *f;
  }

  std::map<std::string, double> best;
};

// Initialises the library with random interleaving switched on (before the
// caller's own flags, which may turn it off) and runs every benchmark.
inline void run_interleaved(int argc, char** argv, BestRunReporter& reporter) {
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks(&reporter);
}

}  // namespace movark::bench
