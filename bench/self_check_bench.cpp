// The installer file check against a plain sequential read of the same
// file (64 KiB freads), with the page cache warm for both, and the check's
// own reads without its CRC. Their repetitions are interleaved in
// random order, so none always follows another; the table at the end gives
// the medians and the ratios to the plain read.
//
// The file is KORVI_CHECK_INSTALLER (a host path; bench/run builds one of a
// few hundred megabytes); without it a synthetic installer file of 64 MiB
// with a correct trailer is written to the temporary folder.
// KORVI_BENCH_CRC16_PATH chooses the CRC's path: 512 or 256 (the fold on
// registers of that many bits), 128, or sliced; without it the fastest the
// CPU has, as the installer takes.
#include <benchmark/benchmark.h>

#include "interleaved_main.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/crc16.h"
#include "core/crc16_paths.h"
#include "app/installer_check.h"
#include "core/shared_state.h"
#include "korvpack/host_file.h"
#include "korvpack/records.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t PLAIN_READ_BLOCK = 64 * 1024;
// The buffer the platform gives its streams.
constexpr std::size_t CHECK_STREAM_BUFFER = 64 * 1024;
constexpr std::size_t SYNTHETIC_BYTES = 64u << 20;
constexpr std::size_t SYNTHETIC_CHUNK = 1u << 20;
constexpr int REPETITIONS = 15;
constexpr std::size_t PAGE_ALIGNMENT = 4096;
// The C library's threshold in a fresh process.
constexpr int FRESH_PROCESS_MMAP_THRESHOLD = 128 * 1024;

using File = korvpack::HostFile;

// Bytes of no particular pattern, then the trailer for exactly them.
fs::path write_synthetic_installer() {
  const fs::path path = fs::temp_directory_path() / "korvi-self-check-bench.exe";
  File out(std::fopen(path.c_str(), "wb"));
  if (!out) return {};
  const korvi::Crc16Table table = korvi::build_crc16_table();
  std::vector<unsigned char> chunk(SYNTHETIC_CHUNK);
  std::uint32_t seed = 1;
  std::uint16_t crc = 0;
  for (std::size_t done = 0; done < SYNTHETIC_BYTES; done += chunk.size()) {
    for (unsigned char& byte : chunk) {
      seed = seed * 1664525u + 1013904223u;
      byte = static_cast<unsigned char>(seed >> 24);
    }
    crc = korvi::update_crc16(table, crc, chunk.data(), chunk.size());
    std::fwrite(chunk.data(), 1, chunk.size(), out.get());
  }
  const korvpack::Trailer trailer =
      korvpack::make_trailer(crc, static_cast<std::uint32_t>(SYNTHETIC_BYTES));
  std::fwrite(trailer.data(), 1, trailer.size(), out.get());
  return path;
}

fs::path installer_file() {
  if (const char* given = std::getenv("KORVI_CHECK_INSTALLER")) return fs::absolute(given);
  std::fprintf(stderr,
               "self_check_bench: KORVI_CHECK_INSTALLER not set; writing a synthetic file\n");
  return write_synthetic_installer();
}

struct NamedPath {
  const char* name;
  korvi::Crc16Path path;
};
constexpr NamedPath CRC16_PATHS[] = {{"512", korvi::Crc16Path::FoldedWidest},
                                     {"256", korvi::Crc16Path::FoldedWide},
                                     {"128", korvi::Crc16Path::Folded},
                                     {"sliced", korvi::Crc16Path::Sliced}};

// The path KORVI_BENCH_CRC16_PATH names; false when it names none this CPU has.
bool chosen_crc16_path(korvi::Crc16Path& path) {
  const char* given = std::getenv("KORVI_BENCH_CRC16_PATH");
  if (given == nullptr || *given == '\0') {
    path = korvi::fastest_crc16_path();
    return true;
  }
  for (const NamedPath& named : CRC16_PATHS) {
    if (std::string(given) == named.name) {
      path = named.path;
      return korvi::crc16_path_available(path);
    }
  }
  return false;
}

const char* crc16_path_name(korvi::Crc16Path path) {
  for (const NamedPath& named : CRC16_PATHS) {
    if (named.path == path) return named.name;
  }
  return "bytewise";
}

// The program name as the platform hands it: the host root is drive Z.
std::string program_name(const fs::path& host) { return "Z:" + host.string(); }

std::int64_t file_bytes(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return error ? 0 : static_cast<std::int64_t>(size);
}

struct FreeBlock {
  void operator()(unsigned char* block) const { std::free(block); }
};

// Reads the whole file in blocks of `block` bytes (into a buffer that starts
// on a page boundary, as the check's does, where the system copies fastest),
// through a stream buffer of `streamBuffer` bytes, or the stream's own buffer
// when that is 0.
void read_blocks(benchmark::State& state, const fs::path& path, std::size_t block,
                 std::size_t streamBuffer) {
  std::vector<char> buffer(streamBuffer);
  const std::unique_ptr<unsigned char, FreeBlock> bytes(
      static_cast<unsigned char*>(std::aligned_alloc(PAGE_ALIGNMENT, block)));
  std::size_t total = 0;
  for (auto _ : state) {
    File in(std::fopen(path.c_str(), "rb"));
    if (!in) {
      state.SkipWithError("cannot open the installer file");
      break;
    }
    if (!buffer.empty()) std::setvbuf(in.get(), buffer.data(), _IOFBF, buffer.size());
    while (const std::size_t got = std::fread(bytes.get(), 1, block, in.get())) total += got;
    benchmark::DoNotOptimize(bytes.get());
  }
  benchmark::DoNotOptimize(total);
  state.SetBytesProcessed(state.iterations() * file_bytes(path));
}

void plain_read(benchmark::State& state, const fs::path* path) {
  read_blocks(state, *path, PLAIN_READ_BLOCK, 0);
}

// The check's reads without its CRC: freads of its buffer's size through a
// stream with the platform's buffer, as check_installer_file reads. What the check costs beyond
// this is its CRC.
void check_reads(benchmark::State& state, const fs::path* path) {
  read_blocks(state, *path, korvi::CHECK_BUFFER_SIZE, CHECK_STREAM_BUFFER);
}

korvi::Crc16Path crc16Path = korvi::Crc16Path::Bytewise;

void self_check(benchmark::State& state, const fs::path* path) {
  const std::string name = program_name(*path);
  char targetPath[korvi::TARGET_PATH_SIZE] = {};
  for (auto _ : state) {
    if (korvi::check_installer_file(name.c_str(), targetPath, crc16Path) !=
        korvi::CheckResult::Ok) {
      state.SkipWithError("the installer file does not pass its check");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * file_bytes(*path));
}

// Prints the runs as usual and keeps each benchmark's median time.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
          !run.error_occurred) {
        medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
  }

  void print_ratio(std::int64_t bytes) const {
    const auto read = medians_.find("plain_read");
    const auto check = medians_.find("self_check");
    const auto blocks = medians_.find("check_reads");
    if (read == medians_.end() || check == medians_.end()) return;
    std::printf("\nself-check of %lld bytes (medians of %d runs, interleaved in random order)\n",
                static_cast<long long>(bytes), REPETITIONS);
    std::printf("%-22s %12s %12s %8s\n", "figure", "korvinst ms", "plain ms", "ratio");
    std::printf("%-22s %12.1f %12.1f %8.3f\n", "self-check / read", check->second, read->second,
                check->second / read->second);
    if (blocks != medians_.end()) {
      std::printf("%-22s %12.1f %12.1f %8.3f\n", "its reads alone / read", blocks->second,
                  read->second, blocks->second / read->second);
    }
  }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  initialize_interleaved(argc, argv);
  // The installer allocates its check's storage once, in a fresh process,
  // where an allocation that large is mapped on its own, its first byte just
  // past a page boundary. The C library would otherwise serve the repeated
  // allocations here from its heap once the first is freed, at wherever the
  // heap stands: a fixed threshold keeps every repetition where the installer is.
  mallopt(M_MMAP_THRESHOLD, FRESH_PROCESS_MMAP_THRESHOLD);

  const fs::path path = installer_file();
  if (path.empty() || file_bytes(path) == 0) {
    std::fprintf(stderr, "self_check_bench: no installer file to read\n");
    return 1;
  }
  if (!chosen_crc16_path(crc16Path)) {
    std::fprintf(stderr, "self_check_bench: this CPU has no CRC-16 path %s\n",
                 std::getenv("KORVI_BENCH_CRC16_PATH"));
    return 2;
  }
  std::printf("installer file %s, %lld bytes, CRC-16 path %s\n", path.c_str(),
              static_cast<long long>(file_bytes(path)), crc16_path_name(crc16Path));
  using Measured = void (*)(benchmark::State&, const fs::path*);
  const std::pair<const char*, Measured> measured[] = {
      {"plain_read", plain_read}, {"check_reads", check_reads}, {"self_check", self_check}};
  for (const auto& [name, function] : measured) {
    benchmark::RegisterBenchmark(name, function, &path)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(REPETITIONS)
        ->ReportAggregatesOnly(true)
        ->UseRealTime();
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio(file_bytes(path));
  benchmark::Shutdown();
  return 0;
}
