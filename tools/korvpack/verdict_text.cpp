/*
 * Turns the outcomes of the payload walk and the trailer check into English for listings and
 * messages. Each function switches on a tag or an enum and keeps no state, and the two reason
 * builders read only the report they are given, so the walk or check has to run first. Positions
 * and lengths come out in decimal, tags and CRCs in hex.
 */
#include "korvpack/verdict_text.h"

#include <cstdint>
#include <cstdio>

#include "core/layout.h"

namespace korvpack {
namespace {

namespace payload = korvi::payload;

// `digits` is a minimum width, padded with zeros: hex(0x1A, 4) gives "0x001A". A 32-bit value
// needs at most 8 digits, so with the widths used here the text fits in 16 bytes.
std::string hex(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

}  // namespace

// Returns string literals, so the pointer stays valid and is never null, even for a tag outside
// the list.
const char* kind_name(std::uint32_t tag) {
  switch (tag) {
    case korvi::layout::TAG_TITLE: return "title";
    case korvi::layout::TAG_INTRO: return "intro";
    case korvi::layout::TAG_LICENCE: return "licence";
    case korvi::layout::TAG_DEFAULT_DIR: return "directory";
    case korvi::layout::TAG_FILE_NAME: return "file-name";
    case korvi::layout::TAG_FILE_DATA: return "file-data";
    default: return "unknown";
  }
}

std::string walk_stop_reason(const PayloadContents& contents) {
  const payload::WalkEnd& end = contents.end;
  const std::string at = std::to_string(end.position);
  // The meaning of end.value depends on the stop: a tag for UnknownTag, a length for BadLength.
  switch (end.stop) {
    case payload::WalkStop::Head: return "";
    case payload::WalkStop::UnknownTag: return "unknown tag " + hex(end.value, 8) + " at " + at;
    case payload::WalkStop::FileTooShort:
      return "the file is too short to hold a trailer and a record";
    case payload::WalkStop::FileTooLarge:
      return "the file is 2 GiB or larger, beyond what the installer reads";
    case payload::WalkStop::Unreadable: return "cannot read the bytes at " + at;
    case payload::WalkStop::BadLength:
      return "length " + std::to_string(end.value) + " at " + at + " cannot be a record";
    case payload::WalkStop::RecordDamaged:
      return "the record at " + at + " is damaged: " + contents.damage;
  }
  return "";
}

std::string trailer_reason(const payload::TrailerReport& report) {
  switch (report.verdict) {
    case payload::TrailerVerdict::Match:
      return "trailer matches: CRC " + hex(report.storedCrc, 4) + " over " +
             std::to_string(report.coveredLength) + " bytes";
    case payload::TrailerVerdict::TooShort: return "no trailer: the file is shorter than 50 bytes";
    case payload::TrailerVerdict::NoMarker:
      return "no trailer marker in the last 50 bytes (lost, or bytes appended behind it)";
    case payload::TrailerVerdict::NothingCovered:
      return "the trailer covers no bytes: there is nothing to check";
    case payload::TrailerVerdict::CrcDiffers:
      return "CRC differs: stored " + hex(report.storedCrc, 4) + ", computed " +
             hex(report.computedCrc, 4);
    case payload::TrailerVerdict::LengthDiffers:
      // A covered length of 4294967296 is one past what 32 bits hold, so no stored length can
      // equal it; the suffix tells the user that.
      return "covered length differs: stored " + std::to_string(report.storedLength) + ", actual " +
             std::to_string(report.coveredLength) +
             (report.coveredLength > UINT32_MAX ? " (more than the trailer's 32 bits can hold)"
                                                : "");
    case payload::TrailerVerdict::Unreadable: return "the file cannot be read to its end";
  }
  return "";
}

}  // namespace korvpack
