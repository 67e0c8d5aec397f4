/*
 * Composes payload records and the closing trailer as byte vectors, with layout's writers placing
 * the numbers. The text and file-name builders only assemble a body; make_record() then frames it
 * with the tag in front and the length behind. append_trailer() describes the file as it stands at
 * the call, so it belongs after the last append: later bytes would be outside both its CRC and its
 * length.
 */
#include "korvpack/records.h"

#include <algorithm>

#include "core/compiler_quirks.h"
#include "core/crc16.h"

namespace korvpack {

namespace layout = korvi::layout;

namespace {

void append_u32(Bytes& out, std::uint32_t value) {
  unsigned char bytes[4];
  layout::write_u32(bytes, value);
  KORVI_GCC_FALSE_POSITIVE_BEGIN("-Wstringop-overflow")  // GCC bug 106199: vector insert at -O3
  out.insert(out.end(), bytes, bytes + sizeof bytes);
  KORVI_GCC_FALSE_POSITIVE_END
}

}  // namespace

void append(Bytes& file, const Bytes& more) { file.insert(file.end(), more.begin(), more.end()); }

void append(Bytes& file, std::string_view more) {
  file.insert(file.end(), more.begin(), more.end());
}

Bytes make_record(std::uint32_t tag, std::string_view body) {
  Bytes record;
  record.reserve(body.size() + layout::RECORD_OVERHEAD);
  append_u32(record, tag);
  append(record, body);
  // The length counts the tag and itself too, so a body of 5 bytes is recorded as 13.
  append_u32(record, static_cast<std::uint32_t>(body.size() + layout::RECORD_OVERHEAD));
  return record;
}

Bytes make_text_record(std::uint32_t tag, std::string_view text) {
  // A string_view need not end in a zero, so the terminator is added to a copy and counts as part
  // of the body.
  std::string body(text);
  body.push_back('\0');
  return make_record(tag, body);
}

Bytes make_file_name_record(std::uint32_t timeStamp, std::string_view name, char typeLetter,
                            std::string_view title) {
  // Reserves the stamp's bytes at the front, filled in by the next statement. With name "READ.ME",
  // letter 'T' and title "Notes", "READ.ME!TNotes" and a zero follow them.
  std::string body(layout::FILE_TIME_STAMP_SIZE, '\0');
  layout::write_u32(reinterpret_cast<unsigned char*>(body.data()), timeStamp);
  body.append(name);
  body.push_back(layout::NAME_TYPE_SEPARATOR);
  body.push_back(typeLetter);
  body.append(title);
  body.push_back('\0');
  return make_record(layout::TAG_FILE_NAME, body);
}

Bytes payload_head() {
  Bytes head;
  append_u32(head, layout::PAYLOAD_MAGIC);
  return head;
}

Trailer make_trailer(std::uint16_t crc, std::uint32_t coveredLength, std::string_view freeText) {
  // Value-initialized to zeros, which is what pads a short free text: the default text has 18
  // bytes and leaves one zero of the 19. A text of 19 or more fills the field and has no
  // terminator.
  Trailer trailer{};
  std::copy(layout::TRAILER_MARKER.begin(), layout::TRAILER_MARKER.end(), trailer.begin());
  layout::write_u16(trailer.data() + layout::TRAILER_CRC_OFFSET, crc);
  layout::write_u32(trailer.data() + layout::TRAILER_LENGTH_OFFSET, coveredLength);
  const std::size_t freeSize = std::min<std::size_t>(freeText.size(), layout::TRAILER_FREE_SIZE);
  std::copy_n(freeText.begin(), freeSize, trailer.begin() + layout::TRAILER_FREE_OFFSET);
  return trailer;
}

void append_trailer(Bytes& file) {
  // CRC and length are computed before the insertion, so the trailer does not cover itself.
  const Trailer trailer =
      make_trailer(korvi::crc16(file.data(), file.size()), static_cast<std::uint32_t>(file.size()));
  file.insert(file.end(), trailer.begin(), trailer.end());
}

}  // namespace korvpack
