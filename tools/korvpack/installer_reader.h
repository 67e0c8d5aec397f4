// Reading an installer file on the host: its trailer check (the same rule as
// the installer's self-check), its record chain walked from the back, and its
// entries in the order the installer sees them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvpack {

// Outcome of check_installer; the exit status of `korvpack check` follows it.
enum class CheckVerdict {
  Match,          // marker, CRC and covered length all agree
  NoMarker,       // the last 50 bytes do not start with the marker (24 bytes compared)
  NothingCovered, // the trailer covers no bytes: the installer refuses it (its result 5)
  CrcDiffers,     // stored CRC differs from the CRC of the covered bytes
  LengthDiffers,  // stored covered length differs from file length - 50
  Unreadable,     // the file cannot be opened or read
};

struct CheckReport {
  CheckVerdict verdict = CheckVerdict::Unreadable;
  std::string reason;  // one line for the user
  std::uint64_t fileSize = 0;
  std::uint16_t storedCrc = 0;
  std::uint16_t computedCrc = 0;
  std::uint32_t storedLength = 0;
  std::uint32_t coveredLength = 0;  // file length - 50
};

CheckReport check_installer(const std::filesystem::path& path);

// One record of the chain. Bodies are kept for every kind but file data.
struct RecordInfo {
  std::uint32_t position = 0;  // of its tag
  std::uint32_t tag = 0;
  std::uint32_t length = 0;    // total length, tag and length field included
  std::string body;            // empty for TAG_FILE_DATA
  std::uint32_t body_position() const { return position + 4; }
  std::uint32_t body_size() const { return length - 8; }
};

struct PayloadChain {
  std::vector<RecordInfo> records;         // in file order
  std::optional<std::uint32_t> headPosition;  // of PAYLOAD_MAGIC, when the walk reached it
  std::string stop;                        // why the walk ended before the head; empty when it reached it
};

// Walks the chain from the last record's length field backwards, as the
// installer's reader does: it ends at the payload head, at an unknown tag, or
// at a length that cannot be a record. False (with `error`) only when the
// file cannot be read at all.
bool read_payload_chain(const std::filesystem::path& path, PayloadChain& chain, std::string& error);

// A manifest entry as the installer's reader builds it.
struct EntryInfo {
  std::optional<std::string> name;  // none when no file-name record completed the entry
  char typeLetter = 0;
  std::optional<std::string> title;
  std::uint32_t timeStamp = 0;
  std::uint32_t dataPos = 0;
  std::uint32_t dataSize = 0;
};

// At most this many entries, as in the installer; file records in front of a
// 41st file-data record are not entered.
inline constexpr std::size_t MAX_ENTRIES = 40;

// Entry 0 is the last file of the payload, as the installer pairs them.
std::vector<EntryInfo> installer_entries(const PayloadChain& chain);

// A stored time stamp as "YYYY-MM-DD HH:MM:SS" (UTC).
std::string format_time_stamp(std::uint32_t seconds);

}  // namespace korvpack
