// The payload walk, the file entries and the trailer check on real installer
// bytes held in memory: where the walk ends and why, for well-formed, cut and
// bent files, and that it never reads outside the file whatever the bytes.
#include "payload/payload_walk.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/layout.h"
#include "korvpack/records.h"
#include "payload/file_entries.h"
#include "payload/trailer_check.h"

namespace korvi_test {
namespace {

using korvpack::Bytes;
namespace layout = korvi::layout;
namespace payload = korvi::payload;
using payload::WalkStop;

// The bytes as both sources; every read must lie inside them.
class MemoryFile final : public payload::ByteSource, public payload::SequentialSource {
 public:
  // Takes the bytes over, so a test can bend or cut its own copy for each case.
  explicit MemoryFile(Bytes bytes) : bytes_(std::move(bytes)) {}

  bool read_at(std::uint32_t position, void* buffer, std::size_t size) override {
    // The position is compared first so that the subtraction behind it cannot wrap. A read that
    // ends exactly at the last byte passes; one byte more sets the flag and copies nothing.
    if (position > bytes_.size() || size > bytes_.size() - position) {
      readOutside = true;
      return false;
    }
    std::memcpy(buffer, bytes_.data() + position, size);
    return true;
  }
  // The end itself is a valid position, and a read from there returns 0. A refused seek leaves the
  // position as it was, which keeps position_ at or below the size.
  bool seek(std::uint64_t position) override {
    if (position > bytes_.size()) return false;
    position_ = position;
    return true;
  }
  std::size_t read(void* buffer, std::size_t size) override {
    // Reads are shortened at the end and not refused, and the subtraction relies on position_
    // staying within the bytes.
    const std::size_t count = std::min<std::size_t>(size, bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    return count;
  }

  std::uint64_t length() const { return bytes_.size(); }
  // Stays set once a positioned read has failed, so one look after the run covers every read_at
  // before it. The sequential reads do not touch it.
  bool readOutside = false;

 private:
  Bytes bytes_;
  std::uint64_t position_ = 0;
};

// What one walk gave: its end, the tags the visitor saw and whether a read left the file.
struct Walked {
  payload::WalkEnd end;
  std::vector<std::uint32_t> tags;  // in walk order, last record first
  bool readOutside = false;
};

// Walks `bytes`; the visitor judges the record at `damagedAt` damaged.
Walked walk(const Bytes& bytes, std::uint32_t damagedAt = 0) {
  MemoryFile file(bytes);
  Walked walked;
  walked.end = payload::walk_payload(file, file.length(), [&](const payload::Record& record) {
    // A record handed to the visitor has to end in front of the trailer. The sum is made in 64
    // bits because start and length of a bent file could wrap in 32.
    EXPECT_LE(std::uint64_t{record.start} + record.length, file.length() - layout::TRAILER_SIZE);
    walked.tags.push_back(record.tag);
    // A damagedAt of 0 means that no record is damaged. The tag is stored before the verdict, so
    // the damaged record still appears in the list.
    return record.start == damagedAt && damagedAt != 0 ? payload::RecordCheck::Damaged
                                                       : payload::RecordCheck::Fine;
  });
  walked.readOutside = file.readOutside;
  return walked;
}

const std::string STUB = "MZ stub";

// Builds a file name record: four bytes of time stamp, the text and a closing NUL. The count given
// for the first four bytes is needed, as the string would otherwise end at the first zero.
Bytes name_record(std::string_view text) {
  std::string body("\0\0\0\x40", 4);
  body.append(text);
  body.push_back('\0');
  return korvpack::make_record(layout::TAG_FILE_NAME, body);
}

// Stub, head, title, one file (name, data), trailer.
Bytes good_file() {
  // The order matters: the positions below and the expected tags of the walk are derived from it.
  Bytes bytes;
  korvpack::append(bytes, STUB);
  korvpack::append(bytes, korvpack::payload_head());
  korvpack::append(bytes, korvpack::make_text_record(layout::TAG_TITLE, "App"));
  korvpack::append(bytes, name_record("A.EXE!PApp"));
  korvpack::append(bytes, korvpack::make_record(layout::TAG_FILE_DATA, "DATA"));
  korvpack::append_trailer(bytes);
  return bytes;
}

// These positions follow from what good_file appends: 7 bytes of stub put the head at 7, its 4
// bytes put the title record at 11, and the 12 bytes of that record put the name record at 23. A
// change to the stub or the title must be carried over here.
constexpr std::uint32_t HEAD = 7;  // the stub's length
constexpr std::uint32_t TITLE_START = HEAD + 4;
constexpr std::uint32_t NAME_START = TITLE_START + 12;

// Works on a copy, so the caller's file stays good for the next case. Four bytes must exist from
// the given position on, since the write goes through a plain pointer.
Bytes with_u32(Bytes bytes, std::size_t at, std::uint32_t value) {
  layout::write_u32(bytes.data() + at, value);
  return bytes;
}

TEST(PayloadWalk, EndsWhereAndWhyTheFileSays) {
  const Bytes good = good_file();
  // A record ends with its length, so the last one's length stands right in front of the trailer
  // and the walk starts there. That record ends at lastLength + 4; a length of lastLength + 4 - 3
  // therefore puts its start at 3, which leaves too little room for the 4 bytes of the head.
  const std::size_t lastLength = good.size() - layout::LAST_LENGTH_FROM_END;
  struct Case {
    const char* what;
    Bytes bytes;
    std::uint32_t damagedAt;
    WalkStop stop;
    std::uint32_t position;
    std::vector<std::uint32_t> tags;
  };
  // The position depends on the stop: the head for Head, the length field for BadLength, the
  // record's start for UnknownTag and RecordDamaged. An unknown tag is not shown to the visitor,
  // so its record is missing from the tags.
  const Case cases[] = {
      {"every record to the head",
       good,
       0,
       WalkStop::Head,
       HEAD,
       {layout::TAG_FILE_DATA, layout::TAG_FILE_NAME, layout::TAG_TITLE}},
      {"no records",
       [] {
         // The head starts at 0 and lies directly in front of the trailer, where a record's length
         // would stand otherwise. The walk ends there without a visit.
         Bytes b;
         korvpack::append(b, korvpack::payload_head());
         korvpack::append_trailer(b);
         return b;
       }(),
       0,
       WalkStop::Head,
       0,
       {}},
      {"shorter than a trailer and a length",
       Bytes(layout::LAST_LENGTH_FROM_END - 1),
       0,
       WalkStop::FileTooShort,
       0,
       {}},
      {"a record of 8 bytes, the least: an empty body",
       [] {
         // Tag and length take 4 bytes each, so 8 is the smallest length that passes; the case
         // with 7 below is the other side of this limit.
         Bytes b;
         korvpack::append(b, STUB);
         korvpack::append(b, korvpack::payload_head());
         korvpack::append(b, korvpack::make_text_record(layout::TAG_TITLE, "App"));
         korvpack::append(b, korvpack::make_record(layout::TAG_INTRO, ""));
         korvpack::append_trailer(b);
         return b;
       }(),
       0,
       WalkStop::Head,
       HEAD,
       {layout::TAG_INTRO, layout::TAG_TITLE}},
      {"last length under 8",
       with_u32(good, lastLength, 7),
       0,
       WalkStop::BadLength,
       static_cast<std::uint32_t>(lastLength),
       {}},
      {"a length reaching in front of the file",
       with_u32(good, lastLength, 0x7FFFFFF0),
       0,
       WalkStop::BadLength,
       static_cast<std::uint32_t>(lastLength),
       {}},
      {"a record starting where the head's length field must be",
       with_u32(good, lastLength, static_cast<std::uint32_t>(lastLength + 4 - 3)),
       0,
       WalkStop::BadLength,
       static_cast<std::uint32_t>(lastLength),
       {}},
      {"an unknown tag hides what lies in front of it",
       with_u32(good, NAME_START, 0x55555555),
       0,
       WalkStop::UnknownTag,
       NAME_START,
       {layout::TAG_FILE_DATA}},
      {"the caller finds a record damaged",
       good,
       NAME_START,
       WalkStop::RecordDamaged,
       NAME_START,
       {layout::TAG_FILE_DATA, layout::TAG_FILE_NAME}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Walked walked = walk(c.bytes, c.damagedAt);
    EXPECT_EQ(walked.end.stop, c.stop);
    EXPECT_EQ(walked.end.position, c.position);
    EXPECT_EQ(walked.tags, c.tags);
    EXPECT_FALSE(walked.readOutside);
  }
}

TEST(PayloadWalk, FilesOfTwoGibibytesAreNotWalked) {
  MemoryFile empty(Bytes{});
  int visits = 0;
  // The length is passed apart from the source, so no huge buffer is needed. The source is empty,
  // which makes even a read of one byte show up as outside. The limit itself is already too large.
  const payload::WalkEnd end =
      payload::walk_payload(empty, layout::MAX_INSTALLER_SIZE, [&](const auto&) {
        ++visits;
        return payload::RecordCheck::Fine;
      });
  EXPECT_EQ(end.stop, WalkStop::FileTooLarge);
  EXPECT_EQ(visits, 0);
  EXPECT_FALSE(empty.readOutside);
}

TEST(PayloadWalk, CutOrBentAnywhereItStaysInsideAndEnds) {
  const Bytes good = good_file();
  // Each cut moves the place where the trailer and the last length are looked for, so other bytes
  // are taken for them. Which stop results is left open; only the bounds count.
  for (std::size_t size = 0; size < good.size(); ++size) {
    SCOPED_TRACE("cut to " + std::to_string(size));
    const Walked walked = walk(Bytes(good.begin(), good.begin() + static_cast<long>(size)));
    EXPECT_FALSE(walked.readOutside);
    EXPECT_LE(walked.tags.size(), 3u);
  }
  for (std::size_t at = 0; at < good.size(); ++at) {
    SCOPED_TRACE("bent at " + std::to_string(at));
    Bytes bent = good;
    // The mask is not zero, so the byte surely changes, and the fresh copy keeps it to one changed
    // byte per round.
    bent[at] ^= 0xA5;
    const Walked walked = walk(bent);
    EXPECT_FALSE(walked.readOutside);
    EXPECT_LE(walked.tags.size(), 3u);
  }
}

// A walk that stops anywhere but the payload head has not read the package.
TEST(PayloadWalk, OnlyTheHeadIsNoDamage) {
  EXPECT_FALSE(payload::is_damage({WalkStop::Head, 0, 0}));
  // The stops are listed by hand, so a new one has to be added here to be covered.
  for (const WalkStop stop : {WalkStop::UnknownTag, WalkStop::FileTooShort, WalkStop::FileTooLarge,
                              WalkStop::Unreadable, WalkStop::BadLength, WalkStop::RecordDamaged}) {
    EXPECT_TRUE(payload::is_damage({stop, 0, 0}));
  }
}

TEST(FileEntries, NameRecordTexts) {
  struct Case {
    std::string text;
    std::string name;
    char typeLetter;
    std::string title;
  };
  // The first exclamation mark ends the name, the character behind it is the type letter and the
  // rest is the title, further marks included. Without a character behind the mark the letter is
  // 0. A NUL ends the text, so what follows it in the last case is not seen.
  const Case cases[] = {
      {"APP.EXE!PMy!Title", "APP.EXE", 'P', "My!Title"},
      {"README.TXT", "README.TXT", 0, ""},
      {"BARE!", "BARE", 0, ""},
      {"!X", "", 'X', ""},
      {std::string("A.EXE\0!PHidden", 14), "A.EXE", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The stamp is read with its lowest byte first: 01 02 03 04 gives 0x04030201.
    std::string body("\x01\x02\x03\x04", 4);
    body += c.text;
    const payload::FileName parsed = payload::parse_file_name(body.c_str());
    EXPECT_EQ(parsed.timeStamp, 0x04030201u);
    EXPECT_EQ(parsed.name, c.name);
    EXPECT_EQ(parsed.typeLetter, c.typeLetter);
    // The title is compared only where there is a type letter; without one its content is left
    // open.
    if (c.typeLetter != 0) {
      EXPECT_EQ(parsed.title, c.title);
    }
  }
  // The length counts the 8 bytes of tag and length too: 11 leaves a body of 3 bytes, one short of
  // a stamp, and 12 leaves exactly 4.
  EXPECT_FALSE(payload::holds_time_stamp({layout::TAG_FILE_NAME, 0, 8 + 3}));
  EXPECT_TRUE(payload::holds_time_stamp({layout::TAG_FILE_NAME, 0, 8 + 4}));
}

TEST(FileEntries, PairingOpensFortyEntriesAndLeavesOutTheRest) {
  using Kind = payload::EntrySlot::Kind;
  payload::EntryPairing pairing;
  // A name with no data in front of it opens entry 0; data behind a named entry opens the next.
  EXPECT_EQ(pairing.name_record().index, 0u);
  // Each round opens entry i with data, overwrites it with a second data record and then names it,
  // which lets the next data record open entry i + 1.
  for (std::size_t i = 1; i < layout::MAX_FILES; ++i) {
    const payload::EntrySlot data = pairing.data_record();
    EXPECT_EQ(data.kind, Kind::Entry);
    EXPECT_EQ(data.index, i);
    EXPECT_EQ(pairing.data_record().index, i) << "a second data record overwrites the open entry";
    EXPECT_EQ(pairing.name_record().index, i);
  }
  // All entries are named by now. The first record too many reports BecameFull, later ones
  // LeftOut, and the count stays at the maximum, so the order of these calls matters.
  EXPECT_EQ(pairing.data_record().kind, Kind::BecameFull);
  EXPECT_EQ(pairing.name_record().kind, Kind::LeftOut);
  EXPECT_EQ(pairing.data_record().kind, Kind::LeftOut);
  EXPECT_EQ(pairing.count(), layout::MAX_FILES);
}

TEST(TrailerCheck, Verdicts) {
  using payload::TrailerVerdict;
  const Bytes good = good_file();
  const std::size_t trailer = good.size() - layout::TRAILER_SIZE;
  Bytes bentCrc = good;
  bentCrc[trailer + layout::TRAILER_CRC_OFFSET] ^= 1;
  Bytes headOnly;
  korvpack::append_trailer(headOnly);
  struct Case {
    const char* what;
    Bytes bytes;
    TrailerVerdict verdict;
  };
  const Case cases[] = {
      {"as packed", good, TrailerVerdict::Match},
      {"shorter than a trailer", Bytes(layout::TRAILER_SIZE - 1), TrailerVerdict::TooShort},
      {"a byte appended",
       [&] {
         // The trailer is looked for at the very end, so one more byte shifts the place and the
         // marker is not found.
         Bytes b = good;
         b.push_back(0);
         return b;
       }(),
       TrailerVerdict::NoMarker},
      {"a code byte changed",
       [&] {
         // Byte 2 lies in the stub, which shows that the CRC covers the file from its front and
         // not just the payload.
         Bytes b = good;
         b[2] ^= 1;
         return b;
       }(),
       TrailerVerdict::CrcDiffers},
      {"the stored CRC changed", bentCrc, TrailerVerdict::CrcDiffers},
      {"the stored length changed", with_u32(good, trailer + layout::TRAILER_LENGTH_OFFSET, 1),
       TrailerVerdict::LengthDiffers},
      {"a trailer alone", headOnly, TrailerVerdict::NothingCovered},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The verdict must not depend on the size of the blocks read. Each run gets its own MemoryFile
    // because the position is kept in it.
    for (const std::size_t block : {std::size_t{1}, std::size_t{2048}}) {
      MemoryFile file(c.bytes);
      std::vector<unsigned char> buffer(block);
      payload::TrailerCheckStorage storage;
      storage.buffer = buffer.data();
      storage.bufferSize = buffer.size();
      EXPECT_EQ(payload::check_trailer(file, file.length(), storage).verdict, c.verdict);
    }
  }
}

// With a second source, a large file's back half comes from it: what that
// source delivers is what counts, so a back half that differs, is cut short
// or cannot be reached does not pass, and one that is the same does.
TEST(TrailerCheck, BackHalfFromASecondSource) {
  using payload::TrailerVerdict;
  Bytes good(payload::SPLIT_CHECK_FROM + 777);
  // Neighbouring bytes differ, beginning 0, 16, 32, 49, so a read that slips by one byte changes
  // the CRC.
  for (std::size_t i = 0; i < good.size(); ++i) good[i] = static_cast<unsigned char>(i * 131 >> 3);
  korvpack::append_trailer(good);
  Bytes changedAtEnd = good;
  changedAtEnd.at(good.size() - layout::TRAILER_SIZE - 1) ^= 1;
  Bytes cut = good;
  // Drops the trailer and one covered byte, so the second source ends a single byte before the
  // check has what it needs.
  cut.resize(good.size() - layout::TRAILER_SIZE - 1);
  struct Case {
    const char* what;
    Bytes back;
    TrailerVerdict verdict;
  };
  const Case cases[] = {
      {"the same bytes", good, TrailerVerdict::Match},
      {"its last covered byte differs", changedAtEnd, TrailerVerdict::CrcDiffers},
      {"cut short inside the back half", cut, TrailerVerdict::Unreadable},
      {"too short to reach the back half", Bytes(100), TrailerVerdict::Unreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first source is good in every case, so a verdict other than Match can only stem from the
    // second one.
    MemoryFile file(good);
    MemoryFile back(c.back);
    std::vector<unsigned char> buffer(4096);
    std::vector<unsigned char> backBuffer(buffer.size());
    payload::TrailerCheckStorage storage;
    storage.buffer = buffer.data();
    storage.backBuffer = backBuffer.data();
    // One size describes both buffers, so they must be equally large.
    storage.bufferSize = buffer.size();
    EXPECT_EQ(payload::check_trailer(file, file.length(), storage, &back).verdict, c.verdict);
  }
}

}  // namespace
}  // namespace korvi_test
