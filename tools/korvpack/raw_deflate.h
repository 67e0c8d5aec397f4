// Raw DEFLATE streams (RFC 1951, no zlib or gzip wrapper), compressed piece
// by piece so that large files are never held whole.
//
// With one thread the stream is zlib's, as one deflate call sequence makes
// it. With more, the input is cut into fixed blocks that threads compress at
// once and the pieces are joined in order into one stream: each zlib block
// starts from the 32 KiB of input before it as preset dictionary and ends
// on a byte boundary with a sync flush (the last with the final bit). The
// blocks do not depend on the number of threads, so every count above one
// gives the same bytes. `best` uses libdeflate's slowest level on larger
// blocks of their own (it takes no dictionary), whatever the thread count.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "korvpack/records.h"

namespace korvpack {

inline constexpr int BEST_COMPRESSION = 9;
inline constexpr unsigned MAX_THREADS = 256;

struct DeflateSettings {
  int level = BEST_COMPRESSION;  // zlib level, 0 (stored) to 9
  bool best = false;             // libdeflate's level 12 instead of zlib
  unsigned threads = 1;          // 1 to MAX_THREADS
};

// The processors this process may run on (at least 1).
unsigned available_processors();

// Receives each piece of compressed output; false stops the compression.
using ChunkSink = std::function<bool(const unsigned char* bytes, std::size_t size)>;

class RawDeflater {
 public:
  explicit RawDeflater(const DeflateSettings& settings);
  // `level` 0 (stored) to 9 (best), one thread.
  explicit RawDeflater(int level);
  ~RawDeflater();
  RawDeflater(const RawDeflater&) = delete;
  RawDeflater& operator=(const RawDeflater&) = delete;

  // False when the compressor could not be set up (bad level, no memory).
  bool ready() const;

  // Compresses `size` more input bytes; with `finish` the stream is closed
  // after them. False when compression fails or the sink refuses a piece.
  bool feed(const unsigned char* data, std::size_t size, bool finish, const ChunkSink& sink);

 private:
  struct Stream;
  struct Blocks;
  std::unique_ptr<Stream> stream_;
  std::unique_ptr<Blocks> blocks_;
};

// The whole stream of `data` in memory (small inputs, tests). Empty on failure.
Bytes compress_raw(std::string_view data, int level = BEST_COMPRESSION);
Bytes compress_raw(std::string_view data, const DeflateSettings& settings);

}  // namespace korvpack
