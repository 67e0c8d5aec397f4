// Raw DEFLATE streams (RFC 1951, no zlib or gzip wrapper) of a sequence of
// sources, one stream each, made by one pipeline across all of them: a
// thread reads the sources in order and cuts them into blocks, the
// compressing threads take any block of any source, and the caller takes
// each stream's pieces in order while later blocks still compress. A window
// of blocks in flight bounds the memory, so that large files are never held
// whole.
//
// With one thread (zlib) each stream is zlib's, as one deflate call
// sequence makes it. With more, each zlib block starts from the 32 KiB of
// its source before it and ends on a byte boundary (deflate_block.h). The
// blocks depend on neither the number of threads nor how the sources hand
// over their bytes, so every count above one gives the same bytes. `best`
// uses libdeflate's slowest level on larger blocks of their own, whatever
// the thread count.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "korvpack/records.h"
#include "platform/host/problem.h"

namespace korvpack {

inline constexpr int BEST_COMPRESSION = 9;
inline constexpr unsigned MAX_THREADS = 256;
// The blocks the input is cut into, with more than one thread. Large enough
// that a block's restart costs next to nothing, small enough that a file of
// a few megabytes keeps every thread busy.
inline constexpr std::size_t ZLIB_BLOCK_SIZE = 128 * 1024;
// libdeflate's blocks start without history: larger, so that the loss
// stays small. Past 2 MiB a block saves under 0.1 % more and leaves fewer
// blocks to share among the threads.
inline constexpr std::size_t BEST_BLOCK_SIZE = 2 * 1024 * 1024;

struct DeflateSettings {
  int level = BEST_COMPRESSION;  // zlib level, 0 (stored) to 9
  bool best = false;             // libdeflate's level 12 instead of zlib
  unsigned threads = 1;          // compressing threads, 1 to MAX_THREADS
};

// The processors this process may run on (at least 1).
unsigned available_processors();

// Takes the next bytes of a source, in pieces of any size; `last` with the
// final piece. False: stop reading (the pipeline is closing).
using SourceBytes = std::function<bool(const unsigned char* bytes, std::size_t size, bool last)>;
// Reads source `index` whole into `consume`; the problem when it cannot.
// Called on the reading thread, in order.
using SourceReader = std::function<korvi::Problem(std::size_t index, const SourceBytes& consume)>;
// Receives a stream's pieces in order: compressed bytes (maybe none) and how
// many input bytes they stand for. False stops the stream.
using PieceSink =
    std::function<bool(const unsigned char* bytes, std::size_t size, std::size_t input)>;

class DeflatePipeline {
 public:
  // Starts reading and compressing sources 0 to `sources` - 1 at once.
  DeflatePipeline(const DeflateSettings& settings, std::size_t sources, SourceReader read);
  // Stops reading and compressing, whatever is left.
  ~DeflatePipeline();
  DeflatePipeline(const DeflatePipeline&) = delete;
  DeflatePipeline& operator=(const DeflatePipeline&) = delete;

  // False when the settings cannot be used (bad level or thread count).
  bool ready() const;

  // Hands the next source's whole stream to `sink`. The problem: the
  // reader's, or "WHAT: compression failed" (also when the sink refused a
  // piece).
  korvi::Problem take_stream(const PieceSink& sink, const std::string& what);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The whole stream of `data` in memory (small inputs, tests). Empty on failure.
Bytes compress_raw(std::string_view data, int level = BEST_COMPRESSION);
Bytes compress_raw(std::string_view data, const DeflateSettings& settings);

}  // namespace korvpack
