// How the walk's file records become entries, for the installer's manifest
// and korvpack alike.
//
// Walking backwards, a file's data record comes first and opens an entry; its
// name record completes it. A name record with no entry open opens entry 0. At
// most MAX_FILES entries are held: the file records in front of the data
// record that would open one more are left out.
//
// A name record's body is the u32 time stamp, then NAME!Xtitle up to its
// terminator (or the end of the body): X is the type letter that selects the
// desktop object. Without a '!', or with one as the last character, there is
// no type letter and no title.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "payload/payload_walk.h"

namespace korvi::payload {

// False for a name record too short for its time stamp: the record is damaged.
bool holds_time_stamp(const Record& nameRecord);

struct FileName {
  std::uint32_t timeStamp = 0;
  std::string_view name;
  char typeLetter = 0;     // 0 when none
  std::string_view title;  // only meaningful with a type letter
};

// Parses a name record's body; `body` holds holds_time_stamp's bytes and a
// zero byte behind the last one. The views point into `body`.
FileName parse_file_name(const char* body);

// The entry a file record belongs to.
struct EntrySlot {
  enum class Kind {
    Entry,       // `index` is the entry
    BecameFull,  // the data record that would open one entry too many: left out, and all
                 // file records in front of it
    LeftOut,     // a file record in front of that one
  };
  Kind kind = Kind::Entry;
  std::size_t index = 0;
};

class EntryPairing {
 public:
  EntrySlot data_record();
  EntrySlot name_record();
  // Entries opened so far.
  std::size_t count() const { return count_; }

 private:
  std::size_t count_ = 0;
  bool currentNamed_ = false;
  bool full_ = false;
};

}  // namespace korvi::payload
