#include "korvpack/extractor.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <sys/stat.h>

#include "extract/deflate/decoder.h"
#include "korvpack/entry_decoder.h"
#include "korvpack/file_replacement.h"
#include "korvpack/installer_file.h"
#include "korvpack/pack_manifest.h"
#include "platform/host/host_text.h"

namespace korvpack {

namespace fs = std::filesystem;
namespace deflate = korvi::deflate;

namespace {

class EntryExtractor {
 public:
  EntryExtractor(std::FILE* installer, const fs::path& dir, std::ostream& out,
                 const ExtractOptions& options, std::uint64_t packedTotal)
      : installer_(identity_of(installer)),
        dir_(dir),
        out_(out),
        onRead_(options.onRead),
        quiet_(options.quiet),
        packedTotal_(packedTotal),
        decoder_(installer, progress_hook()) {}

  // True when the file was written completely.
  bool extract(const FileEntry& entry, std::size_t index) {
    if (!entry.name) {
      out_ << "entry " << index << ": no file-name record; skipped\n";
      return false;
    }
    const std::string& name = *entry.name;
    const std::string shown = korvi::platform::screen_text(name);
    if (const korvi::Problem problem = installed_name_problem(name)) {
      out_ << shown << ": refused: " << korvi::platform::screen_text(problem.text()) << "\n";
      return false;
    }
    const fs::path path = extracted_path(dir_, name);
    if (lands_on_installer(path)) {
      out_ << shown << ": refused: it would replace the installer file being read\n";
      ++ownInputs_;
      return false;
    }
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    // A file already at the name stays as it was unless the entry's file is whole.
    FileReplacement output(path);
    if (!output.stream()) return refused(output.problem());
    name_ = &shown;
    std::FILE* const stream = output.stream();
    const deflate::DecodeResult decoded =
        decoder_.decode(entry, [stream](const unsigned char* bytes, std::size_t size) {
          return std::fwrite(bytes, 1, size, stream) == size;
        });
    // An empty name: the file's line follows, the progress line goes.
    if (onRead_) onRead_(decoder_.packed_read(), packedTotal_, std::string());
    const bool closed = output.close();
    if (decoded != deflate::DecodeResult::Ok || !closed) {
      // A close that fails loses written bytes: a failed write.
      const deflate::DecodeResult result =
          decoded != deflate::DecodeResult::Ok ? decoded : deflate::DecodeResult::WriteFailed;
      out_ << shown << ": decoding failed with result " << static_cast<std::int32_t>(result)
           << "; the partial file was removed\n";
      return false;
    }
    // The bytes are whole: a time stamp that cannot be set does not keep them out.
    const bool stamped = output.set_time(entry.timeStamp);
    if (!output.commit()) return refused(output.problem());
    if (!stamped) {
      out_ << shown << ": " << decoder_.written() << " bytes, but its time stamp cannot be set\n";
      return false;
    }
    if (!quiet_) out_ << shown << ": " << decoder_.written() << " bytes\n";
    return true;
  }

  int own_inputs() const { return ownInputs_; }

 private:
  struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
  };

  static std::optional<Identity> identity_of(std::FILE* file) {
    struct ::stat status {};
    if (::fstat(::fileno(file), &status) != 0) return std::nullopt;
    return Identity{status.st_dev, status.st_ino};
  }

  // The file at the name itself, not one a link there names: a link is replaced, not followed.
  bool lands_on_installer(const fs::path& path) const {
    struct ::stat status {};
    return installer_ && ::lstat(path.c_str(), &status) == 0 &&
           status.st_dev == installer_->device && status.st_ino == installer_->inode;
  }

  // The file's line: "\"PATH\": REASON", the path as the screen shows it.
  bool refused(const korvi::Problem& problem) {
    out_ << korvi::platform::screen_host_text(problem.text()) << "\n";
    return false;
  }

  // The progress line hears of the packed bytes read, with the name decoded.
  EntryDecoder::PackedRead progress_hook() {
    if (!onRead_) return {};
    return [this](std::uint64_t read) { onRead_(read, packedTotal_, *name_); };
  }

  std::optional<Identity> installer_;
  fs::path dir_;
  std::ostream& out_;
  const ExtractProgress& onRead_;
  bool quiet_;
  std::uint64_t packedTotal_;
  const std::string* name_ = nullptr;  // of the entry being decoded
  int ownInputs_ = 0;
  EntryDecoder decoder_;
};

}  // namespace

fs::path extracted_path(const fs::path& dir, std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return dir / korvi::platform::host_text(name);
}

korvi::Result<ExtractSummary> extract_installer(const fs::path& installer, const fs::path& dir,
                                                std::ostream& out, const ExtractOptions& options) {
  korvi::Result<InstallerFile> file = InstallerFile::open(installer);
  if (!file) return file.problem();
  const PayloadContents contents = read_contents(*file);
  if (contents.recordCount == 0 && contents.end.stop != korvi::payload::WalkStop::Head)
    return korvi::Problem::at(installer, "is not an installer file (it holds no payload record)");
  std::error_code made;
  fs::create_directories(dir, made);
  if (made || !fs::is_directory(dir)) return korvi::Problem::at(dir, "cannot be made a folder");
  ExtractSummary summary;
  const std::vector<FileEntry>& entries = contents.entries;
  std::uint64_t packedTotal = 0;
  for (const FileEntry& entry : entries) packedTotal += entry.dataSize;
  EntryExtractor extractor(file->stream(), dir, out, options, packedTotal);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    (extractor.extract(entries[i], i) ? summary.written : summary.failed) += 1;
  }
  summary.ownInputs = extractor.own_inputs();
  return summary;
}

}  // namespace korvpack
