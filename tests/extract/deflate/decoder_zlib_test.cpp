// zlib as the control: streams that zlib makes, at every level and with
// every strategy, over several kinds of data and sizes around the window,
// decode to exactly zlib's input.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "extract/deflate/decoder_harness.h"

namespace korvi::deflate::testing {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes text_data(std::size_t size, std::mt19937& random) {
  static const char* const WORDS[] = {"the ",    "installer ", "window ",  "of ",    "a ",
                                      "file ",   "decodes ",   "stream\n", "32768 ", "bytes, ",
                                      "table, ", "code ",      "and ",     "each ",  "licence. "};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(WORDS) - 1);
  std::string text;
  while (text.size() < size) {
    text += WORDS[pick(random)];
  }
  return Bytes(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(size));
}

// Records of little-endian counters, flags and small noise, like a table
// in an executable.
Bytes binary_data(std::size_t size, std::mt19937& random) {
  Bytes data;
  std::uint32_t counter = 0x401000;
  while (data.size() < size) {
    counter += static_cast<std::uint32_t>(4 + random() % 64);
    for (int i = 0; i < 4; ++i) {
      data.push_back(static_cast<unsigned char>(counter >> (8 * i)));
    }
    data.push_back(static_cast<unsigned char>(random() % 3));
    data.push_back(0);
  }
  data.resize(size);
  return data;
}

Bytes random_data(std::size_t size, std::mt19937& random) {
  Bytes data(size);
  for (auto& byte : data) {
    byte = static_cast<unsigned char>(random());
  }
  return data;
}

// Long runs and a short repeated phrase: distance-1 and overlapping copies.
Bytes repetitive_data(std::size_t size, std::mt19937& random) {
  Bytes data;
  while (data.size() < size) {
    if (random() % 2 == 0) {
      data.insert(data.end(), 200 + random() % 3000, static_cast<unsigned char>(random() % 4));
    } else {
      for (int i = 0; i < 50; ++i) {
        data.insert(data.end(), {'a', 'b', 'c', 'a', 'b'});
      }
    }
  }
  data.resize(size);
  return data;
}

// Text, noise and runs in turn: zlib switches between coded and stored
// blocks inside one stream.
Bytes mixed_data(std::size_t size, std::mt19937& random) {
  Bytes data;
  while (data.size() < size) {
    const std::size_t piece = 1000 + random() % 20000;
    Bytes (*const makers[])(std::size_t, std::mt19937&) = {text_data, random_data, repetitive_data};
    const Bytes part = makers[random() % 3](piece, random);
    data.insert(data.end(), part.begin(), part.end());
  }
  data.resize(size);
  return data;
}

struct DataKind {
  const char* name;
  Bytes (*make)(std::size_t, std::mt19937&);
};

constexpr DataKind KINDS[] = {{"text", text_data},
                              {"binary", binary_data},
                              {"random", random_data},
                              {"repetitive", repetitive_data},
                              {"mixed", mixed_data}};

struct Strategy {
  const char* name;
  int value;
};

constexpr Strategy STRATEGIES[] = {{"default", Z_DEFAULT_STRATEGY},
                                   {"filtered", Z_FILTERED},
                                   {"huffman-only", Z_HUFFMAN_ONLY},
                                   {"rle", Z_RLE},
                                   {"fixed", Z_FIXED}};

constexpr std::size_t SIZES[] = {0, 1, 258, 32767, 32768, 32769, 65537, 200000};

void expect_round_trip(const Bytes& data, const Bytes& stream, std::int32_t readChunk) {
  DecodeOptions options;
  options.readChunk = readChunk;
  const DecodeRun run = decode_all(stream, options);
  ASSERT_EQ(run.result, 0);
  ASSERT_EQ(run.output.size(), data.size());
  EXPECT_TRUE(run.output == data);
}

TEST(DecoderAgainstZlib, EveryLevelStrategyKindAndSize) {
  std::mt19937 random(20261230);
  for (const DataKind& kind : KINDS) {
    for (const std::size_t size : SIZES) {
      const Bytes data = kind.make(size, random);
      for (const Strategy& strategy : STRATEGIES) {
        for (int level = 0; level <= 9; ++level) {
          SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(size) + " bytes, " +
                       strategy.name + ", level " + std::to_string(level));
          expect_round_trip(data, zlib_deflate(data, level, strategy.value), INPUT_BUFFER_SIZE);
        }
      }
    }
  }
}

// Flushes put empty stored blocks and byte alignment between coded blocks;
// small reads put the input buffer's refill everywhere in the stream.
TEST(DecoderAgainstZlib, FlushedStreamsAndSmallReads) {
  std::mt19937 random(7);
  for (const DataKind& kind : KINDS) {
    const Bytes data = kind.make(70000, random);
    for (const std::size_t flushEvery : {std::size_t{0}, std::size_t{1000}, std::size_t{32768}}) {
      for (const std::int32_t chunk : {1, 7, 4096}) {
        SCOPED_TRACE(std::string(kind.name) + ", flush every " + std::to_string(flushEvery) +
                     ", bytes per read " + std::to_string(chunk));
        expect_round_trip(data, zlib_deflate(data, 6, Z_DEFAULT_STRATEGY, flushEvery), chunk);
      }
    }
  }
}

}  // namespace
}  // namespace korvi::deflate::testing
