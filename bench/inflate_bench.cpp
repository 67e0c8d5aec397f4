// The decoder against zlib's inflate on the same raw streams, in one run:
// both throughputs (bytes of output per second) and their ratio, per kind
// of data. "zlib" hands its output on in 32768-byte pieces, as the decoder
// does; "zlib-flat" inflates each stream into one buffer in one call. The corpus is the folder that
// scripts/bench-corpus builds (KORVI_INFLATE_CORPUS, else corpus/inflate beside this program);
// without it a small one is made from files of /usr/bin and /usr/share.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <zlib.h>

#if KORVI_BENCH_LIBDEFLATE
#include <libdeflate.h>
#endif
#if KORVI_BENCH_ISAL
#include <isa-l/igzip_lib.h>
#endif

#include "extract/deflate/decoder.h"
#include "interleaved_main.h"
#include "korvpack/raw_deflate.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Compresses each corpus file once in memory, then has every decoder unpack the same streams and
// compares their throughput. The benchmark functions share one shape: walk a corpus's entries,
// check each output size, and report the corpus's output bytes for every iteration. main registers
// them with pointers into its vector of corpora, so that vector must stay alive and unchanged
// until the runs end. RatioReporter collects the rates under the registered names, and
// print_ratios looks them up by the same "decoder/kind" spelling, so a renamed benchmark must be
// changed in both places.
constexpr std::uintmax_t FALLBACK_FILE_LIMIT = 1u << 20;
constexpr std::size_t FALLBACK_FILES = 8;

// One file and its raw deflate stream. The original stays in memory because its size, and in
// bench_korvi its content, is what the output is checked against.
struct Entry {
  Bytes original;
  Bytes stream;
};

struct Corpus {
  std::string kind;
  std::vector<Entry> entries;
  // The sum of the original sizes of the entries. It must be kept in step with them, since every
  // throughput is computed from it.
  std::size_t outputBytes = 0;
};

// A file that cannot be opened gives an empty result, which add_file then passes over.
Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Packed as installer payloads are, at the best level.
Bytes deflate_raw(const Bytes& data) {
  Bytes stream = korvpack::compress_raw(
      std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
      korvpack::BEST_COMPRESSION);
  // Even no input makes a stream of a few bytes: an empty one is zlib failing.
  if (stream.empty()) {
    throw std::runtime_error("deflate failed");
  }
  return stream;
}

fs::path corpus_folder() {
  if (const char* folder = std::getenv("KORVI_INFLATE_CORPUS")) {
    return folder;
  }
  // The link to the running program makes the default folder independent of the current directory;
  // when it cannot be read, a path relative to that directory is used.
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path("corpus/inflate") : self.parent_path() / "corpus" / "inflate";
}

void add_file(Corpus& corpus, const fs::path& path) {
  Bytes data = read_file(path);
  if (data.empty()) {
    return;
  }
  // The size is counted before the data is moved into the entry below.
  corpus.outputBytes += data.size();
  Bytes stream = deflate_raw(data);
  corpus.entries.push_back(Entry{std::move(data), std::move(stream)});
}

// The few largest regular files of a folder, below a size limit.
std::vector<fs::path> sample_files(const fs::path& folder, std::size_t count) {
  std::vector<std::pair<std::uintmax_t, fs::path>> found;
  std::error_code error;
  // With the error code passed in, a failing step ends the walk instead of throwing, and the files
  // found so far are still used.
  for (auto it = fs::recursive_directory_iterator(
           folder, fs::directory_options::skip_permission_denied, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    // A separate error code per file, so that one unreadable file is skipped without ending the
    // walk. is_regular_file follows links, hence the second test, which leaves symbolic links out.
    std::error_code statError;
    if (it->is_regular_file(statError) && !it->is_symlink(statError)) {
      const auto size = it->file_size(statError);
      if (!statError && size < FALLBACK_FILE_LIMIT) {
        found.emplace_back(size, it->path());
      }
    }
  }
  // Sorting through reverse iterators puts the largest first: sizes 10, 30 and 20 with a count of
  // 2 give 30 and 20. Equal sizes are ordered by path, so the choice does not depend on the order
  // of the directory.
  std::sort(found.rbegin(), found.rend());
  std::vector<fs::path> paths;
  for (std::size_t i = 0; i < found.size() && i < count; ++i) {
    paths.push_back(found[i].second);
  }
  return paths;
}

std::vector<Corpus> load_corpora() {
  std::vector<Corpus> corpora;
  const fs::path folder = corpus_folder();
  std::error_code error;
  if (fs::is_directory(folder, error)) {
    std::map<std::string, std::vector<fs::path>> kinds;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
      if (item.is_regular_file()) {
        // A file's kind is the name of the folder directly above it: text/a.txt belongs to "text".
        // Folders of the same name at different depths therefore merge into one kind.
        kinds[item.path().parent_path().filename().string()].push_back(item.path());
      }
    }
    for (auto& [kind, paths] : kinds) {
      // Directory iteration has no defined order; sorting keeps the order of the streams the same
      // from run to run.
      std::sort(paths.begin(), paths.end());
      Corpus corpus{kind, {}, 0};
      for (const auto& path : paths) {
        add_file(corpus, path);
      }
      corpora.push_back(std::move(corpus));
    }
  } else {
    std::fprintf(stderr,
                 "inflate_bench: no corpus in %s (run scripts/bench-corpus); "
                 "using files of /usr/bin and /usr/share\n",
                 folder.c_str());
    Corpus executables{"usr-bin", {}, 0};
    for (const auto& path : sample_files("/usr/bin", FALLBACK_FILES)) {
      add_file(executables, path);
    }
    Corpus shared{"usr-share", {}, 0};
    for (const auto& path : sample_files("/usr/share", FALLBACK_FILES)) {
      add_file(shared, path);
    }
    corpora.push_back(std::move(executables));
    corpora.push_back(std::move(shared));
  }
  // The "all" corpus holds copies of every entry, so the data is in memory twice. It is added only
  // after the loop, because growing the vector inside it would invalidate the iteration.
  Corpus all{"all", {}, 0};
  for (const Corpus& corpus : corpora) {
    all.entries.insert(all.entries.end(), corpus.entries.begin(), corpus.entries.end());
    all.outputBytes += corpus.outputBytes;
  }
  corpora.push_back(std::move(all));
  return corpora;
}

// The host side of the decoder: the stream in pieces of the input buffer,
// the output copied into one buffer as the file write would take it.
struct MemoryHost {
  // The stream, position and written count are set anew for each entry, while the output buffer
  // and its capacity stay the same for the whole benchmark.
  const Bytes* stream = nullptr;
  std::size_t position = 0;
  unsigned char* out = nullptr;
  std::size_t written = 0;
  std::size_t capacity = 0;

  // Hands over at most count bytes and advances: a stream of 5000 bytes read in requests of 2048
  // gives 2048, 2048, 904 and then 0.
  static std::int32_t read(void* context, unsigned char* buffer, std::int32_t count) {
    auto& host = *static_cast<MemoryHost*>(context);
    const std::size_t size =
        std::min(host.stream->size() - host.position, static_cast<std::size_t>(count));
    std::memcpy(buffer, host.stream->data() + host.position, size);
    host.position += size;
    return static_cast<std::int32_t>(size);
  }
  static std::int32_t write(void* context, const unsigned char* bytes, std::int32_t count) {
    auto& host = *static_cast<MemoryHost*>(context);
    // The room is checked before the copy, so a decoder producing too much gets a nonzero answer
    // and the buffer is not overrun.
    if (host.written + static_cast<std::size_t>(count) > host.capacity) {
      return 1;
    }
    std::memcpy(host.out + host.written, bytes, static_cast<std::size_t>(count));
    host.written += static_cast<std::size_t>(count);
    return 0;
  }
};

// One output buffer of this size fits any single entry, so the benchmarks allocate once, outside
// the timed loop.
std::size_t largest_output(const Corpus& corpus) {
  std::size_t largest = 0;
  for (const Entry& entry : corpus.entries) {
    largest = std::max(largest, entry.original.size());
  }
  return largest;
}

// A skipped run is marked as failed, which also keeps its rate out of the ratio table.
void check(bool ok, benchmark::State& state, const char* what) {
  if (!ok) {
    state.SkipWithError(what);
  }
}

// One decoder and one host serve all streams, so setting them up is not timed. Each stream is
// enclosed in its own begin_decoding and end_decoding pair.
void bench_korvi(benchmark::State& state, const Corpus* corpus) {
  Bytes output(largest_output(*corpus));
  Bytes input(korvi::deflate::INPUT_BUFFER_SIZE);
  MemoryHost host;
  host.out = output.data();
  host.capacity = output.size();
  korvi::deflate::Decoder decoder({MemoryHost::read, MemoryHost::write, &host}, input.data());
  bool ok = true;
  for (auto _ : state) {
    for (const Entry& entry : corpus->entries) {
      host.stream = &entry.stream;
      host.position = 0;
      host.written = 0;
      decoder.begin_decoding();
      // The &= always evaluates its right side, so a failure is remembered while the remaining
      // streams are still decoded.
      ok &= decoder.decode_stream(static_cast<std::int32_t>(entry.stream.size())) ==
                korvi::deflate::DecodeResult::Ok &&
            host.written == entry.original.size();
      decoder.end_decoding();
    }
    benchmark::DoNotOptimize(output.data());
  }
  // Every stream writes from the start of the buffer, so after the loop only the last entry's
  // bytes are sure to be intact at its front. Those are compared in full, outside the timing; the
  // other entries are checked by result and size alone.
  check(ok && std::equal(corpus->entries.back().original.begin(),
                         corpus->entries.back().original.end(), output.begin()),
        state, "decoder output differs");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus->outputBytes));
}

// zlib delivering its output the way the decoder does: inflate into a
// 32768-byte buffer, hand each full buffer on (copied, as the decoder's
// output callback copies its window), as an extracting program would.
void bench_zlib(benchmark::State& state, const Corpus* corpus) {
  Bytes output(largest_output(*corpus));
  Bytes chunk(korvi::deflate::WINDOW_SIZE);
  z_stream stream{};
  // Negative window bits select raw deflate without a zlib header or checksum; 15 stands for a
  // window of 32768 bytes.
  inflateInit2(&stream, -15);
  bool ok = true;
  for (auto _ : state) {
    for (const Entry& entry : corpus->entries) {
      // Resetting reuses the memory allocated by inflateInit2, so allocation is not part of the
      // measurement.
      inflateReset(&stream);
      stream.next_in = const_cast<unsigned char*>(entry.stream.data());
      stream.avail_in = static_cast<uInt>(entry.stream.size());
      std::size_t written = 0;
      int status = Z_OK;
      // Z_OK means there is more to do. The loop ends at Z_STREAM_END or on an error, including
      // the Z_BUF_ERROR zlib gives when it can make no progress on a truncated stream.
      while (status == Z_OK) {
        stream.next_out = chunk.data();
        stream.avail_out = static_cast<uInt>(chunk.size());
        status = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = chunk.size() - stream.avail_out;
        // Checked before the copy, since a stream that expands too far would write past the output
        // buffer.
        ok &= written + produced <= output.size();
        if (!ok) {
          break;
        }
        std::memcpy(output.data() + written, chunk.data(), produced);
        written += produced;
      }
      ok &= status == Z_STREAM_END && written == entry.original.size();
    }
    benchmark::DoNotOptimize(output.data());
  }
  inflateEnd(&stream);
  check(ok, state, "zlib failed");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus->outputBytes));
}

// zlib at its fastest: the whole output in one buffer, one call per stream.
void bench_zlib_flat(benchmark::State& state, const Corpus* corpus) {
  Bytes output(largest_output(*corpus));
  z_stream stream{};
  inflateInit2(&stream, -15);
  bool ok = true;
  for (auto _ : state) {
    for (const Entry& entry : corpus->entries) {
      inflateReset(&stream);
      stream.next_in = const_cast<unsigned char*>(entry.stream.data());
      stream.avail_in = static_cast<uInt>(entry.stream.size());
      stream.next_out = output.data();
      stream.avail_out = static_cast<uInt>(output.size());
      // Z_FINISH asks for the whole stream in one call, and anything but Z_STREAM_END counts as a
      // failure. total_out starts from zero for each stream because of the reset above.
      ok &= inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.total_out == entry.original.size();
    }
    benchmark::DoNotOptimize(output.data());
  }
  inflateEnd(&stream);
  check(ok, state, "zlib failed");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus->outputBytes));
}

#if KORVI_BENCH_LIBDEFLATE
// libdeflate, which decodes only whole buffers: each stream into one output.
void bench_libdeflate(benchmark::State& state, const Corpus* corpus) {
  Bytes output(largest_output(*corpus));
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  bool ok = decompressor != nullptr;
  for (auto _ : state) {
    for (const Entry& entry : corpus->entries) {
      std::size_t written = 0;
      // Passing the address of written allows an output shorter than the buffer; without it,
      // libdeflate demands that the buffer be filled exactly.
      ok &= libdeflate_deflate_decompress(decompressor, entry.stream.data(), entry.stream.size(),
                                          output.data(), output.size(),
                                          &written) == LIBDEFLATE_SUCCESS &&
            written == entry.original.size();
    }
    benchmark::DoNotOptimize(output.data());
  }
  libdeflate_free_decompressor(decompressor);
  check(ok, state, "libdeflate failed");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus->outputBytes));
}
#endif

#if KORVI_BENCH_ISAL
// ISA-L's inflate streaming through a 65536-byte output buffer, each full
// buffer handed on (copied) as the decoder's window is.
void bench_isal(benchmark::State& state, const Corpus* corpus) {
  constexpr std::size_t ISAL_CHUNK = 65536;
  Bytes output(largest_output(*corpus));
  Bytes chunk(ISAL_CHUNK);
  // The state structure contains its own large buffers, so it is kept on the heap rather than the
  // stack.
  auto inflater = std::make_unique<inflate_state>();
  bool ok = true;
  for (auto _ : state) {
    for (const Entry& entry : corpus->entries) {
      isal_inflate_init(inflater.get());
      // Selects raw deflate with no wrapper or checksum. It is set after the init call, which
      // resets the field.
      inflater->crc_flag = IGZIP_DEFLATE;
      inflater->next_in = const_cast<unsigned char*>(entry.stream.data());
      inflater->avail_in = static_cast<std::uint32_t>(entry.stream.size());
      std::size_t written = 0;
      // isal_inflate answers ISAL_DECOMP_OK both in the middle of a stream and at its end, so the
      // block state is what shows that the stream is finished.
      while (ok && inflater->block_state != ISAL_BLOCK_FINISH) {
        inflater->next_out = chunk.data();
        inflater->avail_out = static_cast<std::uint32_t>(chunk.size());
        ok &= isal_inflate(inflater.get()) == ISAL_DECOMP_OK;
        const std::size_t produced = chunk.size() - inflater->avail_out;
        // A call that produces nothing without finishing the stream counts as a failure; otherwise
        // a truncated stream would keep the loop going forever.
        ok &= written + produced <= output.size() &&
              (produced > 0 || inflater->block_state == ISAL_BLOCK_FINISH);
        if (ok) std::memcpy(output.data() + written, chunk.data(), produced);
        written += produced;
      }
      ok &= written == entry.original.size();
    }
    benchmark::DoNotOptimize(output.data());
  }
  check(ok, state, "ISA-L failed");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpus->outputBytes));
}
#endif

// Prints the runs as usual and keeps each one's throughput for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With --benchmark_repetitions the median stands for the runs.
    for (const Run& run : runs) {
      // Single repetitions store their rates too, each replacing the one before. The aggregates
      // are reported after them, so the median is the value that remains.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median)) {
        continue;
      }
      // This counter comes from SetBytesProcessed and is already a rate when the reporter sees it.
      const auto it = run.counters.find("bytes_per_second");
      if (it != run.counters.end()) {
        rates_[run.run_name.function_name] = it->second.value;
      }
    }
  }

  // An anchor's throughput over zlib's, as "MB/s (ratio)"; "-" when it was not built.
  std::string ratio_to(const std::string& name, double zlib) const {
    // With 900 million bytes per second against zlib's 300 million, the text is "900 (3.00)".
    const auto found = rates_.find(name);
    if (found == rates_.end()) return "-";
    char text[40];
    std::snprintf(text, sizeof text, "%.0f (%.2f)", found->second / 1e6, found->second / zlib);
    return text;
  }

  // Ratios are the decoder's rate over zlib's, so 450 against 300 MB/s prints 1.500 and anything
  // above 1 means faster than zlib. A megabyte here is a million bytes.
  void print_ratios(const std::vector<Corpus>& corpora) const {
    std::printf("\n%-12s %12s %12s %8s %16s %8s %12s %12s\n", "data", "korvi MB/s", "zlib MB/s",
                "ratio", "zlib flat MB/s", "ratio", "libdeflate", "isa-l");
    for (const Corpus& corpus : corpora) {
      const auto korvi = rates_.find("korvi/" + corpus.kind);
      const auto zlib = rates_.find("zlib/" + corpus.kind);
      const auto flat = rates_.find("zlib-flat/" + corpus.kind);
      // A row needs all three rates; a kind whose runs failed or were filtered out on the command
      // line is left out.
      if (korvi == rates_.end() || zlib == rates_.end() || flat == rates_.end()) {
        continue;
      }
      std::printf("%-12s %12.1f %12.1f %8.3f %16.1f %8.3f %12s %12s\n", corpus.kind.c_str(),
                  korvi->second / 1e6, zlib->second / 1e6, korvi->second / zlib->second,
                  flat->second / 1e6, korvi->second / flat->second,
                  ratio_to("libdeflate/" + corpus.kind, zlib->second).c_str(),
                  ratio_to("isa-l/" + corpus.kind, zlib->second).c_str());
    }
  }

 private:
  // Bytes per second by benchmark name, such as "zlib/all".
  std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  initialize_interleaved(argc, argv);
  const std::vector<Corpus> corpora = load_corpora();
  for (const Corpus& corpus : corpora) {
    std::printf("corpus %-12s %3zu files, %10zu bytes\n", corpus.kind.c_str(),
                corpus.entries.size(), corpus.outputBytes);
    benchmark::RegisterBenchmark(("korvi/" + corpus.kind).c_str(), bench_korvi, &corpus)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("zlib/" + corpus.kind).c_str(), bench_zlib, &corpus)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("zlib-flat/" + corpus.kind).c_str(), bench_zlib_flat, &corpus)
        ->Unit(benchmark::kMillisecond);
#if KORVI_BENCH_LIBDEFLATE
    benchmark::RegisterBenchmark(("libdeflate/" + corpus.kind).c_str(), bench_libdeflate, &corpus)
        ->Unit(benchmark::kMillisecond);
#endif
#if KORVI_BENCH_ISAL
    benchmark::RegisterBenchmark(("isa-l/" + corpus.kind).c_str(), bench_isal, &corpus)
        ->Unit(benchmark::kMillisecond);
#endif
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The table can only be printed once all runs have reported, since it reads the rates they left
  // behind.
  reporter.print_ratios(corpora);
  benchmark::Shutdown();
  return 0;
}
