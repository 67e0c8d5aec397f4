// Raw DEFLATE streams (RFC 1951, no zlib or gzip wrapper) made by zlib,
// compressed piece by piece so that large files are never held whole.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "korvpack/records.h"

namespace korvpack {

inline constexpr int BEST_COMPRESSION = 9;

// Receives each piece of compressed output; false stops the compression.
using ChunkSink = std::function<bool(const unsigned char* bytes, std::size_t size)>;

class RawDeflater {
 public:
  // `level` 0 (stored) to 9 (best).
  explicit RawDeflater(int level);
  ~RawDeflater();
  RawDeflater(const RawDeflater&) = delete;
  RawDeflater& operator=(const RawDeflater&) = delete;

  // False when zlib could not be set up (bad level, no memory).
  bool ready() const;

  // Compresses `size` more input bytes; with `finish` the stream is closed
  // after them. False when zlib fails or the sink refuses a piece.
  bool feed(const unsigned char* data, std::size_t size, bool finish, const ChunkSink& sink);

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
};

// The whole stream of `data` in memory (small inputs, tests). Empty on failure.
Bytes compress_raw(std::string_view data, int level = BEST_COMPRESSION);

}  // namespace korvpack
