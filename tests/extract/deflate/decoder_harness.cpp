/*
 * Feeds a byte span to the decoder through static read and write callbacks and records the result,
 * the output and the size of each write. The callbacks and the counting allocator find their
 * object through the context pointer, so that object has to outlive the decoder that uses it.
 * Streams come from hex text, from single bits or from zlib.
 */
#include "extract/deflate/decoder_harness.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <zlib.h>

namespace korvi::deflate::testing {

StreamHost::StreamHost(std::span<const unsigned char> stream, const DecodeOptions& options)
    : stream_(stream), options_(options) {}

// The options stay as they are, but the read and write indexes start again from 0, since both are
// taken from the record that is replaced here.
void StreamHost::restart() {
  position_ = 0;
  run_ = DecodeRun{};
}

DecoderCallbacks StreamHost::callbacks() { return DecoderCallbacks{read, write, this}; }

std::int32_t StreamHost::read(void* context, unsigned char* buffer, std::int32_t count) {
  auto& host = *static_cast<StreamHost*>(context);
  // The index is compared before it is raised, so 0 means the first read. The empty read leaves
  // position_ alone, and the next read goes on with the same bytes.
  if (host.run_.reads++ == host.options_.emptyRead) {
    return 0;
  }
  const std::size_t left = host.stream_.size() - host.position_;
  const std::size_t size = std::min(
      {left, static_cast<std::size_t>(count), static_cast<std::size_t>(host.options_.readChunk)});
  std::copy_n(host.stream_.begin() + static_cast<std::ptrdiff_t>(host.position_), size, buffer);
  host.position_ += size;
  return static_cast<std::int32_t>(size);
}

std::int32_t StreamHost::write(void* context, const unsigned char* bytes, std::int32_t count) {
  auto& host = *static_cast<StreamHost*>(context);
  const auto index = static_cast<std::int32_t>(host.run_.writeSizes.size());
  // The size is recorded before the write can fail: a failure at index 3 leaves four sizes, while
  // its bytes stay out of the output.
  host.run_.writeSizes.push_back(count);
  if (index == host.options_.failingWrite) {
    return host.options_.failureValue;
  }
  // A write that would pass the limit is dropped whole, so the output never grows beyond
  // outputLimit.
  if (host.run_.output.size() + static_cast<std::size_t>(count) > host.options_.outputLimit) {
    host.run_.limitHit = true;
    return OUTPUT_LIMIT_HIT;
  }
  host.run_.output.insert(host.run_.output.end(), bytes, bytes + count);
  return 0;
}

DecodeRun decode_all(std::span<const unsigned char> stream, const DecodeOptions& options) {
  StreamHost host(stream, options);
  std::vector<unsigned char> input(INPUT_BUFFER_SIZE);
  Decoder decoder(host.callbacks(), input.data(), options.memory);
  host.run().begun = decoder.begin_decoding();
  // Without a window the result keeps its initial -1 and end_decoding is not called.
  if (!host.run().begun) {
    return host.run();
  }
  host.run().result =
      static_cast<std::int32_t>(decoder.decode_stream(static_cast<std::int32_t>(stream.size())));
  decoder.end_decoding();
  return host.run();
}

std::vector<unsigned char> from_hex(const std::string& hex) {
  std::vector<unsigned char> bytes;
  // An odd last digit is dropped: "abc" gives the single byte 0xAB.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

void BitWriter::field(std::uint32_t value, std::uint32_t bits) {
  for (std::uint32_t i = 0; i < bits; ++i) {
    if (used_ == 0) {
      bytes_.push_back(0);
    }
    // Bits fill a byte from the lowest up: field(1, 1) and then field(1, 2) set bits 0 and 1 and
    // leave bit 2 clear, which makes 0x03.
    bytes_.back() = static_cast<unsigned char>(bytes_.back() | (((value >> i) & 1U) << used_));
    used_ = (used_ + 1) % 8;
  }
}

void BitWriter::code(std::uint32_t code, std::uint32_t bits) {
  for (std::uint32_t i = bits; i-- > 0;) {
    field((code >> i) & 1U, 1);
  }
}

void BitWriter::fixed_symbol(std::uint32_t symbol) {
  if (symbol < 144) {
    code(0x30 + symbol, 8);
  } else if (symbol < 256) {
    // Symbol 144 becomes 0x190 and symbol 255 becomes 0x1FF, the last code of nine bits.
    code(0x190 + symbol - 144, 9);
  } else if (symbol < 280) {
    code(symbol - 256, 7);
  } else {
    // Symbol 285 becomes 0xC5; the distance is a separate code that the caller adds.
    code(0xC0 + symbol - 280, 8);
  }
}

std::vector<unsigned char> BitWriter::finish() const { return bytes_; }

std::vector<unsigned char> zlib_deflate(std::span<const unsigned char> data, int level,
                                        int strategy, std::size_t flushEvery) {
  constexpr int RAW_WINDOW_BITS = -15;
  constexpr int MEMORY_LEVEL = 8;
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, RAW_WINDOW_BITS, MEMORY_LEVEL, strategy) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  // deflateBound covers one finishing call, so the margin is for the bytes that sync flushes add:
  // 70000 bytes of input get 1093 + 64 more.
  std::vector<unsigned char> out(deflateBound(&stream, data.size()) + data.size() / 64 + 64);
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  std::size_t done = 0;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    const std::size_t piece =
        flushEvery == 0 ? data.size() - done : std::min(flushEvery, data.size() - done);
    stream.next_in = const_cast<unsigned char*>(data.data() + done);
    stream.avail_in = static_cast<uInt>(piece);
    done += piece;
    // Empty input finishes in the first pass, because done already equals the size, and still
    // gives a valid stream.
    const int flush = done == data.size() ? Z_FINISH : Z_SYNC_FLUSH;
    status = ::deflate(&stream, flush);
    if (status != Z_OK && status != Z_STREAM_END) {
      deflateEnd(&stream);
      throw std::runtime_error("deflate failed");
    }
  }
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

DecoderMemory CountingMemory::memory() { return DecoderMemory{allocate, release, this}; }

void* CountingMemory::allocate(void* context, std::size_t bytes) {
  auto& counter = *static_cast<CountingMemory*>(context);
  // Refused requests are counted too, and the default of -1 matches no request. live_ rises only
  // past this check, so a refused block needs no release.
  if (counter.allocations_++ == counter.failing_) {
    return nullptr;
  }
  ++counter.live_;
  return std::malloc(bytes);
}

void CountingMemory::release(void* context, void* block) {
  auto& counter = *static_cast<CountingMemory*>(context);
  --counter.live_;
  std::free(block);
}

}  // namespace korvi::deflate::testing
