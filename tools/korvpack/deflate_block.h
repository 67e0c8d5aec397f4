// One block of a raw DEFLATE stream (RFC 1951), compressed by itself so that
// the blocks of a stream can be compressed on several threads and their
// pieces joined in order into one stream.
//
// Three ways, one a thread:
// - zlib's stream: the blocks are consecutive input of one deflate call
//   sequence, compressed in order on one thread; the pieces are zlib's own
//   stream, however the input is cut.
// - zlib's blocks: each block starts from the 32 KiB of input before it as
//   preset dictionary and ends on a byte boundary with a sync flush, the
//   last with the final bit.
// - libdeflate's slowest level: each block without history (it takes no
//   dictionary), its final bit cleared and ended as a sync flush would,
//   but for the last.
#pragma once

#include <memory>

#include "korvpack/records.h"

namespace korvpack {

enum class BlockMethod { ZlibStream, ZlibBlocks, Libdeflate };

inline constexpr std::size_t DEFLATE_WINDOW_SIZE = 32 * 1024;

struct DeflateBlock {
  Bytes dictionary;  // the stream's input before it, up to DEFLATE_WINDOW_SIZE (zlib's blocks)
  Bytes input;
  bool first = false;  // the stream's first block
  bool last = false;   // its last: ends the stream
};

class BlockCompressor {
 public:
  // `level` is zlib's, 0 (stored) to 9; libdeflate uses its own slowest.
  BlockCompressor(BlockMethod method, int level);
  ~BlockCompressor();
  BlockCompressor(const BlockCompressor&) = delete;
  BlockCompressor& operator=(const BlockCompressor&) = delete;

  // False when the compressor could not be set up (bad level, no memory).
  bool ready() const;

  // Replaces `piece` with the block's compressed bytes (zlib's stream may
  // hold some back for the next block). False when compression fails.
  bool compress(const DeflateBlock& block, Bytes& piece);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace korvpack
