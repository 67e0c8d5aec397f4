// The decoder's behaviour at the edges: what is written when, streams
// built bit by bit, failing writes and failing allocations.
#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "extract/deflate/decoder_harness.h"

namespace korvi::deflate::testing {
namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::uint32_t END_OF_BLOCK = 256;
constexpr std::uint32_t LENGTH_3 = 257;
constexpr std::uint32_t LENGTH_258 = 285;

// A final fixed-code block: the first field pair of every hand-made stream.
BitWriter fixed_block_start(bool last = true) {
  BitWriter bits;
  bits.field(last ? 1 : 0, 1);
  bits.field(1, 2);
  return bits;
}

Bytes stored_stream(const Bytes& data) {
  Bytes stream;
  std::size_t done = 0;
  do {
    const std::size_t piece = std::min<std::size_t>(data.size() - done, 0xFFFF);
    const bool last = done + piece == data.size();
    stream.push_back(last ? 1 : 0);
    stream.push_back(static_cast<unsigned char>(piece & 0xFF));
    stream.push_back(static_cast<unsigned char>(piece >> 8));
    stream.push_back(static_cast<unsigned char>(~piece & 0xFF));
    stream.push_back(static_cast<unsigned char>((~piece >> 8) & 0xFF));
    stream.insert(stream.end(), data.begin() + static_cast<std::ptrdiff_t>(done),
                  data.begin() + static_cast<std::ptrdiff_t>(done + piece));
    done += piece;
  } while (done < data.size());
  return stream;
}

Bytes pattern(std::size_t size) {
  Bytes data(size);
  for (std::size_t i = 0; i < size; ++i) {
    data[i] = static_cast<unsigned char>((i * 7 + i / 300) & 0xFF);
  }
  return data;
}

TEST(DecoderWrites, EmptyStoredBlockWritesNothing) {
  const DecodeRun run = decode_all(Bytes{0x01, 0x00, 0x00, 0xFF, 0xFF});
  EXPECT_EQ(run.result, 0);
  EXPECT_TRUE(run.writeSizes.empty());
}

// One write per full window and one for the rest, whichever block kind
// fills the window.
TEST(DecoderWrites, OneWritePerFullWindowAndOneForTheRest) {
  struct Case {
    std::size_t size;
    std::vector<std::int32_t> writes;
  };
  const Case cases[] = {{32767, {32767}},
                        {32768, {32768}},
                        {32769, {32768, 1}},
                        {65536, {32768, 32768}},
                        {65537, {32768, 32768, 1}}};
  for (const Case& c : cases) {
    const Bytes data = pattern(c.size);
    const Bytes stored = stored_stream(data);
    const Bytes coded = zlib_deflate(data, 9, 0);
    for (const Bytes* stream : {&stored, &coded}) {
      SCOPED_TRACE("size " + std::to_string(c.size) +
                   (stream == &stored ? ", stored blocks" : ", coded blocks"));
      const DecodeRun run = decode_all(*stream);
      EXPECT_EQ(run.result, 0);
      EXPECT_EQ(run.writeSizes, c.writes);
      EXPECT_EQ(run.output, data);
    }
  }
}

// Longest matches that end just before, at and just after the window's end,
// alone or behind two literals, with enough input behind them for the fast
// loop to go on: every byte is written, in one full window and then the rest.
TEST(DecoderWrites, MatchesEndingAtTheWindowsEnd) {
  constexpr int MATCHES = 126;  // then one more: 127 * 258 bytes end 2 bytes before the end
  for (const std::size_t before : {0, 2}) {
    for (const std::size_t lead : {1, 2, 3, 4}) {
      SCOPED_TRACE("literals first: " + std::to_string(lead) +
                   ", before the last match: " + std::to_string(before));
      BitWriter bits = fixed_block_start();
      Bytes expected;
      const auto literals = [&](std::size_t count, unsigned char byte) {
        for (std::size_t i = 0; i < count; ++i) {
          bits.fixed_symbol(byte);
        }
        expected.resize(expected.size() + count, byte);
      };
      const auto matches = [&](int count) {
        for (int i = 0; i < count; ++i) {
          bits.fixed_symbol(LENGTH_258);
          bits.fixed_distance(0);  // distance 1
        }
        expected.resize(expected.size() + static_cast<std::size_t>(count) * 258, 'x');
      };
      literals(lead, 'x');
      matches(MATCHES);
      literals(before, 'x');
      matches(1);
      literals(48, 'y');
      bits.fixed_symbol(END_OF_BLOCK);
      const DecodeRun run = decode_all(bits.finish());
      EXPECT_EQ(run.result, 0);
      EXPECT_EQ(run.output, expected);
      EXPECT_EQ(run.writeSizes, (std::vector<std::int32_t>{
                                    32768, static_cast<std::int32_t>(expected.size() - 32768)}));
    }
  }
}

TEST(DecoderCopies, LiteralThenLongestMatchAtDistanceOne) {
  BitWriter bits = fixed_block_start();
  bits.fixed_symbol('x');
  bits.fixed_symbol(LENGTH_258);
  bits.fixed_distance(0);  // distance 1
  bits.fixed_symbol(END_OF_BLOCK);
  const DecodeRun run = decode_all(bits.finish());
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.output, Bytes(259, 'x'));
}

TEST(DecoderCopies, DistanceBeforeTheFirstByteGivesZeros) {
  BitWriter bits = fixed_block_start();
  bits.fixed_symbol('x');
  bits.fixed_symbol(LENGTH_3);
  bits.fixed_distance(4);  // distance 5 (base 5, one extra bit)
  bits.field(0, 1);
  bits.fixed_symbol('y');
  bits.fixed_symbol(END_OF_BLOCK);
  const DecodeRun run = decode_all(bits.finish());
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.output, (Bytes{'x', 0, 0, 0, 'y'}));
}

// A match that runs across the window's end, from a source behind the
// window's start, copies the right bytes and writes the full window once.
TEST(DecoderCopies, MatchAcrossTheWindowEnd) {
  Bytes data = pattern(32760);
  const Bytes tail(data.begin() + 100, data.begin() + 358);  // 258 bytes, distance 32660
  data.insert(data.end(), tail.begin(), tail.end());
  const DecodeRun run = decode_all(zlib_deflate(data, 9, 0));
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.output, data);
  EXPECT_EQ(run.writeSizes,
            (std::vector<std::int32_t>{32768, static_cast<std::int32_t>(data.size() - 32768)}));
}

TEST(DecoderTables, FixedTablesBuiltOncePerEntry) {
  BitWriter bits = fixed_block_start(false);
  bits.fixed_symbol('a');
  bits.fixed_symbol(END_OF_BLOCK);
  bits.field(1, 1);
  bits.field(1, 2);
  bits.fixed_symbol('b');
  bits.fixed_symbol(END_OF_BLOCK);
  const Bytes stream = bits.finish();

  Bytes input(INPUT_BUFFER_SIZE);
  StreamHost host(stream, DecodeOptions{});
  Decoder decoder(host.callbacks(), input.data());
  for (int entry = 0; entry < 2; ++entry) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    host.restart();
    const std::int32_t before = decoder.fixed_table_builds();
    ASSERT_TRUE(decoder.begin_decoding());
    EXPECT_EQ(decoder.decode_stream(static_cast<std::int32_t>(stream.size())), DecodeResult::Ok);
    decoder.end_decoding();
    EXPECT_EQ(decoder.fixed_table_builds(), before + 1);
    EXPECT_EQ(host.run().output, (Bytes{'a', 'b'}));
  }
}

TEST(DecoderFailures, FailedWriteEndsDecodingWithItsValue) {
  const Bytes data = pattern(100000);
  const Bytes stored = stored_stream(data);
  const Bytes coded = zlib_deflate(data, 6, 0);
  for (const Bytes* stream : {&stored, &coded}) {
    for (const std::int32_t failing : {0, 1, 3}) {  // 3 is the final, partial write
      SCOPED_TRACE("failing write " + std::to_string(failing) +
                   (stream == &stored ? ", stored" : ", coded"));
      DecodeOptions options;
      options.failingWrite = failing;
      options.failureValue = 50;
      const DecodeRun run = decode_all(*stream, options);
      EXPECT_EQ(run.result, 50);
      EXPECT_EQ(run.writeSizes.size(), static_cast<std::size_t>(failing + 1));
    }
  }
}

// Every heap block the decoder obtains, failed in turn: the window (the
// stream is then not decoded) or a table (result 3); nothing stays held.
TEST(DecoderFailures, EveryFailedAllocationIsReported) {
  const Bytes data = pattern(5000);
  BitWriter fixed = fixed_block_start();
  fixed.fixed_symbol('q');
  fixed.fixed_symbol(END_OF_BLOCK);
  for (const Bytes& stream : {zlib_deflate(data, 9, 0), fixed.finish()}) {
    CountingMemory counting;
    DecodeOptions options;
    options.memory = counting.memory();
    ASSERT_EQ(decode_all(stream, options).result, 0);
    ASSERT_EQ(counting.live(), 0);
    for (std::int32_t failing = 0; failing < counting.allocations(); ++failing) {
      SCOPED_TRACE("failing allocation " + std::to_string(failing));
      CountingMemory failingMemory(failing);
      options.memory = failingMemory.memory();
      const DecodeRun run = decode_all(stream, options);
      if (failing == 0) {
        EXPECT_FALSE(run.begun);
      } else {
        EXPECT_EQ(run.result, static_cast<std::int32_t>(DecodeResult::NoMemory));
      }
      EXPECT_TRUE(run.writeSizes.empty());
      EXPECT_EQ(failingMemory.live(), 0);
    }
  }
}

// A read that brings nothing in the middle of a stream puts fill bytes
// into it; bytes read after them must not make the stream look whole.
TEST(DecoderFailures, ReadThatBringsNothingMidStream) {
  const Bytes data = pattern(100000);
  for (const Bytes& stream : {stored_stream(data), zlib_deflate(data, 6, 0)}) {
    DecodeOptions options;
    options.readChunk = 100;
    options.emptyRead = 2;
    const DecodeRun run = decode_all(stream, options);
    EXPECT_EQ(run.result, static_cast<std::int32_t>(DecodeResult::InvalidData));
    EXPECT_LT(run.output.size(), data.size());
    EXPECT_TRUE(std::equal(run.output.begin(), run.output.end(), data.begin()));
  }
}

TEST(DecoderFailures, DecodingWithoutWindowGivesNoMemory) {
  Bytes input(INPUT_BUFFER_SIZE);
  const Bytes stream{0x03, 0x00};
  DecodeOptions options;
  StreamHost host(stream, options);
  Decoder decoder(host.callbacks(), input.data());
  EXPECT_EQ(decoder.decode_stream(2), DecodeResult::NoMemory);
}

}  // namespace
}  // namespace korvi::deflate::testing
