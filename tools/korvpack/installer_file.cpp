/*
 * Reads an installer file into the title, default directory and entries that its records describe.
 * read_contents hands the file to the payload walk, which passes each record to ContentsReader;
 * that one loads the part of the body worth keeping, fills the entries and then calls the caller's
 * sink. Positioned and sequential reads share one stream position, so a sequential reader seeks
 * first and is not mixed with read_at. The trailer check runs apart from the walk, over the same
 * open file.
 */
#include "korvpack/installer_file.h"

#include <algorithm>
#include <ctime>

#include "core/layout.h"
#include "payload/file_entries.h"

namespace korvpack {

namespace fs = std::filesystem;
namespace layout = korvi::layout;
namespace payload = korvi::payload;

namespace {

// Blocks of the trailer check's reads; larger than the installer's, as the host allows.
constexpr std::size_t CHECK_BLOCK_SIZE = 64 * 1024;

// How much of a record's body is held.
std::uint32_t held_bytes(const payload::Record& record) {
  // The limit is what bounds memory: a title record that claims 1 GB still gets a body of
  // MAX_SHORT_TEXT bytes. A tag that gives 0 is walked over without a read.
  switch (record.tag) {
    case layout::TAG_TITLE:
    case layout::TAG_DEFAULT_DIR: return std::min(record.body_size(), layout::MAX_SHORT_TEXT);
    case layout::TAG_FILE_NAME:
      return std::min(record.body_size(), layout::FILE_TIME_STAMP_SIZE + layout::MAX_SHORT_TEXT);
    default: return 0;
  }
}

// Takes each record the walk finds, as the installer's reader pairs them.
class ContentsReader {
 public:
  ContentsReader(InstallerFile& file, PayloadContents& contents, const RecordSink& onRecord)
      : file_(file), contents_(contents), onRecord_(onRecord) {}

  payload::RecordCheck take(const payload::Record& record) {
    ListedRecord listed{record, {}};
    // The body is read before anything is stored, so a record that fails here changes no entry, is
    // not counted and does not reach the sink.
    if (const std::uint32_t held = held_bytes(record); held > 0) {
      listed.body.resize(held);
      if (!file_.read_at(record.body_position(), listed.body.data(), listed.body.size())) {
        return damaged("its body cannot be read");
      }
    }
    if (record.tag == layout::TAG_FILE_DATA) {
      // The walk runs backwards, so a file's data is met before the name in front of it. The
      // pairing decides which entry a record belongs to; one without an entry is still counted and
      // passed on.
      const payload::EntrySlot slot = pairing_.data_record();
      if (slot.kind == payload::EntrySlot::Kind::Entry) {
        FileEntry& entry = entry_at(slot.index);
        entry.dataPos = record.body_position();
        entry.dataSize = record.body_size();
      }
    } else if (record.tag == layout::TAG_FILE_NAME) {
      const payload::EntrySlot slot = pairing_.name_record();
      if (slot.kind == payload::EntrySlot::Kind::Entry) {
        // Must come before parse_file_name, which takes the body to start with a whole time stamp.
        if (!payload::holds_time_stamp(record)) return damaged("too short for its time stamp");
        const payload::FileName parsed = payload::parse_file_name(listed.body.c_str());
        FileEntry& entry = entry_at(slot.index);
        entry.timeStamp = parsed.timeStamp;
        entry.name = std::string(parsed.name);
        entry.typeLetter = parsed.typeLetter;
        if (parsed.typeLetter != 0) entry.title = std::string(parsed.title);
      }
    } else if (record.tag == layout::TAG_TITLE) {
      // Each one met replaces the one before, as in the installer: the first in file order holds.
      contents_.title = listed.body.c_str();
    } else if (record.tag == layout::TAG_DEFAULT_DIR) {
      contents_.defaultDir = listed.body.c_str();
    }
    ++contents_.recordCount;  // only counted: the records themselves go to `onRecord`
    if (onRecord_) onRecord_(listed);
    return payload::RecordCheck::Fine;
  }

 private:
  payload::RecordCheck damaged(const char* why) {
    contents_.damage = why;
    return payload::RecordCheck::Damaged;
  }

  // Grows the list by one when the pairing names the next free index. An index beyond that would
  // be out of range, so this relies on the pairing handing them out in order.
  FileEntry& entry_at(std::size_t index) {
    if (index == contents_.entries.size()) contents_.entries.emplace_back();
    return contents_.entries[index];
  }

  InstallerFile& file_;
  PayloadContents& contents_;
  // Only a reference: the sink has to outlive the reader, as it does within read_contents.
  const RecordSink& onRecord_;
  payload::EntryPairing pairing_;
};

}  // namespace

korvi::Result<InstallerFile> InstallerFile::open(const fs::path& path) {
  korvi::Result<HostFile> file = open_regular_file(path);
  if (!file) return file.problem();
  // A failed seek and a failed ftell both end as -1. The stream is left at the end of the file, so
  // the first read needs a seek.
  const long end = std::fseek(file->get(), 0, SEEK_END) == 0 ? std::ftell(file->get()) : -1;
  if (end < 0) return cannot_read(path);
  return InstallerFile(std::move(*file), static_cast<std::uint64_t>(end));
}

bool InstallerFile::read_at(std::uint32_t position, void* buffer, std::size_t size) {
  return seek(position) && read(buffer, size) == size;
}

bool InstallerFile::seek(std::uint64_t position) {
  return std::fseek(file_.get(), static_cast<long>(position), SEEK_SET) == 0;
}

std::size_t InstallerFile::read(void* buffer, std::size_t size) {
  return std::fread(buffer, 1, size, file_.get());
}

PayloadContents read_contents(InstallerFile& file, const RecordSink& onRecord) {
  PayloadContents contents;
  ContentsReader reader(file, contents, onRecord);
  // The walk fills `contents` through the reader's reference; its return value only says how it
  // ended.
  contents.end = payload::walk_payload(
      file, file.length(), [&](const payload::Record& record) { return reader.take(record); });
  return contents;
}

payload::TrailerReport check_trailer(InstallerFile& file) {
  std::vector<unsigned char> block(CHECK_BLOCK_SIZE);
  payload::TrailerCheckStorage storage;
  // `storage` only points at the block, which therefore has to live until the check returns.
  storage.buffer = block.data();
  storage.bufferSize = block.size();
  return payload::check_trailer(file, file.length(), storage);
}

std::string format_time_stamp(std::uint32_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  // gmtime_r keeps the host's time zone out of it: 86400 gives "1970-01-02 00:00:00" everywhere.
  gmtime_r(&time, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

}  // namespace korvpack
