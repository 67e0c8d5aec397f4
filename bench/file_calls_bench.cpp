// The file calls as the installer uses them: its own file read in
// 2048-byte blocks, installed files written in 32768-byte windows, and the
// path view's look-up of a path spelled in another case.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/api/crt.h"
#include "platform/files/path_view.h"

namespace {

constexpr std::size_t kFileSize = 8 << 20;
constexpr std::size_t kReadBlock = 2048;
constexpr std::size_t kWriteWindow = 32768;

// A machine of its own under the temporary folder, removed at the end.
struct BenchMachine {
  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("korvi-bench-" + std::to_string(::getpid()));
  BenchMachine() {
    std::filesystem::create_directories(root / "drive_c" / "Apps" / "Tool");
    ::setenv("KORVI_ROOT", root.c_str(), 1);
  }
  ~BenchMachine() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
};

const BenchMachine& machine() {
  static BenchMachine instance;
  return instance;
}

void write_file(const char* path) {
  std::vector<char> window(kWriteWindow, 'k');
  std::FILE* out = crt::fopen(path, "wb");
  for (std::size_t at = 0; at < kFileSize; at += kWriteWindow)
    crt::fwrite(window.data(), 1, window.size(), out);
  crt::fclose(out);
}

void BM_WriteWindows(benchmark::State& state) {
  machine();
  for (auto _ : state) write_file("C:\\APPS\\TOOL\\OUT.BIN");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_WriteWindows);

void BM_ReadBlocks(benchmark::State& state) {
  machine();
  write_file("C:\\APPS\\TOOL\\IN.BIN");
  std::vector<char> block(kReadBlock);
  for (auto _ : state) {
    std::FILE* in = crt::fopen("C:\\APPS\\TOOL\\IN.BIN", "rb");
    while (crt::fread(block.data(), 1, block.size(), in) == block.size()) {
    }
    crt::fclose(in);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_ReadBlocks);

void BM_ResolveOtherCase(benchmark::State& state) {
  machine();
  for (auto _ : state) benchmark::DoNotOptimize(path_view::resolve("c:\\apps\\tool\\in.bin"));
}
BENCHMARK(BM_ResolveOtherCase);

}  // namespace

BENCHMARK_MAIN();
