// An installer file on the host as korvpack reads it: through the payload
// walk and the trailer check that the installer itself uses, so that what
// `list`, `check` and `extract` show is what the installer sees.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "korvpack/host_file.h"
#include "platform/host/problem.h"
#include "payload/payload_walk.h"
#include "payload/trailer_check.h"

namespace korvpack {

// The open file, read by position (the walk) and front to back (the check).
class InstallerFile final : public korvi::payload::ByteSource,
                            public korvi::payload::SequentialSource {
 public:
  // The problem when the file cannot be opened or its length found, or is
  // no regular file (a folder, a FIFO, a device).
  static korvi::Result<InstallerFile> open(const std::filesystem::path& path);

  std::uint64_t length() const { return length_; }
  std::FILE* stream() const { return file_.get(); }

  bool read_at(std::uint32_t position, void* buffer, std::size_t size) override;
  bool seek(std::uint64_t position) override;
  std::size_t read(void* buffer, std::size_t size) override;

 private:
  InstallerFile(HostFile file, std::uint64_t length) : file_(std::move(file)), length_(length) {}

  HostFile file_;
  std::uint64_t length_ = 0;
};

// A record of the chain and what the installer holds of its body: of a
// title, default directory or file name at most its first MAX_SHORT_TEXT
// characters (with a file name's time stamp), nothing of file data, an
// introduction or a licence (their sizes say enough), so that memory stays
// flat whatever length a record claims.
struct ListedRecord {
  korvi::payload::Record record;
  std::string body;
};

// A manifest entry as the installer's reader builds it.
struct FileEntry {
  std::optional<std::string> name;  // none when no file-name record completed the entry
  char typeLetter = 0;
  std::optional<std::string> title;
  std::uint32_t timeStamp = 0;
  std::uint32_t dataPos = 0;
  std::uint32_t dataSize = 0;
};

// What is kept of the walk: as much as the installer keeps, whatever the
// number of records.
struct PayloadContents {
  std::size_t recordCount = 0;
  std::string title;       // the title the installer keeps, up to its terminator ("" when none)
  std::string defaultDir;  // the same of the default directory
  std::vector<FileEntry> entries;  // entry 0 is the last file of the payload
  korvi::payload::WalkEnd end;
  std::string damage;  // what was wrong with the record that ended the walk (RecordDamaged)
};

// Called with each record as the walk meets it: last record first.
using RecordSink = std::function<void(const ListedRecord&)>;

PayloadContents read_contents(InstallerFile& file, const RecordSink& onRecord = {});

korvi::payload::TrailerReport check_trailer(InstallerFile& file);

// A stored time stamp as "YYYY-MM-DD HH:MM:SS" (UTC).
std::string format_time_stamp(std::uint32_t seconds);

}  // namespace korvpack
