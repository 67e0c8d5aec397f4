// Each CRC-16 path on a buffer that stays in the cache: 2048 bytes (one
// block of the self-check's reads) and 256 KiB (within L2).
#include <vector>

#include <benchmark/benchmark.h>

#include "core/crc16.h"
#include "core/crc16_paths.h"

namespace {

// Times one CRC-16 path per registered benchmark on a pseudo-random buffer whose size is the
// benchmark's argument. A path this CPU lacks is reported as skipped before any work is done. The
// buffer and the bytewise table are built ahead of the timed loop, so their cost stays out of the
// figures.
void crc_path(benchmark::State& state, korvi::Crc16Path path) {
  if (!korvi::crc16_path_available(path)) {
    state.SkipWithError("this CPU lacks the path");
    return;
  }
  std::vector<unsigned char> bytes(static_cast<std::size_t>(state.range(0)));
  unsigned seed = 1;
  for (unsigned char& b : bytes)
    b = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16);
  const korvi::Crc16Table table = korvi::build_crc16_table();
  std::uint16_t crc = 0;
  for (auto _ : state) {
    // Only the bytewise call takes the table built above. Each pass starts from the previous
    // pass's CRC, so the passes form one dependent chain.
    crc = path == korvi::Crc16Path::Bytewise
              ? korvi::update_crc16_bytewise(table, crc, bytes.data(), bytes.size())
              : korvi::update_crc16_by(path, crc, bytes.data(), bytes.size());
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

constexpr std::int64_t CHECK_BLOCK = 2048;
constexpr std::int64_t IN_L2 = 256 * 1024;

BENCHMARK_CAPTURE(crc_path, bytewise, korvi::Crc16Path::Bytewise)->Arg(CHECK_BLOCK)->Arg(IN_L2);
BENCHMARK_CAPTURE(crc_path, sliced, korvi::Crc16Path::Sliced)->Arg(CHECK_BLOCK)->Arg(IN_L2);
BENCHMARK_CAPTURE(crc_path, folded, korvi::Crc16Path::Folded)->Arg(CHECK_BLOCK)->Arg(IN_L2);
BENCHMARK_CAPTURE(crc_path, folded_wide, korvi::Crc16Path::FoldedWide)
    ->Arg(CHECK_BLOCK)
    ->Arg(IN_L2);
BENCHMARK_CAPTURE(crc_path, folded_widest, korvi::Crc16Path::FoldedWidest)
    ->Arg(CHECK_BLOCK)
    ->Arg(IN_L2);

}  // namespace

BENCHMARK_MAIN();
