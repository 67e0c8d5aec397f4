#include "korvpack/raw_deflate.h"

#include <zlib.h>

namespace korvpack {

namespace {

// Negative window bits ask zlib for a raw stream; 15 is the 32 KiB window.
constexpr int RAW_WINDOW_BITS = -15;
constexpr int MEMORY_LEVEL = 8;
constexpr std::size_t OUTPUT_CHUNK = 64 * 1024;
constexpr int MAX_LEVEL = 9;

}  // namespace

struct RawDeflater::Stream {
  z_stream z{};
  bool ready = false;
  unsigned char out[OUTPUT_CHUNK];
};

RawDeflater::RawDeflater(int level) : stream_(std::make_unique<Stream>()) {
  if (level < 0 || level > MAX_LEVEL) return;
  stream_->ready =
      deflateInit2(&stream_->z, level, Z_DEFLATED, RAW_WINDOW_BITS, MEMORY_LEVEL, Z_DEFAULT_STRATEGY) == Z_OK;
}

RawDeflater::~RawDeflater() {
  if (stream_->ready) deflateEnd(&stream_->z);
}

bool RawDeflater::ready() const { return stream_->ready; }

bool RawDeflater::feed(const unsigned char* data, std::size_t size, bool finish, const ChunkSink& sink) {
  if (!stream_->ready) return false;
  z_stream& z = stream_->z;
  // Callers feed pieces far below 4 GiB, so the input fits zlib's counter.
  z.next_in = const_cast<unsigned char*>(data);
  z.avail_in = static_cast<uInt>(size);
  const int flush = finish ? Z_FINISH : Z_NO_FLUSH;
  for (;;) {
    z.next_out = stream_->out;
    z.avail_out = static_cast<uInt>(OUTPUT_CHUNK);
    const int status = deflate(&z, flush);
    if (status == Z_STREAM_ERROR) return false;
    const std::size_t produced = OUTPUT_CHUNK - z.avail_out;
    if (produced > 0 && !sink(stream_->out, produced)) return false;
    if (finish ? status == Z_STREAM_END : z.avail_out != 0) return true;
  }
}

Bytes compress_raw(std::string_view data, int level) {
  RawDeflater deflater(level);
  Bytes out;
  const bool ok = deflater.feed(reinterpret_cast<const unsigned char*>(data.data()), data.size(), true,
                                [&out](const unsigned char* bytes, std::size_t size) {
                                  out.insert(out.end(), bytes, bytes + size);
                                  return true;
                                });
  if (!ok) out.clear();
  return out;
}

}  // namespace korvpack
