/*
 * Pins the byte layout of the package's records and of its trailer, so that a change in the writer
 * shows up here.
 */
#include "korvpack/records.h"

#include <gtest/gtest.h>

#include "core/crc16.h"
#include "core/layout.h"

namespace korvpack {
namespace {

namespace layout = korvi::layout;

TEST(Records, TheLayoutsExamplesByteForByte) {
  // The last field counts the whole record, itself included: 4 bytes of tag, 4 of text with its
  // zero and 4 of length make 12, or 0x0C.
  EXPECT_EQ(make_text_record(layout::TAG_TITLE, "App"),
            (Bytes{0x97, 0x97, 0x97, 0x97, 0x41, 0x70, 0x70, 0x00, 0x0C, 0x00, 0x00, 0x00}));
  // Here 4 + 4 + 7 + 1 + 1 + 4 + 4 make 25, or 0x19.
  EXPECT_EQ(make_file_name_record(0x40000000, "APP.EXE", 'P', "App"),
            (Bytes{0x77, 0x56, 0x34, 0x12, 0x00, 0x00, 0x00, 0x40, 'A',  'P',  'P',  '.', 'E',
                   'X',  'E',  '!',  'P',  'A',  'p',  'p',  0x00, 0x19, 0x00, 0x00, 0x00}));
  EXPECT_EQ(payload_head(), (Bytes{0x32, 0x54, 0x76, 0x98}));
}

TEST(Records, TrailerCoversEverythingInFrontOfIt) {
  Bytes file = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  append_trailer(file);
  ASSERT_EQ(file.size(), 9 + layout::TRAILER_SIZE);
  const unsigned char* trailer = file.data() + 9;
  EXPECT_EQ(std::string(trailer, trailer + layout::TRAILER_MARKER_SIZE), layout::TRAILER_MARKER);
  EXPECT_EQ(trailer[layout::TRAILER_CRC_OFFSET], 0xB3);  // 0x0FB3, little-endian
  EXPECT_EQ(trailer[layout::TRAILER_CRC_OFFSET + 1], 0x0F);
  // The length counts the bytes in front of the trailer, not the trailer.
  EXPECT_EQ(layout::read_u32(trailer + layout::TRAILER_LENGTH_OFFSET), 9u);
  EXPECT_EQ(std::string(trailer + layout::TRAILER_FREE_OFFSET, trailer + layout::TRAILER_SIZE),
            std::string(TRAILER_FREE_TEXT) + '\0');
}

}  // namespace
}  // namespace korvpack
