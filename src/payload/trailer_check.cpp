#include "payload/trailer_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace korvi::payload {
namespace {

bool read_trailer(SequentialSource& source, unsigned char* trailer) {
  return source.read(trailer, layout::TRAILER_SIZE) == layout::TRAILER_SIZE;
}

bool has_marker(const unsigned char* trailer) {
  return std::strncmp(reinterpret_cast<const char*>(trailer), layout::TRAILER_MARKER.data(),
                      layout::TRAILER_MARKER_COMPARED) == 0;
}

// Runs exactly `covered` bytes from the start of the file through the CRC;
// answers how many bytes were missing.
std::uint64_t crc_of_covered_bytes(SequentialSource& source, std::uint64_t covered,
                                   TrailerCheckStorage& storage, std::uint16_t& crc) {
  storage.table = build_crc16_table();
  crc = 0;
  if (!source.seek(0)) return covered;
  std::uint64_t remaining = covered;
  for (;;) {
    const std::size_t wanted = std::min<std::size_t>(remaining, storage.bufferSize);
    const std::size_t delivered = source.read(storage.buffer, wanted);
    if (delivered == 0) break;
    remaining -= delivered;
    crc = update_crc16(storage.table, crc, storage.buffer, delivered);
  }
  return remaining;
}

}  // namespace

TrailerReport check_trailer(SequentialSource& source, std::uint64_t fileLength,
                            TrailerCheckStorage& storage) {
  TrailerReport report;
  if (fileLength < layout::TRAILER_SIZE) {
    report.verdict = TrailerVerdict::TooShort;
    return report;
  }
  report.coveredLength = fileLength - layout::TRAILER_SIZE;
  if (!source.seek(report.coveredLength) || !read_trailer(source, storage.trailer)) {
    report.verdict = TrailerVerdict::Unreadable;
    return report;
  }
  if (!has_marker(storage.trailer)) {
    report.verdict = TrailerVerdict::NoMarker;
    return report;
  }
  report.storedCrc = layout::read_u16(storage.trailer + layout::TRAILER_CRC_OFFSET);
  report.storedLength = layout::read_u32(storage.trailer + layout::TRAILER_LENGTH_OFFSET);
  if (report.coveredLength == 0) {
    report.verdict = TrailerVerdict::NothingCovered;
    return report;
  }
  // The stored length has 32 bits: a longer file cannot match it, whatever
  // its low bits say, and is judged without a pass over its bytes.
  if (report.coveredLength > UINT32_MAX) {
    report.verdict = TrailerVerdict::LengthDiffers;
    return report;
  }
  const std::uint64_t missing =
      crc_of_covered_bytes(source, report.coveredLength, storage, report.computedCrc);
  // The position now stands at the trailer. A file that shrank while it was
  // read leaves bytes missing and the position elsewhere: it cannot pass.
  if (missing != 0 || !read_trailer(source, storage.trailer)) {
    report.verdict = TrailerVerdict::Unreadable;
    return report;
  }
  report.storedCrc = layout::read_u16(storage.trailer + layout::TRAILER_CRC_OFFSET);
  report.storedLength = layout::read_u32(storage.trailer + layout::TRAILER_LENGTH_OFFSET);
  if (report.storedCrc != report.computedCrc) {
    report.verdict = TrailerVerdict::CrcDiffers;
  } else if (report.storedLength != report.coveredLength) {
    report.verdict = TrailerVerdict::LengthDiffers;
  } else {
    report.verdict = TrailerVerdict::Match;
  }
  return report;
}

}  // namespace korvi::payload
