#include "korvpack/deflate_block.h"

#include <iterator>
#include <optional>

#include <libdeflate.h>
#include <zlib.h>

namespace korvpack {

namespace {

// Negative window bits ask zlib for a raw stream; 15 is the 32 KiB window.
constexpr int RAW_WINDOW_BITS = -15;
constexpr int MEMORY_LEVEL = 8;
constexpr int MAX_LEVEL = 9;
constexpr std::size_t OUTPUT_CHUNK = 64 * 1024;
constexpr int BEST_LIBDEFLATE_LEVEL = 12;
// A non-final stored block of no bytes after the 3 header bits: the byte
// boundary a sync flush ends on.
constexpr unsigned char SYNC_MARKER[] = {0x00, 0x00, 0xFF, 0xFF};
constexpr unsigned STORED_HEADER_BITS = 3;

struct ZStream {
  z_stream z{};
  bool ready = false;
  explicit ZStream(int level) {
    ready = level >= 0 && level <= MAX_LEVEL &&
            deflateInit2(&z, level, Z_DEFLATED, RAW_WINDOW_BITS, MEMORY_LEVEL,
                         Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~ZStream() {
    if (ready) deflateEnd(&z);
  }
  ZStream(const ZStream&) = delete;
  ZStream& operator=(const ZStream&) = delete;
};

// The next part of one stream: no flush until the last block finishes it.
bool stream_block(ZStream& stream, const DeflateBlock& block, Bytes& piece) {
  z_stream& z = stream.z;
  if (block.first && deflateReset(&z) != Z_OK) return false;
  // Blocks are far below 4 GiB, so the input fits zlib's counter.
  z.next_in = const_cast<unsigned char*>(block.input.data());
  z.avail_in = static_cast<uInt>(block.input.size());
  const int flush = block.last ? Z_FINISH : Z_NO_FLUSH;
  piece.clear();
  for (;;) {
    const std::size_t used = piece.size();
    piece.resize(used + OUTPUT_CHUNK);
    z.next_out = piece.data() + used;
    z.avail_out = static_cast<uInt>(OUTPUT_CHUNK);
    const int status = deflate(&z, flush);
    piece.resize(piece.size() - z.avail_out);
    if (status == Z_STREAM_ERROR) return false;
    if (block.last ? status == Z_STREAM_END : z.avail_out != 0) return true;
  }
}

// From its dictionary, ended by a sync flush, or by the final block when it
// is the last.
bool dictionary_block(ZStream& stream, const DeflateBlock& block, Bytes& piece) {
  z_stream& z = stream.z;
  if (deflateReset(&z) != Z_OK) return false;
  if (!block.dictionary.empty() &&
      deflateSetDictionary(&z, block.dictionary.data(),
                           static_cast<uInt>(block.dictionary.size())) != Z_OK) {
    return false;
  }
  piece.resize(deflateBound(&z, static_cast<uLong>(block.input.size())) + sizeof SYNC_MARKER + 1);
  z.next_in = const_cast<unsigned char*>(block.input.data());
  z.avail_in = static_cast<uInt>(block.input.size());
  z.next_out = piece.data();
  z.avail_out = static_cast<uInt>(piece.size());
  const int status = deflate(&z, block.last ? Z_FINISH : Z_SYNC_FLUSH);
  const bool complete =
      block.last ? status == Z_STREAM_END : status == Z_OK && z.avail_in == 0 && z.avail_out != 0;
  piece.resize(piece.size() - z.avail_out);
  return complete;
}

// libdeflate ends every stream with the final bit set: in a block that is
// not the last, that bit is cleared and the stream continued to a byte
// boundary as a sync flush would. zlib's inflate finds where the final
// block starts and where the stream ends (Z_BLOCK stops at each block end).
bool continue_after(Bytes& piece) {
  z_stream z{};
  if (inflateInit2(&z, RAW_WINDOW_BITS) != Z_OK) return false;
  unsigned char scratch[OUTPUT_CHUNK];
  z.next_in = piece.data();
  z.avail_in = static_cast<uInt>(piece.size());
  // At each block end inflate says how many bits of the last byte it took
  // are left and whether the block was the final one; at the stream's end
  // it has dropped the padding bits, so the end is taken at the block end.
  constexpr int UNUSED_BITS = 7;
  constexpr int IN_FINAL_BLOCK = 64;
  constexpr int AT_BLOCK_END = 128;
  std::size_t finalHeaderBit = 0;
  std::size_t endBit = 0;
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = scratch;
    z.avail_out = sizeof scratch;
    status = inflate(&z, Z_BLOCK);
    const std::size_t bit =
        (piece.size() - z.avail_in) * 8 - static_cast<unsigned>(z.data_type & UNUSED_BITS);
    if (status != Z_OK || (z.data_type & AT_BLOCK_END) == 0) continue;
    if ((z.data_type & IN_FINAL_BLOCK) != 0) {
      endBit = bit;
    } else {
      finalHeaderBit = bit;
    }
  }
  inflateEnd(&z);
  if (status != Z_STREAM_END || endBit == 0) return false;
  piece[finalHeaderBit / 8] &= static_cast<unsigned char>(~(1u << (finalHeaderBit % 8)));
  const std::size_t markerBit = endBit + STORED_HEADER_BITS;
  piece.resize((markerBit + 7) / 8, 0);
  if (endBit % 8 != 0 && endBit / 8 < piece.size()) {
    piece[endBit / 8] &= static_cast<unsigned char>((1u << (endBit % 8)) - 1);
  }
  piece.insert(piece.end(), std::begin(SYNC_MARKER), std::end(SYNC_MARKER));
  return true;
}

struct CompressorFree {
  void operator()(libdeflate_compressor* compressor) const {
    libdeflate_free_compressor(compressor);
  }
};
using LibdeflateCompressor = std::unique_ptr<libdeflate_compressor, CompressorFree>;

bool libdeflate_block(libdeflate_compressor* compressor, const DeflateBlock& block, Bytes& piece) {
  piece.resize(libdeflate_deflate_compress_bound(compressor, block.input.size()));
  const std::size_t size = libdeflate_deflate_compress(
      compressor, block.input.data(), block.input.size(), piece.data(), piece.size());
  if (size == 0) return false;
  piece.resize(size);
  return block.last || continue_after(piece);
}

}  // namespace

struct BlockCompressor::State {
  BlockMethod method;
  std::optional<ZStream> zlib;
  LibdeflateCompressor libdeflate;
  State(BlockMethod m, int level) : method(m) {
    if (m == BlockMethod::Libdeflate) {
      libdeflate.reset(libdeflate_alloc_compressor(BEST_LIBDEFLATE_LEVEL));
    } else {
      zlib.emplace(level);
    }
  }
};

BlockCompressor::BlockCompressor(BlockMethod method, int level)
    : state_(std::make_unique<State>(method, level)) {}

BlockCompressor::~BlockCompressor() = default;

bool BlockCompressor::ready() const {
  return state_->libdeflate != nullptr || (state_->zlib && state_->zlib->ready);
}

bool BlockCompressor::compress(const DeflateBlock& block, Bytes& piece) {
  if (!ready()) return false;
  switch (state_->method) {
    case BlockMethod::ZlibStream: return stream_block(*state_->zlib, block, piece);
    case BlockMethod::ZlibBlocks: return dictionary_block(*state_->zlib, block, piece);
    case BlockMethod::Libdeflate: return libdeflate_block(state_->libdeflate.get(), block, piece);
  }
  return false;
}

}  // namespace korvpack
