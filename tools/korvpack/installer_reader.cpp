/*
 * Checks an installer's trailer and lists its records with plain stdio reads. check_installer
 * judges the trailer against the bytes in front of it, while read_payload_chain follows the length
 * fields from the back of the file to the payload head. Each opens the file for itself, and
 * neither needs the other to have run. installer_entries then works on the finished chain alone
 * and pairs data records with name records.
 */
#include "korvpack/installer_reader.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "core/crc16.h"
#include "korvpack/host_file.h"
#include "core/layout.h"

namespace korvpack {

namespace layout = korvi::layout;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t CRC_CHUNK = 64 * 1024;

bool read_at(std::FILE* file, std::uint64_t position, void* buffer, std::size_t size) {
  return std::fseek(file, static_cast<long>(position), SEEK_SET) == 0 &&
         std::fread(buffer, 1, size, file) == size;
}

bool read_u32_at(std::FILE* file, std::uint64_t position, std::uint32_t& value) {
  unsigned char bytes[4];
  if (!read_at(file, position, bytes, sizeof bytes)) return false;
  value = layout::read_u32(bytes);
  return true;
}

// Leaves the stream at the end of the file; the readers here seek before they read.
bool file_size(std::FILE* file, std::uint64_t& size) {
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  const long end = std::ftell(file);
  if (end < 0) return false;
  size = static_cast<std::uint64_t>(end);
  return true;
}

// Reads exactly `count` bytes, so the trailer behind them stays out of the sum. 150000 bytes are
// taken as 65536, 65536 and 18928; a file that ends sooner gives false and a `crc` of no use.
bool crc_of_front(std::FILE* file, std::uint64_t count, std::uint16_t& crc) {
  const korvi::Crc16Table table = korvi::build_crc16_table();
  std::unique_ptr<unsigned char[]> chunk(new unsigned char[CRC_CHUNK]);
  if (std::fseek(file, 0, SEEK_SET) != 0) return false;
  crc = 0;
  while (count > 0) {
    const std::size_t wanted = count < CRC_CHUNK ? static_cast<std::size_t>(count) : CRC_CHUNK;
    if (std::fread(chunk.get(), 1, wanted, file) != wanted) return false;
    crc = korvi::update_crc16(table, crc, chunk.get(), wanted);
    count -= wanted;
  }
  return true;
}

// Four digits with leading zeros, so 31 gives "0x001F"; with the terminator that is 7 of the 8
// bytes.
std::string hex16(std::uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

// A fresh report whose verdict is the default Unreadable; sizes found before the failure are
// dropped.
CheckReport unreadable(const fs::path& path) {
  CheckReport report;
  report.reason = cannot_read(path);
  return report;
}

}  // namespace

CheckReport check_installer(const fs::path& path) {
  HostFile file(std::fopen(path.c_str(), "rb"));
  CheckReport report;
  if (!file || !file_size(file.get(), report.fileSize)) return unreadable(path);
  unsigned char trailer[layout::TRAILER_SIZE] = {};
  // Must precede the subtraction below, which would wrap for a file shorter than the trailer.
  if (report.fileSize < layout::TRAILER_SIZE) {
    report.verdict = CheckVerdict::NoMarker;
    report.reason = "no trailer: the file is shorter than 50 bytes";
    return report;
  }
  report.coveredLength = static_cast<std::uint32_t>(report.fileSize - layout::TRAILER_SIZE);
  if (!read_at(file.get(), report.coveredLength, trailer, sizeof trailer)) return unreadable(path);
  if (std::memcmp(trailer, layout::TRAILER_MARKER.data(), layout::TRAILER_MARKER_COMPARED) != 0) {
    report.verdict = CheckVerdict::NoMarker;
    report.reason = "no trailer marker in the last 50 bytes (lost, or bytes appended behind it)";
    return report;
  }
  report.storedCrc = layout::read_u16(trailer + layout::TRAILER_CRC_OFFSET);
  report.storedLength = layout::read_u32(trailer + layout::TRAILER_LENGTH_OFFSET);
  // A file that is nothing but a trailer would have an empty sum to compare, so it gets its own
  // verdict before any CRC is taken.
  if (report.coveredLength == 0) {
    report.verdict = CheckVerdict::NothingCovered;
    report.reason = "the trailer covers no bytes: there is nothing to check";
    return report;
  }
  if (!crc_of_front(file.get(), report.coveredLength, report.computedCrc)) return unreadable(path);
  // The CRC is judged before the length: when both differ, the verdict is CrcDiffers and the
  // length is not mentioned.
  if (report.computedCrc != report.storedCrc) {
    report.verdict = CheckVerdict::CrcDiffers;
    report.reason = "CRC differs: stored " + hex16(report.storedCrc) + ", computed " + hex16(report.computedCrc);
  } else if (report.storedLength != report.coveredLength) {
    report.verdict = CheckVerdict::LengthDiffers;
    report.reason = "covered length differs: stored " + std::to_string(report.storedLength) + ", actual " +
                    std::to_string(report.coveredLength);
  } else {
    report.verdict = CheckVerdict::Match;
    report.reason = "trailer matches: CRC " + hex16(report.storedCrc) + " over " +
                    std::to_string(report.coveredLength) + " bytes";
  }
  return report;
}

bool read_payload_chain(const fs::path& path, PayloadChain& chain, std::string& error) {
  // Clears what an earlier call left, so `chain` may be reused.
  chain = {};
  HostFile file(std::fopen(path.c_str(), "rb"));
  std::uint64_t size = 0;
  if (!file || !file_size(file.get(), size)) {
    error = cannot_read(path);
    return false;
  }
  // Keeps the subtraction below from wrapping. This is a result with a reason in `stop`, not an
  // error, so it returns true.
  if (size < layout::LAST_LENGTH_FROM_END) {
    chain.stop = "the file is too short to hold a trailer and a record";
    return true;
  }
  std::vector<RecordInfo> backwards;
  std::uint64_t field = size - layout::LAST_LENGTH_FROM_END;
  for (;;) {
    std::uint32_t value = 0;
    if (!read_u32_at(file.get(), field, value)) {
      chain.stop = "cannot read the length field at " + std::to_string(field);
      break;
    }
    // Tested before the length rules: the head stands where the next record's length field would
    // be, and as a length it would only be refused.
    if (value == layout::PAYLOAD_MAGIC) {
      chain.headPosition = static_cast<std::uint32_t>(field);
      break;
    }
    // A length below the framing, or one reaching in front of the file,
    // cannot be a record: the walk stops rather than wander.
    if (value < layout::RECORD_OVERHEAD || value > field + layout::RECORD_LENGTH_SIZE) {
      chain.stop = "length " + std::to_string(value) + " at " + std::to_string(field) + " cannot be a record";
      break;
    }
    RecordInfo record;
    record.length = value;
    // The length field is the record's last part. With the field at 1000 and a length of 108 the
    // tag is at 896, the body at 900 with 100 bytes, and the next field to read at 892.
    record.position = static_cast<std::uint32_t>(field + layout::RECORD_LENGTH_SIZE - value);
    if (!read_u32_at(file.get(), record.position, record.tag)) {
      chain.stop = "cannot read the tag at " + std::to_string(record.position);
      break;
    }
    if (!layout::is_known_tag(record.tag)) {
      char text[64];
      std::snprintf(text, sizeof text, "unknown tag 0x%08X at %u", record.tag, record.position);
      chain.stop = text;
      break;
    }
    if (record.tag != layout::TAG_FILE_DATA) {
      record.body.resize(record.body_size());
      if (!read_at(file.get(), record.body_position(), record.body.data(), record.body.size())) {
        chain.stop = "cannot read the body at " + std::to_string(record.body_position());
        break;
      }
    }
    backwards.push_back(std::move(record));
    // No length field fits in front of this record, and the subtraction below would wrap. The
    // record itself is already kept.
    if (backwards.back().position < layout::RECORD_LENGTH_SIZE) {
      chain.stop = "the first record starts at the beginning of the file, with no payload head";
      break;
    }
    field = backwards.back().position - layout::RECORD_LENGTH_SIZE;
  }
  // The records were met last first. Those found before a stop are handed over too, so a broken
  // chain still shows its tail.
  chain.records.assign(backwards.rbegin(), backwards.rend());
  return true;
}

namespace {

// NAME!Xtitle up to its terminator (or the end of the body without one).
void fill_name(EntryInfo& entry, const std::string& body) {
  if (body.size() < layout::FILE_TIME_STAMP_SIZE) {
    // An empty name is still a name: the entry counts as complete, and the next data record opens
    // a new one.
    entry.name = std::string();
    return;
  }
  entry.timeStamp = layout::read_u32(reinterpret_cast<const unsigned char*>(body.data()));
  const std::string rest = body.substr(layout::FILE_TIME_STAMP_SIZE);
  // find gives npos when there is no terminator, and substr then takes the whole rest.
  const std::string text = rest.substr(0, rest.find('\0'));
  const std::size_t bang = text.find(layout::NAME_TYPE_SEPARATOR);
  if (bang == std::string::npos) {
    entry.name = text;
    return;
  }
  entry.name = text.substr(0, bang);
  // A '!' at the end leaves no type letter and, as for no '!', no title.
  if (bang + 1 < text.size()) {
    // "README.TXT!TRead me" gives the name "README.TXT", the letter 'T' and the title "Read me".
    // With nothing behind the letter the title is present but empty.
    entry.typeLetter = text[bang + 1];
    entry.title = text.substr(bang + 2);
  }
}

}  // namespace

std::vector<EntryInfo> installer_entries(const PayloadChain& chain) {
  std::vector<EntryInfo> entries;
  // Goes backwards through file order: name A, data A, name B, data B makes B entry 0 and A entry
  // 1, each data record opening the entry that the name in front of it completes.
  for (auto record = chain.records.rbegin(); record != chain.records.rend(); ++record) {
    if (record->tag == layout::TAG_FILE_DATA) {
      // An entry still without a name is used again, so of two data records in a row the one
      // nearer the front keeps the place. The limit ends the whole loop; going on would let later
      // names overwrite the last entry.
      if (entries.empty() || entries.back().name) {
        if (entries.size() == MAX_ENTRIES) break;
        entries.emplace_back();
      }
      entries.back().dataPos = record->body_position();
      entries.back().dataSize = record->body_size();
    } else if (record->tag == layout::TAG_FILE_NAME) {
      // A name with no data behind it makes an entry whose data position and size stay 0.
      if (entries.empty()) entries.emplace_back();
      fill_name(entries.back(), record->body);
    }
  }
  return entries;
}

std::string format_time_stamp(std::uint32_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  // In UTC, whatever the host's zone; the largest stamp, 4294967295, gives "2106-02-07 06:28:15",
  // so the text fits easily.
  gmtime_r(&time, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

}  // namespace korvpack
