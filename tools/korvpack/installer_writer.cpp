/*
 * Turns a checked manifest into one installer file, written front to back without seeking, so the
 * same code serves a regular file and a stream. Builder drives the order: stub, payload head, text
 * records, then a name and a data record for each file, taking compressed pieces from a
 * DeflatePipeline that calls back for source bytes on another thread. The bytes pass through
 * Output, which counts them, updates the CRC and holds the first problem. Once that problem is
 * set, later writes do nothing, so the steps need not test each result. Only a commit without a
 * problem puts a regular file in place; finish() then copies the outcome into the report.
 */
#include "korvpack/installer_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>

#include <sys/stat.h>

#include "core/compiler_quirks.h"
#include "core/crc16.h"
#include "korvpack/host_file.h"
#include "korvpack/records.h"
#include "korvpack/signal_cleanup.h"

namespace korvpack {

namespace layout = korvi::layout;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t COPY_CHUNK = 64 * 1024;
constexpr auto EXECUTABLE = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec;

// The output being written: beside its final name until commit(), which
// renames it into place, or straight into a FIFO or character device (see
// output_kind). Keeps the running CRC and the size limit.
class Output {
 public:
  // When opening fails, `temp_` stays empty and `problem_` is set. write() and commit() test
  // `problem_` before they touch the file, so the object can still be used and destroyed.
  Output(const fs::path& out, std::uint64_t limit)
      : out_(out), kind_(output_kind(out)), limit_(limit), table_(korvi::build_crc16_table()) {
    korvi::Result<TempFile> temp = open_output(out, kind_);
    if (!temp) {
      problem_ = temp.problem();
      return;
    }
    temp_ = std::move(*temp);
    // A stream has no temporary path, so there is nothing to register for it.
    if (!temp_.path.empty()) cleanup_.emplace(temp_.path);
  }
  // Removes the unfinished temporary file. This body runs before the members are destroyed, so
  // `cleanup_` still covers the path while it is being removed.
  ~Output() {
    if (committed_ || temp_.path.empty()) return;
    temp_.file.reset();
    std::error_code ignored;
    fs::remove(temp_.path, ignored);
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // The first problem; empty while all is well.
  const korvi::Problem& problem() const { return problem_; }
  // The cast loses nothing as long as `limit_` is no more than 4 GiB, since write() keeps
  // `written_` below the limit.
  std::uint32_t position() const { return static_cast<std::uint32_t>(written_); }
  // Keeps the first problem only; later ones are usually its consequences and would hide the
  // cause.
  void fail(korvi::Problem problem) {
    if (!problem_) problem_ = std::move(problem);
  }

  // `what` names the input being written, for the size-limit message.
  bool write(const unsigned char* bytes, std::size_t size, const std::string& what) {
    if (problem_) return false;
    // The trailer must still fit below the limit behind these bytes.
    if (written_ + size + layout::TRAILER_SIZE >= limit_) {
      fail(korvi::Problem::at(out_, "the installer file would reach " + std::to_string(limit_) +
                                        " bytes (the limit is below 2 GiB) while writing " + what));
      return false;
    }
    if (std::fwrite(bytes, 1, size, temp_.file.get()) != size) {
      fail(korvi::Problem::at(out_, "write failed", errno));
      return false;
    }
    // The CRC covers the stub and the payload as written here. commit() writes the trailer with
    // its own fwrite, which keeps the trailer out of the CRC it carries.
    crc_ = korvi::update_crc16(table_, crc_, bytes, size);
    written_ += size;
    return true;
  }
  bool write(const Bytes& bytes, const std::string& what) {
    return write(bytes.data(), bytes.size(), what);
  }

  // Closes with the trailer and moves the file into place.
  bool commit() {
    // Built while `written_` still counts only the bytes ahead of the trailer, so the position
    // passed here matches the bytes under the CRC.
    const Trailer trailer = make_trailer(crc_, position());
    if (problem_) return false;
    // Buffered bytes may reach the disk only at fclose, so its result counts as much as fwrite's.
    // release() gives up ownership first, so the handle is not closed a second time by the
    // destructor.
    if (std::fwrite(trailer.data(), 1, trailer.size(), temp_.file.get()) != trailer.size() ||
        std::fclose(temp_.file.release()) != 0) {
      fail(korvi::Problem::at(out_, "write failed", errno));
      return false;
    }
    written_ += trailer.size();
    if (kind_ == OutputKind::Stream) {
      committed_ = true;  // the stream took every byte; nothing to put in place
      return true;
    }
    std::error_code error;
    // The mode is set before the rename, so the file never appears under its final name without
    // its execute bits.
    fs::permissions(temp_.path, EXECUTABLE, error);
    if (!error) fs::rename(temp_.path, out_, error);
    if (error) {
      fail(korvi::Problem::at(out_, "cannot be put in place (" + error.message() + ")"));
      return false;
    }
    committed_ = true;
    return true;
  }

  std::uint64_t size() const { return written_; }

 private:
  // An empty path in the returned TempFile marks a stream; the constructor and destructor test for
  // that to know there is no file to register or remove.
  static korvi::Result<TempFile> open_output(const fs::path& out, OutputKind kind) {
    switch (kind) {
      case OutputKind::File: return create_temp_beside(out);
      case OutputKind::Stream: {
        korvi::Result<HostFile> stream = open_stream_output(out);
        if (!stream) return stream.problem();
        return TempFile{fs::path(), std::move(*stream)};
      }
      case OutputKind::Refused: break;
    }
    return refused_output(out);
  }

  fs::path out_;
  OutputKind kind_;
  TempFile temp_;
  korvi::Problem problem_;
  std::uint64_t limit_;
  std::optional<SignalCleanup> cleanup_;
  // 64 bits wide, so that the sum in the limit check cannot wrap. Includes the trailer only after
  // commit() has written it.
  std::uint64_t written_ = 0;
  korvi::Crc16Table table_;
  std::uint16_t crc_ = 0;
  bool committed_ = false;
};

// Feeds a host file to `consume` in pieces.
korvi::Problem stream_source(
    const fs::path& path,
    const std::function<bool(const unsigned char*, std::size_t, bool)>& consume) {
  korvi::Result<HostFile> in = open_regular_file(path);
  if (!in) return in.problem();
  // A file that shrinks or grows while it is read (written to, cut short by
  // another program) would be packed as neither its old nor its new bytes.
  struct ::stat status {};
  // Asks the open handle, not the path, so the size belongs to the file being read even if another
  // one is renamed over the path.
  if (::fstat(::fileno(in->get()), &status) != 0) return cannot_read(path);
  const auto sizeAtStart = static_cast<std::uint64_t>(status.st_size);
  std::uint64_t read = 0;
  std::unique_ptr<unsigned char[]> chunk(new unsigned char[COPY_CHUNK]);
  for (;;) {
    const std::size_t got = std::fread(chunk.get(), 1, COPY_CHUNK, in->get());
    if (std::ferror(in->get())) return korvi::Problem::at(path, "read failed", errno);
    read += got;
    // A file of exactly 65536 bytes fills the first read, which is not yet the last; the next read
    // gets 0 bytes and ends it. An empty file gives one call with size 0. `consume` must therefore
    // accept an empty last piece.
    const bool last = got < COPY_CHUNK && std::feof(in->get());
    if (last) {
      const bool known = ::fstat(::fileno(in->get()), &status) == 0;
      const auto sizeAtEnd = known ? static_cast<std::uint64_t>(status.st_size) : read;
      // Both comparisons are needed: a file of 100 bytes that is read as 100 and then grows to 120
      // is caught only by the size at the end. Earlier pieces have already been consumed by then,
      // so the caller has to discard its output on a problem.
      if (read != sizeAtStart || sizeAtEnd != sizeAtStart) {
        return korvi::Problem::at(path, "its size changed while it was read (" +
                                            std::to_string(sizeAtStart) + " bytes at the start, " +
                                            std::to_string(read) + " read, " +
                                            std::to_string(sizeAtEnd) + " at the end)");
      }
    }
    if (!consume(chunk.get(), got, last)) return korvi::Problem::at(path, "read stopped");
    if (last) return {};
  }
}

// Fills `status` of a regular file; the problem for any other.
korvi::Problem stat_regular_file(const fs::path& path, struct ::stat& status) {
  if (::stat(path.c_str(), &status) != 0) return cannot_read(path);
  if (!S_ISREG(status.st_mode)) return not_a_regular_file(path);
  return {};
}

korvi::Problem readable_file_problem(const fs::path& path) {
  struct ::stat status {};
  return stat_regular_file(path, status);
}

// `modified`: the source's modification time, from the stat that found it a
// regular file.
korvi::Result<std::uint32_t> source_time_stamp(const PackFile& file, std::time_t modified,
                                               std::optional<std::uint32_t> latest) {
  // A stamp given in the manifest wins and is not capped by `latest`. Contents held in memory have
  // no modification time and get 0.
  if (file.timeStamp) return *file.timeStamp;
  if (file.contents) return 0u;
  // Tested before the cap, so a time beyond 32 bits is refused even when `latest` would have
  // lowered it.
  if (modified < 0 || modified > std::numeric_limits<std::uint32_t>::max()) {
    return korvi::Problem::at(file.source,
                              "its modification time does not fit a 32-bit time stamp; give one");
  }
  const auto stamp = static_cast<std::uint32_t>(modified);
  // With `latest` 1000, a file modified at 1500 gets 1000 and one modified at 900 keeps 900.
  return latest && stamp > *latest ? *latest : stamp;
}

// Runs one build. Holds references to the manifest, options and report, which must outlive it, and
// owns the Output, so destroying the Builder removes a file that was not committed.
class Builder {
 public:
  Builder(const PackManifest& manifest, const BuildOptions& options, const fs::path& out,
          BuildReport& report)
      : manifest_(manifest), options_(options), output_(out, options.sizeLimit), report_(report) {}

  bool run() {
    if (output_.problem()) return finish();
    // The files are read and compressed from here on, while the stub and
    // the records ahead of them are written.
    DeflatePipeline pipeline(DeflateSettings{options_.level, options_.best, options_.threads},
                             manifest_.files.size(),
                             [this](std::size_t index, const SourceBytes& consume) {
                               return read_source(index, consume);
                             });
    write_stub();
    report_.payloadHead = output_.position();
    output_.write(payload_head(), "the payload head");
    write_record(make_text_record(layout::TAG_TITLE, manifest_.title), "the title");
    write_record(make_record(layout::TAG_INTRO, text_body(manifest_.intro)), "the introduction");
    write_record(make_record(layout::TAG_LICENCE, text_body(manifest_.licence)), "the licence");
    write_record(make_text_record(layout::TAG_DEFAULT_DIR, manifest_.defaultDir),
                 "the default directory");
    for (const PackFile& file : manifest_.files) {
      if (output_.problem()) break;
      write_file(file, pipeline);
    }
    // A failed commit records its problem in `output_`, where finish() finds it, so the result is
    // not needed here.
    if (!output_.problem()) output_.commit();
    return finish();
  }

 private:
  // On failure the size and records are emptied, so that a report never lists records of a file
  // that was not kept.
  bool finish() {
    report_.problem = output_.problem();
    if (!report_.problem) {
      report_.size = output_.size();
      return true;
    }
    report_.line = errorLine_;
    report_.size = 0;
    report_.records.clear();
    return false;
  }

  void write_stub() {
    if (options_.stubBytes) {
      const std::string& stub = *options_.stubBytes;
      output_.write(reinterpret_cast<const unsigned char*>(stub.data()), stub.size(), "the stub");
      return;
    }
    korvi::Problem problem = readable_file_problem(options_.stubPath);
    if (!problem) {
      problem = stream_source(
          options_.stubPath, [this](const unsigned char* bytes, std::size_t size, bool) {
            return output_.write(bytes, size,
                                 "the stub " + korvi::in_quotes(options_.stubPath.string()));
          });
    }
    // A write that failed has said so first.
    if (problem) output_.fail("stub " + problem.text());
  }

  void write_record(const Bytes& record, const std::string& what) {
    // Taken before the write, which moves the position past the record.
    const std::uint32_t position = output_.position();
    if (output_.write(record, what)) {
      report_.records.push_back(
          {layout::read_u32(record.data()), position, static_cast<std::uint32_t>(record.size())});
    }
  }

  // On the pipeline's reading thread: touches nothing but the manifest.
  korvi::Problem read_source(std::size_t index, const SourceBytes& consume) const {
    const PackFile& file = manifest_.files[index];
    if (!file.contents) return stream_source(file.source, consume);
    if (consume(reinterpret_cast<const unsigned char*>(file.contents->data()),
                file.contents->size(), true))
      return {};
    return "the contents of " + file.name + ": read stopped";
  }

  // The first error, when it is the file's own, stands at its source line.
  void fail_at_source(const PackFile& file, korvi::Problem problem) {
    // The line must be set before fail(), which makes the test true. When the sink stopped because
    // the output failed, for example at the size limit, a problem is already there and the line
    // stays 0.
    if (!output_.problem()) errorLine_ = file.sourceLine;
    output_.fail(std::move(problem));
  }

  void write_file(const PackFile& file, DeflatePipeline& pipeline) {
    struct ::stat status {};
    // A host file is checked even when its stamp is given, so a missing source is reported before
    // its name record is written. For contents in memory `status` stays zeroed and its time is not
    // used.
    if (!file.contents) {
      if (korvi::Problem problem = stat_regular_file(file.source, status))
        return fail_at_source(file, std::move(problem));
    }
    const korvi::Result<std::uint32_t> stamp =
        source_time_stamp(file, status.st_mtime, options_.latestTimeStamp);
    if (!stamp) return fail_at_source(file, stamp.problem());
    write_record(make_file_name_record(*stamp, file.name, file.typeLetter, file.title),
                 "the name of " + file.name);
    write_file_data(file, pipeline);
  }

  // tag | the raw DEFLATE stream, written as it is compressed | length.
  void write_file_data(const PackFile& file, DeflatePipeline& pipeline) {
    const std::string what = "the data of " + file.name;
    const std::uint32_t position = output_.position();
    unsigned char field[4];
    layout::write_u32(field, layout::TAG_FILE_DATA);
    if (!output_.write(field, sizeof field, what)) return;

    if (!pipeline.ready())
      return output_.fail("compression level " + std::to_string(options_.level) + " is not usable");
    std::uint64_t packed = 0;
    // `input` counts source bytes and `size` compressed ones. A piece may bring input but no
    // output yet; it still moves the progress on and must not count as a failure.
    const PieceSink sink = [&](const unsigned char* bytes, std::size_t size, std::size_t input) {
      report_.bytesRead += input;
      if (options_.onRead) options_.onRead(report_.bytesRead, file.name);
      packed += size;
      return size == 0 || output_.write(bytes, size, what);
    };
    // take_stream() is given no index, so streams have to be taken in manifest order, one for each
    // file.
    if (korvi::Problem problem = pipeline.take_stream(sink, what))
      return fail_at_source(file, std::move(problem));

    // The length stands behind the data because it is known only once the stream has ended, and a
    // FIFO cannot be rewound to fill it in. For 100 packed bytes it is 100 plus RECORD_OVERHEAD.
    const auto length = static_cast<std::uint32_t>(packed + layout::RECORD_OVERHEAD);
    layout::write_u32(field, length);
    if (output_.write(field, sizeof field, what))
      report_.records.push_back({layout::TAG_FILE_DATA, position, length});
  }

  const PackManifest& manifest_;
  const BuildOptions& options_;
  Output output_;
  BuildReport& report_;
  int errorLine_ = 0;
};

}  // namespace

korvi::Problem output_clash(const PackManifest& manifest, const BuildOptions& options,
                            const fs::path& out) {
  const auto clash = [&](const fs::path& input, const std::string& what) -> korvi::Problem {
    if (input.empty() || !same_file(out, input)) return {};
    return "-o " + korvi::in_quotes(out.string()) + " is the same file as " + what + " " +
           korvi::in_quotes(input.string()) + ", which it would overwrite";
  };
  korvi::Problem problem = clash(manifest.introSource, "the introduction");
  if (!problem) problem = clash(manifest.licenceSource, "the licence");
  // With `stubBytes` the path is not read, so it cannot clash.
  if (!problem && !options.stubBytes) problem = clash(options.stubPath, "the stub");
  for (const PackFile& file : manifest.files) {
    if (!problem && !file.contents) problem = clash(file.source, "the source of " + file.name);
  }
  return problem;
}

BuildReport build_installer(const PackManifest& manifest, const BuildOptions& options,
                            const fs::path& out) {
  BuildReport report;
  // Both checks come before Builder, whose constructor already opens the output.
  report.problem = manifest_problem(manifest, &report.line);
  if (!report.problem) report.problem = output_clash(manifest, options, out);
  if (report.problem) return report;
  // The temporary Builder is destroyed at the end of this statement, so a failed build's file is
  // gone before the report is returned. The outcome is in `report`, so run()'s result is not used.
  Builder(manifest, options, out, report).run();
  return report;
}

fs::path default_stub_path() {
  std::error_code error;
  // On Linux this link names the running program. If it cannot be read, the stub is looked for in
  // the current directory.
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return (error ? fs::path(".") : self.parent_path()) / "korvinst";
}

bool write_host_file(const fs::path& path, std::string_view bytes) {
  HostFile file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  // fclose stands first so that the file is closed even after a short write.
  if (std::fclose(file.release()) != 0 || !written) return false;
  std::error_code error;
  fs::permissions(path, EXECUTABLE, error);
  return !error;
}

bool write_host_file(const fs::path& path, const Bytes& bytes) {
  return write_host_file(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace korvpack
