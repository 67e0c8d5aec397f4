#include "payload/file_entries.h"

#include <cstring>

#include "core/layout.h"

namespace korvi::payload {

bool holds_time_stamp(const Record& nameRecord) {
  return nameRecord.body_size() >= layout::FILE_TIME_STAMP_SIZE;
}

FileName parse_file_name(const char* body) {
  FileName parsed;
  parsed.timeStamp = layout::read_u32(reinterpret_cast<const unsigned char*>(body));
  const char* text = body + layout::FILE_TIME_STAMP_SIZE;
  const char* separator = std::strchr(text, layout::NAME_TYPE_SEPARATOR);
  if (separator == nullptr) {
    parsed.name = text;
    return parsed;
  }
  parsed.name = std::string_view(text, static_cast<std::size_t>(separator - text));
  parsed.typeLetter = separator[1];
  if (parsed.typeLetter != 0) parsed.title = separator + 2;
  return parsed;
}

EntrySlot EntryPairing::data_record() {
  if (full_) return {EntrySlot::Kind::LeftOut, 0};
  if (count_ == 0) {
    count_ = 1;
  } else if (currentNamed_) {
    if (count_ == layout::MAX_FILES) {
      full_ = true;
      return {EntrySlot::Kind::BecameFull, 0};
    }
    ++count_;
    currentNamed_ = false;
  }
  return {EntrySlot::Kind::Entry, count_ - 1};
}

EntrySlot EntryPairing::name_record() {
  if (full_) return {EntrySlot::Kind::LeftOut, 0};
  if (count_ == 0) count_ = 1;
  currentNamed_ = true;
  return {EntrySlot::Kind::Entry, count_ - 1};
}

}  // namespace korvi::payload
