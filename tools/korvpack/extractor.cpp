#include "korvpack/extractor.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "core/compiler_quirks.h"
#include "extract/deflate/decoder.h"
#include "korvpack/host_file.h"
#include "korvpack/installer_file.h"
#include "korvpack/pack_manifest.h"

namespace korvpack {

namespace fs = std::filesystem;
namespace deflate = korvi::deflate;

namespace {

// The entry being decoded: its compressed bytes in the installer, its output.
struct Transfer {
  std::FILE* installer = nullptr;
  std::uint32_t packedLeft = 0;
  std::FILE* output = nullptr;
  std::uint64_t written = 0;
  std::uint64_t packedRead = 0;  // of every entry so far
  std::uint64_t packedTotal = 0;
  const std::string* name = nullptr;
  const ExtractProgress* onRead = nullptr;
};

// Never reads past the entry's own stream into the next record.
std::int32_t read_packed(void* context, unsigned char* buffer, std::int32_t count) {
  auto& transfer = *static_cast<Transfer*>(context);
  const auto wanted =
      std::min<std::uint32_t>(static_cast<std::uint32_t>(std::max(count, 0)), transfer.packedLeft);
  const std::size_t got = std::fread(buffer, 1, wanted, transfer.installer);
  transfer.packedLeft -= static_cast<std::uint32_t>(got);
  transfer.packedRead += got;
  if (transfer.onRead != nullptr && *transfer.onRead) {
    (*transfer.onRead)(transfer.packedRead, transfer.packedTotal, *transfer.name);
  }
  return static_cast<std::int32_t>(got);
}

std::int32_t write_output(void* context, const unsigned char* bytes, std::int32_t count) {
  auto& transfer = *static_cast<Transfer*>(context);
  const std::size_t put = std::fwrite(bytes, 1, static_cast<std::size_t>(count), transfer.output);
  transfer.written += put;
  return put == static_cast<std::size_t>(count)
             ? 0
             : static_cast<std::int32_t>(deflate::DecodeResult::WriteFailed);
}

class EntryExtractor {
 public:
  EntryExtractor(std::FILE* installer, const fs::path& dir, std::ostream& out,
                 const ExtractOptions& options, std::uint64_t packedTotal)
      : dir_(dir),
        out_(out),
        onRead_(options.onRead),
        quiet_(options.quiet),
        input_(deflate::INPUT_BUFFER_SIZE),
        decoder_({read_packed, write_output, &transfer_}, input_.data()) {
    transfer_.installer = installer;
    transfer_.onRead = &onRead_;
    transfer_.packedTotal = packedTotal;
  }

  // True when the file was written completely.
  bool extract(const FileEntry& entry, std::size_t index) {
    if (!entry.name) {
      out_ << "entry " << index << ": no file-name record; skipped\n";
      return false;
    }
    const std::string& name = *entry.name;
    if (const std::string problem = installed_name_problem(name); !problem.empty()) {
      out_ << name << ": refused: " << problem << "\n";
      return false;
    }
    const fs::path path = extracted_path(dir_, name);
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    HostFile output = create_replacing_link(path);
    if (!output) {
      out_ << name << ": cannot be created (" << std::strerror(errno) << ")\n";
      return false;
    }
    transfer_.name = &name;
    const deflate::DecodeResult decoded = decode(entry, output.get());
    // An empty name: the file's line follows, the progress line goes.
    if (onRead_) onRead_(transfer_.packedRead, transfer_.packedTotal, std::string());
    const bool closed = std::fclose(output.release()) == 0;
    if (decoded != deflate::DecodeResult::Ok || !closed) {
      // A close that fails loses written bytes: a failed write.
      const deflate::DecodeResult result =
          decoded != deflate::DecodeResult::Ok ? decoded : deflate::DecodeResult::WriteFailed;
      out_ << name << ": decoding failed with result " << static_cast<std::int32_t>(result)
           << "; the partial file was removed\n";
      fs::remove(path, error);
      return false;
    }
    const std::time_t stamp = entry.timeStamp;
    const ::timespec times[2] = {{stamp, 0}, {stamp, 0}};
    // Not through a link either, should one have taken the name since.
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
      out_ << name << ": " << transfer_.written << " bytes, but its time stamp cannot be set\n";
      return false;
    }
    if (!quiet_) out_ << name << ": " << transfer_.written << " bytes\n";
    return true;
  }

 private:
  deflate::DecodeResult decode(const FileEntry& entry, std::FILE* output) {
    transfer_.output = output;
    transfer_.written = 0;
    transfer_.packedLeft = entry.dataSize;
    if (std::fseek(transfer_.installer, static_cast<long>(entry.dataPos), SEEK_SET) != 0) {
      return deflate::DecodeResult::InvalidData;
    }
    if (!decoder_.begin_decoding()) return deflate::DecodeResult::NoMemory;
    const deflate::DecodeResult result =
        decoder_.decode_stream(static_cast<std::int32_t>(entry.dataSize));
    decoder_.end_decoding();
    return result;
  }

  fs::path dir_;
  std::ostream& out_;
  const ExtractProgress& onRead_;
  bool quiet_;
  Transfer transfer_;
  std::vector<unsigned char> input_;
  deflate::Decoder decoder_;
};

}  // namespace

fs::path extracted_path(const fs::path& dir, std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return dir / name;
}

ExtractSummary extract_installer(const fs::path& installer, const fs::path& dir, std::ostream& out,
                                 const ExtractOptions& options) {
  ExtractSummary summary;
  std::string error;
  std::optional<InstallerFile> file = InstallerFile::open(installer, error);
  if (!file) {
    summary.error = error;
    return summary;
  }
  const PayloadContents contents = read_contents(*file);
  if (contents.records.empty() && contents.end.stop != korvi::payload::WalkStop::Head) {
    KORVI_GCC_FALSE_POSITIVE_BEGIN("-Wrestrict")  // GCC bug 105329
    summary.error =
        "\"" + installer.string() + "\": is not an installer file (it holds no payload record)";
    KORVI_GCC_FALSE_POSITIVE_END
    return summary;
  }
  std::error_code made;
  fs::create_directories(dir, made);
  if (made || !fs::is_directory(dir)) {
    KORVI_GCC_FALSE_POSITIVE_BEGIN("-Wrestrict")  // GCC bug 105329
    summary.error = "\"" + dir.string() + "\": cannot be made a folder";
    KORVI_GCC_FALSE_POSITIVE_END
    return summary;
  }
  summary.readable = true;
  const std::vector<FileEntry>& entries = contents.entries;
  std::uint64_t packedTotal = 0;
  for (const FileEntry& entry : entries) packedTotal += entry.dataSize;
  EntryExtractor extractor(file->stream(), dir, out, options, packedTotal);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    (extractor.extract(entries[i], i) ? summary.written : summary.failed) += 1;
  }
  return summary;
}

}  // namespace korvpack
