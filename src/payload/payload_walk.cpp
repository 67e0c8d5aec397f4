#include "payload/payload_walk.h"

#include "core/layout.h"

namespace korvi::payload {
namespace {

bool read_u32_at(ByteSource& source, std::uint32_t position, std::uint32_t& value) {
  unsigned char bytes[4];
  if (!source.read_at(position, bytes, sizeof bytes)) return false;
  value = layout::read_u32(bytes);
  return true;
}

}  // namespace

std::uint32_t Record::body_position() const { return start + layout::RECORD_TAG_SIZE; }
std::uint32_t Record::body_size() const { return length - layout::RECORD_OVERHEAD; }

// A walk that did not reach the payload head has not read the package,
// whatever stopped it: an unknown tag in the middle of the records, or a
// length that led out of them (into the code image, whose bytes then pass
// for a tag).
bool is_damage(const WalkEnd& end) { return end.stop != WalkStop::Head; }

WalkEnd walk_payload(ByteSource& source, std::uint64_t fileLength, const RecordVisitor& visit) {
  if (fileLength < layout::LAST_LENGTH_FROM_END) return {WalkStop::FileTooShort, 0, 0};
  if (fileLength >= layout::MAX_INSTALLER_SIZE) return {WalkStop::FileTooLarge, 0, 0};
  std::uint32_t lengthPos = static_cast<std::uint32_t>(fileLength) - layout::LAST_LENGTH_FROM_END;
  for (;;) {
    std::uint32_t value = 0;
    if (!read_u32_at(source, lengthPos, value)) return {WalkStop::Unreadable, lengthPos, 0};
    if (value == layout::PAYLOAD_MAGIC) return {WalkStop::Head, lengthPos, value};
    // The record must hold its tag and length, and leave room in front of
    // it for the length field or the head that the walk reads next.
    const std::uint32_t end = lengthPos + layout::RECORD_LENGTH_SIZE;
    if (value < layout::RECORD_OVERHEAD || value > end - layout::MAGIC_SIZE) {
      return {WalkStop::BadLength, lengthPos, value};
    }
    Record record;
    record.start = end - value;
    record.length = value;
    if (!read_u32_at(source, record.start, record.tag)) {
      return {WalkStop::Unreadable, record.start, 0};
    }
    if (!layout::is_known_tag(record.tag)) return {WalkStop::UnknownTag, record.start, record.tag};
    if (visit(record) == RecordCheck::Damaged) return {WalkStop::RecordDamaged, record.start, 0};
    lengthPos = record.start - layout::MAGIC_SIZE;  // strictly in front: the length is at least 8
  }
}

}  // namespace korvi::payload
