// Arbitrary bytes as a raw DEFLATE stream: the decoder must end on every
// input inside its buffers, and wherever zlib's raw inflate decodes the
// input completely without error, the decoder gives result 0 and the same
// bytes. The input is decoded twice, read in whole buffers and in short
// pieces (a read may always give less than asked): the same result and the
// same bytes both times.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "extract/deflate/decoder.h"

namespace {

// Damaged streams may legitimately copy long matches for a while; the cap
// keeps each run short while still spanning several windows.
constexpr std::size_t OUTPUT_CAP = std::size_t{1} << 19;
constexpr std::int32_t CAP_REACHED = 4242;

struct Host {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t piece;  // the most one read gives
  std::size_t position = 0;
  std::vector<unsigned char> output;

  static std::int32_t read(void* context, unsigned char* buffer, std::int32_t count) {
    auto& host = *static_cast<Host*>(context);
    std::size_t piece = std::min(host.size - host.position, host.piece);
    if (piece > static_cast<std::size_t>(count)) {
      piece = static_cast<std::size_t>(count);
    }
    std::memcpy(buffer, host.data + host.position, piece);
    host.position += piece;
    return static_cast<std::int32_t>(piece);
  }

  static std::int32_t write(void* context, const unsigned char* bytes, std::int32_t count) {
    auto& host = *static_cast<Host*>(context);
    if (host.output.size() + static_cast<std::size_t>(count) > OUTPUT_CAP) {
      return CAP_REACHED;
    }
    host.output.insert(host.output.end(), bytes, bytes + count);
    return 0;
  }
};

// zlib's output when it reaches the end of the stream within the input
// and the cap; false otherwise.
bool zlib_inflate(const std::uint8_t* data, std::size_t size, std::vector<unsigned char>& out) {
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK) {
    return false;
  }
  out.resize(OUTPUT_CAP + 1);  // the caller keeps it between runs: no clearing per input
  stream.next_in = const_cast<std::uint8_t*>(data);
  stream.avail_in = static_cast<uInt>(size);
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return status == Z_STREAM_END && out.size() <= OUTPUT_CAP;
}

// The decoder's result over `host`'s input, its output left in `host`.
std::int32_t decode(Host& host) {
  std::vector<unsigned char> input(korvi::deflate::INPUT_BUFFER_SIZE);
  korvi::deflate::Decoder decoder({Host::read, Host::write, &host}, input.data());
  if (!decoder.begin_decoding()) {
    std::abort();
  }
  const std::int32_t result =
      static_cast<std::int32_t>(decoder.decode_stream(static_cast<std::int32_t>(host.size)));
  decoder.end_decoding();
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > static_cast<std::size_t>(INT32_MAX)) {
    return 0;
  }
  Host host{data, size, size, 0, {}};
  const std::int32_t result = decode(host);

  // Pieces of 1 to 64 bytes, chosen by the input so that each length is tried.
  constexpr std::size_t MAX_PIECE = 64;
  Host pieces{data, size, size == 0 ? 1 : 1 + data[size - 1] % MAX_PIECE, 0, {}};
  if (decode(pieces) != result || pieces.output != host.output) {
    std::abort();
  }

  static std::vector<unsigned char> expected;
  if (zlib_inflate(data, size, expected)) {
    if (result != 0 || host.output != expected) {
      std::abort();
    }
  }
  return 0;
}
