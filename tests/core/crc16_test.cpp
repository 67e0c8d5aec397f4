#include "core/crc16.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/crc16_paths.h"
#include "support/bitwise_crc16.h"

namespace korvi {
namespace {

std::uint16_t crc_of(std::string_view text) {
  return crc16(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

TEST(Crc16, KnownAnswers) {
  struct Case {
    std::string_view input;
    std::uint16_t crc;
  };
  for (const Case& c : {Case{"123456789", 0x0FB3}, Case{"abc", 0x8089}, Case{"", 0x0000}}) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(crc_of(c.input), c.crc);
  }
}

// Feeding the bytes in pieces must give the CRC of the whole, as the
// self-check does with its 2048-byte blocks.
TEST(Crc16, PiecewiseEqualsWhole) {
  const std::string_view text = "123456789";
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const Crc16Table table = build_crc16_table();
  std::uint16_t crc = update_crc16(table, 0, bytes, 2);
  crc = update_crc16(table, crc, bytes + 2, 0);
  crc = update_crc16(table, crc, bytes + 2, 7);
  EXPECT_EQ(crc, 0x0FB3);
}

// With no reflection and no final XOR, appending a CRC high byte first
// brings the register back to 0: a stored CRC of 0 is an ordinary value.
TEST(Crc16, AppendedCrcGivesZero) {
  const std::uint16_t crc = crc_of("abc");
  const unsigned char bytes[] = {'a', 'b', 'c', static_cast<unsigned char>(crc >> 8),
                                 static_cast<unsigned char>(crc & 0xFF)};
  EXPECT_EQ(crc16(bytes, sizeof bytes), 0);
}

// Long inputs go through the fastest path, which joins several lanes at the
// end; every length around the joins, from any register, must give the
// bitwise answer.
TEST(Crc16, LongInputsMatchTheBitwiseDefinition) {
  std::vector<unsigned char> bytes(4100);
  unsigned seed = 12345;
  for (unsigned char& b : bytes) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<unsigned char>(seed >> 16);
  }
  std::vector<std::size_t> sizes = {2047, 2048, 2049, 4095, 4096, 4097, bytes.size()};
  for (std::size_t size = 0; size < 300; ++size) sizes.push_back(size);
  for (std::size_t size = 300; size < bytes.size(); size += 37) sizes.push_back(size);
  const Crc16Table table = build_crc16_table();
  for (std::uint16_t start : {std::uint16_t{0}, std::uint16_t{0xFFFF}, std::uint16_t{0x8001}}) {
    for (std::size_t size : sizes) {
      SCOPED_TRACE(testing::Message() << "start " << start << ", " << size << " bytes");
      ASSERT_EQ(update_crc16(table, start, bytes.data(), size),
                korvi_test::bitwise_crc16(start, bytes.data(), size));
    }
  }
  // The zero-CRC rule holds through the joins too.
  const std::uint16_t crc = crc16(bytes.data(), 2048);
  bytes[2048] = static_cast<unsigned char>(crc >> 8);
  bytes[2049] = static_cast<unsigned char>(crc & 0xFF);
  EXPECT_EQ(crc16(bytes.data(), 2050), 0);
}

std::vector<unsigned char> random_bytes(std::size_t size, unsigned seed) {
  std::vector<unsigned char> bytes(size);
  for (unsigned char& b : bytes) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<unsigned char>(seed >> 16);
  }
  return bytes;
}

// Two parts run apart and combined give the register of the whole, for
// every kind of split: an empty part on either side, a part shorter than a
// fold's block, parts of any length.
TEST(Crc16, CombinedPartsEqualTheWhole) {
  const std::vector<unsigned char> bytes = random_bytes(70001, 3);
  for (const std::size_t split :
       {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{4096},
        std::size_t{33333}, bytes.size() - 1, bytes.size()}) {
    SCOPED_TRACE(split);
    const std::size_t backLength = bytes.size() - split;
    EXPECT_EQ(combine_crc16(crc16(bytes.data(), split), crc16(bytes.data() + split, backLength),
                            backLength),
              crc16(bytes.data(), bytes.size()));
  }
}

// A back part of many gigabytes: carrying a register over a + b zero bytes is
// carrying it over a, then over b, and over a run that wraps the register's
// order (2^32 and more) as well.
TEST(Crc16, CombinedOverLongLengths) {
  const std::vector<unsigned char> zeros(100000, 0);
  for (const std::uint16_t front :
       {std::uint16_t{1}, std::uint16_t{0x8000}, std::uint16_t{0xBEEF}}) {
    SCOPED_TRACE(front);
    const Crc16Table table = build_crc16_table();
    EXPECT_EQ(combine_crc16(front, 0, zeros.size()),
              update_crc16_bytewise(table, front, zeros.data(), zeros.size()));
    const std::uint64_t a = (std::uint64_t{1} << 33) + 12345;
    const std::uint64_t b = (std::uint64_t{5} << 40) + 7;
    EXPECT_EQ(combine_crc16(combine_crc16(front, 0, a), 0, b), combine_crc16(front, 0, a + b));
  }
}

// Every path against the byte-wise reference: each length up to past two
// strides of the widest fold (256 bytes), at every offset within 64 bytes (so
// every alignment a 512-bit load meets), from a register that is not zero.
class Crc16Paths : public testing::TestWithParam<Crc16Path> {
 protected:
  void SetUp() override {
    if (!crc16_path_available(GetParam())) GTEST_SKIP() << "this CPU lacks the path";
  }
  const Crc16Table table_ = build_crc16_table();
};

TEST_P(Crc16Paths, EveryShortLengthAtEveryAlignment) {
  constexpr std::size_t longest = 2 * 256 + 100;
  constexpr std::size_t offsets = 64;
  const std::vector<unsigned char> bytes = random_bytes(longest + offsets, 7);
  for (std::size_t offset = 0; offset < offsets; ++offset) {
    for (std::size_t size = 0; size <= longest; ++size) {
      const unsigned char* data = bytes.data() + offset;
      const auto start = static_cast<std::uint16_t>(0x1D0F + size);
      ASSERT_EQ(update_crc16_by(GetParam(), start, data, size),
                update_crc16_bytewise(table_, start, data, size))
          << "offset " << offset << ", " << size << " bytes";
    }
  }
}

TEST_P(Crc16Paths, RandomLongInputsInRandomPieces) {
  std::uint32_t seed = 99;
  for (int round = 0; round < 20; ++round) {
    seed = seed * 1664525u + 1013904223u;
    const std::vector<unsigned char> bytes = random_bytes(1 + seed % 70000, seed);
    // Pieces of any size, as reads deliver them, chain through the register.
    std::uint16_t crc = 0;
    for (std::size_t at = 0; at < bytes.size();) {
      seed = seed * 1664525u + 1013904223u;
      const std::size_t piece = std::min<std::size_t>(bytes.size() - at, seed % 5000);
      crc = update_crc16_by(GetParam(), crc, bytes.data() + at, piece);
      at += piece;
    }
    ASSERT_EQ(crc, update_crc16_bytewise(table_, 0, bytes.data(), bytes.size()))
        << bytes.size() << " bytes";
  }
}

// Runs of zeros and of ones, where a wrong fold factor cancels least.
TEST_P(Crc16Paths, UniformRuns) {
  for (const int fill : {0x00, 0xFF, 0x80}) {
    const std::vector<unsigned char> bytes(4099, static_cast<unsigned char>(fill));
    for (const std::uint16_t start : {std::uint16_t{0}, std::uint16_t{0xFFFF}}) {
      EXPECT_EQ(update_crc16_by(GetParam(), start, bytes.data(), bytes.size()),
                update_crc16_bytewise(table_, start, bytes.data(), bytes.size()))
          << "fill " << fill << ", start " << start;
    }
  }
}

std::string path_name(const testing::TestParamInfo<Crc16Path>& path) {
  constexpr const char* names[] = {"Bytewise", "Sliced", "Folded", "FoldedWide", "FoldedWidest"};
  return names[static_cast<int>(path.param)];
}

INSTANTIATE_TEST_SUITE_P(All, Crc16Paths,
                         testing::Values(Crc16Path::Bytewise, Crc16Path::Sliced, Crc16Path::Folded,
                                         Crc16Path::FoldedWide, Crc16Path::FoldedWidest),
                         path_name);

}  // namespace
}  // namespace korvi
