// The bytes of payload records and of the self-check trailer, built in memory.
//
// These are the raw helpers: they write whatever they are given, so tests can
// compose deliberately broken payloads (unknown tags, texts without their
// terminator, records in any order) and close them with a correct trailer.
// build_installer() (installer_writer.h) uses the same helpers after checking
// its input.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout.h"

namespace korvpack {

using Bytes = std::vector<unsigned char>;

// The 19 bytes of free text that korvpack writes at trailer offset 31.
inline constexpr std::string_view TRAILER_FREE_TEXT = "packed by korvpack";  // zero-padded to 19
static_assert(TRAILER_FREE_TEXT.size() < korvi::layout::TRAILER_FREE_SIZE);

// tag | body | total length (body size + 8).
Bytes make_record(std::uint32_t tag, std::string_view body);

// A text record (title, default directory) whose body is the text and its
// zero terminator. The text is taken as it stands, zero bytes included.
Bytes make_text_record(std::uint32_t tag, std::string_view text);

// A file-name record: time stamp, then NAME!Xtitle and a zero terminator.
Bytes make_file_name_record(std::uint32_t timeStamp, std::string_view name, char typeLetter,
                            std::string_view title);

// The 4 bytes of PAYLOAD_MAGIC.
Bytes payload_head();

using Trailer = std::array<unsigned char, korvi::layout::TRAILER_SIZE>;

// Marker, the given CRC and covered length, then `freeText` zero-padded (or
// cut) to 19 bytes.
Trailer make_trailer(std::uint16_t crc, std::uint32_t coveredLength,
                     std::string_view freeText = TRAILER_FREE_TEXT);

// Appends the trailer that is right for exactly the bytes in `file`.
void append_trailer(Bytes& file);

// Appends `more` to `file`.
void append(Bytes& file, const Bytes& more);
void append(Bytes& file, std::string_view more);

}  // namespace korvpack
