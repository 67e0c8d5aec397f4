// Starts Google Benchmark with random interleaving of the repetitions on
// (unless the caller's arguments say otherwise), so that korvinst and the
// tool it is compared with are measured alternately, under the same load.
#pragma once

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

inline void initialize_interleaved(int argc, char** argv) {
  static std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args(argv, argv + argc);
  args.insert(args.begin() + 1, interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
}
