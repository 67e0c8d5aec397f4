#include "payload/trailer_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>

namespace korvi::payload {
namespace {

bool read_trailer(SequentialSource& source, unsigned char* trailer) {
  return source.read(trailer, layout::TRAILER_SIZE) == layout::TRAILER_SIZE;
}

bool has_marker(const unsigned char* trailer) {
  return std::strncmp(reinterpret_cast<const char*>(trailer), layout::TRAILER_MARKER.data(),
                      layout::TRAILER_MARKER_COMPARED) == 0;
}

// The back half starts on a boundary of this many bytes, so that its reads
// stay aligned in the file as the front half's are.
constexpr std::uint64_t SPLIT_ALIGNMENT = 64 * 1024;

// One stretch of the covered bytes through one source and one buffer.
struct CoveredPart {
  SequentialSource& source;
  unsigned char* buffer;
  std::uint64_t from;
  std::uint64_t length;
  std::uint16_t crc = 0;      // from register 0, of what was read
  std::uint64_t missing = 0;  // bytes of the stretch that did not come
};

void run_part(CoveredPart& part, const TrailerCheckStorage& storage) {
  part.missing = part.length;
  if (!part.source.seek(part.from)) return;
  for (;;) {
    const std::size_t wanted = std::min<std::uint64_t>(part.missing, storage.bufferSize);
    const std::size_t delivered = part.source.read(part.buffer, wanted);
    if (delivered == 0) break;
    part.missing -= delivered;
    part.crc = update_crc16_on(storage.path, storage.table, part.crc, part.buffer, delivered);
  }
}

// The two halves on two threads; false when no thread could be started,
// which leaves `front` to do the whole.
bool run_halves(CoveredPart& front, CoveredPart& back, const TrailerCheckStorage& storage) {
  try {
    std::thread reader([&back, &storage] { run_part(back, storage); });
    run_part(front, storage);
    reader.join();
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

// Runs exactly `covered` bytes from the start of the file through the CRC,
// then leaves `source` at the trailer; answers how many bytes were missing.
std::uint64_t crc_of_covered_bytes(SequentialSource& source, SequentialSource* backHalf,
                                   std::uint64_t covered, TrailerCheckStorage& storage,
                                   std::uint16_t& crc) {
  storage.table = build_crc16_table();
  CoveredPart whole{source, storage.buffer, 0, covered};
  if (backHalf != nullptr && storage.backBuffer != nullptr && covered >= SPLIT_CHECK_FROM) {
    const std::uint64_t half = covered / 2 / SPLIT_ALIGNMENT * SPLIT_ALIGNMENT;
    CoveredPart front{source, storage.buffer, 0, half};
    CoveredPart back{*backHalf, storage.backBuffer, half, covered - half};
    if (run_halves(front, back, storage)) {
      crc = combine_crc16(front.crc, back.crc, back.length);
      if (!source.seek(covered)) return covered;
      return front.missing + back.missing;
    }
  }
  run_part(whole, storage);
  crc = whole.crc;
  return whole.missing;
}
}  // namespace

TrailerReport check_trailer(SequentialSource& source, std::uint64_t fileLength,
                            TrailerCheckStorage& storage, SequentialSource* backHalf) {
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
      crc_of_covered_bytes(source, backHalf, report.coveredLength, storage, report.computedCrc);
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
