/*
 * Feeds the decoder from a byte span and gathers its output. The context pointer of both static
 * callbacks leads back to one StreamHost, so they fill the same DecodeRun, which decode_all
 * returns.
 */
#include "core/decoder_harness.h"

#include <algorithm>
#include <string>

namespace korvi::deflate::testing {

StreamHost::StreamHost(std::span<const unsigned char> stream, const DecodeOptions& options)
    : stream_(stream), options_(options) {}

DecoderCallbacks StreamHost::callbacks() { return DecoderCallbacks{read, write, this}; }

std::int32_t StreamHost::read(void* context, unsigned char* buffer, std::int32_t count) {
  auto& host = *static_cast<StreamHost*>(context);
  ++host.run_.reads;
  const std::size_t left = host.stream_.size() - host.position_;
  // The smallest of three limits: with 10 bytes left, count 2048 and readChunk 4, it gives 4. At
  // the end of the stream it gives 0.
  const std::size_t size =
      std::min({left, static_cast<std::size_t>(count), static_cast<std::size_t>(host.options_.readChunk)});
  std::copy_n(host.stream_.begin() + static_cast<std::ptrdiff_t>(host.position_), size, buffer);
  host.position_ += size;
  return static_cast<std::int32_t>(size);
}

std::int32_t StreamHost::write(void* context, const unsigned char* bytes, std::int32_t count) {
  auto& host = *static_cast<StreamHost*>(context);
  // Taken before the push, so the first write has index 0; a failing write is still recorded in
  // writeSizes.
  const auto index = static_cast<std::int32_t>(host.run_.writeSizes.size());
  host.run_.writeSizes.push_back(count);
  if (index == host.options_.failingWrite) {
    return host.options_.failureValue;
  }
  // Checked before copying, so a block that would pass the limit is dropped whole.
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
  Decoder decoder(host.callbacks(), input.data());
  // When the decoder cannot begin, result keeps its initial -1.
  if (!decoder.begin_decoding()) {
    return host.run();
  }
  host.run().result = decoder.decode_stream(static_cast<std::int32_t>(stream.size()));
  decoder.end_decoding();
  return host.run();
}

std::vector<unsigned char> from_hex(const std::string& hex) {
  std::vector<unsigned char> bytes;
  // An odd last digit is ignored: "abc" gives the single byte 0xAB.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

}  // namespace korvi::deflate::testing
