// The payload walk: the one reading of an installer file's record chain,
// shared by the installer's directory reader and every korvpack command.
//
// It starts at the last record's length field in front of the trailer and
// walks backwards, one record at a time, until it meets the payload head.
// It knows the framing only; what a record's body means is the caller's,
// which sees each record as it is found (last record first) and may judge
// it damaged. The walk touches no dialog and no global, reads only inside
// the file and never more than a record holds, and allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace korvi::payload {

// Where the walk reads: bytes at positions of the installer file.
class ByteSource {
 public:
  // Reads exactly `size` bytes at `position`; false when they cannot all be read.
  virtual bool read_at(std::uint32_t position, void* buffer, std::size_t size) = 0;

 protected:
  ~ByteSource() = default;
};

// One record of the chain: tag (u32) | body | total length (u32).
struct Record {
  std::uint32_t tag = 0;
  std::uint32_t start = 0;   // position of the tag
  std::uint32_t length = 0;  // total length, tag and length field included (at least 8)

  std::uint32_t body_position() const;
  std::uint32_t body_size() const;
};

// What the caller makes of a record the walk hands it.
enum class RecordCheck {
  Fine,     // taken in; the walk goes on in front of it
  Damaged,  // its body is unusable; the walk ends there
};

// Why the walk ended.
enum class WalkStop {
  Head,          // the payload head: every record was seen
  UnknownTag,    // a tag of no record kind (or bytes of the code image); what lies in front is not
                 // read
  FileTooShort,  // too short to hold the trailer and one length field
  FileTooLarge,  // 2 GiB or more: positions would not pass through the seek offsets
  Unreadable,    // a length field or a tag could not be read
  BadLength,     // a length under 8, or one leaving no room in front for a length field or the head
  RecordDamaged,  // the caller judged the record damaged
};

struct WalkEnd {
  WalkStop stop = WalkStop::Head;
  std::uint32_t position = 0;  // the length field, tag or record where the walk ended
  std::uint32_t value = 0;     // the length or the tag read there (BadLength, UnknownTag)
};

// Whether a walk that ended so leaves the payload damaged: the one rule that
// the installer's message and korvpack's verdict both follow. Only the
// payload head ends a walk that read the whole package.
bool is_damage(const WalkEnd& end);

using RecordVisitor = std::function<RecordCheck(const Record&)>;

// Walks the chain of a file of `fileLength` bytes, handing each record to
// `visit` as soon as its tag is read.
WalkEnd walk_payload(ByteSource& source, std::uint64_t fileLength, const RecordVisitor& visit);

}  // namespace korvi::payload
