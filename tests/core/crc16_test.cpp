#include "app/crc16.h"

#include <gtest/gtest.h>

#include <string_view>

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

}  // namespace
}  // namespace korvi
