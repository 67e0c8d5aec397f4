// Starts Google Benchmark with random interleaving of the repetitions on
// (unless the caller's arguments say otherwise), so that korvinst and the
// tool it is compared with are measured alternately, under the same load;
// and registers the whole runs that are compared so.
#pragma once

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

// Registers `function(state, argument)` as `name`, one whole run a
// repetition in wall-clock milliseconds, so that each repetition stands
// beside one of the other program's in the interleaved order.
template <typename Function, typename Argument>
void register_whole_runs(const std::string& name, Function function, Argument argument,
                         int repetitions) {
  benchmark::RegisterBenchmark(name.c_str(), function, argument)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(repetitions)
      ->UseRealTime();
}

inline void initialize_interleaved(int argc, char** argv) {
  static std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args(argv, argv + argc);
  args.insert(args.begin() + 1, interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
}
