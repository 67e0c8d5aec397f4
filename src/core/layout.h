// The installer file layout: a contract between the installer and korvpack.
//
//   +----------------------+  offset 0
//   | code image           |  the installer program, unchanged
//   +----------------------+
//   | PAYLOAD_MAGIC (u32)  |  directly behind the code image
//   +----------------------+
//   | record | record | .. |  tag (u32) | body (L - 8) | L (u32)
//   +----------------------+
//   | self-check trailer   |  last 50 bytes: marker (25) | CRC-16 (u16)
//   |                      |  | covered length (u32) | free text (19)
//   +----------------------+
//
// All numbers are unsigned little-endian. The length stands at the end of a
// record so that the chain can be walked from the back: the u32 in front of a
// record's start is the length of the record before it, or the magic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvi::layout {

inline constexpr std::uint32_t PAYLOAD_MAGIC = 0x98765432;

inline constexpr std::uint32_t TAG_TITLE = 0x97979797;
inline constexpr std::uint32_t TAG_INTRO = 0x12121212;
inline constexpr std::uint32_t TAG_LICENCE = 0x13131313;
inline constexpr std::uint32_t TAG_DEFAULT_DIR = 0x11221122;
inline constexpr std::uint32_t TAG_FILE_NAME = 0x12345677;
inline constexpr std::uint32_t TAG_FILE_DATA = 0x12345678;

// True for the six record kinds; any other tag ends the backward walk.
constexpr bool is_known_tag(std::uint32_t tag) {
  return tag == TAG_TITLE || tag == TAG_INTRO || tag == TAG_LICENCE || tag == TAG_DEFAULT_DIR ||
         tag == TAG_FILE_NAME || tag == TAG_FILE_DATA;
}

// Record framing: tag in front, total length behind the body.
inline constexpr std::uint32_t RECORD_TAG_SIZE = 4;
inline constexpr std::uint32_t RECORD_LENGTH_SIZE = 4;
inline constexpr std::uint32_t RECORD_OVERHEAD = RECORD_TAG_SIZE + RECORD_LENGTH_SIZE;
inline constexpr std::uint32_t MAGIC_SIZE = 4;

// A file-name record's body starts with the u32 time stamp, then NAME!Xtitle\0.
inline constexpr std::uint32_t FILE_TIME_STAMP_SIZE = 4;
inline constexpr char NAME_TYPE_SEPARATOR = '!';

// The trailer.
inline constexpr std::string_view TRAILER_MARKER = "KORVI SELF-CHECK TRAILER ";
inline constexpr std::uint32_t TRAILER_SIZE = 50;
inline constexpr std::uint32_t TRAILER_MARKER_SIZE = 25;
inline constexpr std::uint32_t TRAILER_MARKER_COMPARED = 24;  // the final space is not compared
inline constexpr std::uint32_t TRAILER_CRC_OFFSET = 25;
inline constexpr std::uint32_t TRAILER_LENGTH_OFFSET = 27;
inline constexpr std::uint32_t TRAILER_FREE_OFFSET = 31;
inline constexpr std::uint32_t TRAILER_FREE_SIZE = 19;
static_assert(TRAILER_MARKER.size() == TRAILER_MARKER_SIZE);
static_assert(TRAILER_FREE_OFFSET + TRAILER_FREE_SIZE == TRAILER_SIZE);

// The last record's length field stands directly in front of the trailer.
inline constexpr std::uint32_t LAST_LENGTH_FROM_END = TRAILER_SIZE + RECORD_LENGTH_SIZE;  // 54

// The longest texts that a reader of the records holds, so that its memory
// stays flat whatever length a record claims; of a longer record the text is
// cut there. The title, the default directory and a file-name record's text
// (name, '!', type letter and title): a few KiB. The introduction and the
// licence: what the message list shows of a text.
inline constexpr std::uint32_t MAX_SHORT_TEXT = 4096;
inline constexpr std::uint32_t MAX_DISPLAY_TEXT = 65535;

// At most this many files: the install manifest has 40 entries.
inline constexpr std::uint32_t MAX_FILES = 40;

// Positions and negated record lengths pass through signed 32-bit seek
// offsets, so an installer file stays below 2 GiB.
inline constexpr std::uint64_t MAX_INSTALLER_SIZE = 0x80000000ull;

// Explicit little-endian helpers; bytes are never cast to a struct.
constexpr std::uint16_t read_u16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
constexpr std::uint32_t read_u32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
constexpr void write_u16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
constexpr void write_u32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace korvi::layout
