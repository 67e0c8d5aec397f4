#include "korvpack/commands.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <optional>

#include <langinfo.h>
#include <unistd.h>

#include "core/compiler_quirks.h"
#include "core/layout.h"
#include "korvpack/extractor.h"
#include "korvpack/host_file.h"
#include "korvpack/installer_file.h"
#include "korvpack/installer_writer.h"
#include "korvpack/manifest_file.h"
#include "korvpack/manifest_init.h"
#include "korvpack/package_removal.h"
#include "korvpack/progress_line.h"
#include "korvpack/signal_cleanup.h"
#include "korvpack/stub_program.h"
#include "korvpack/text_encoding.h"
#include "payload/file_entries.h"

namespace korvpack {

namespace layout = korvi::layout;
namespace payload = korvi::payload;

namespace {

constexpr const char* USAGE =
    "usage: korvpack build MANIFEST -o OUT [--stub KORVINST] [--level N | --best] [-j N] "
    "[--quiet]\n"
    "       korvpack init DIR [-o MANIFEST] [--force]\n"
    "       korvpack list [--raw] INSTALLER\n"
    "       korvpack check INSTALLER\n"
    "       korvpack remove INSTALLER --root KORVI_ROOT [--target PATH] [--dry-run]\n"
    "       korvpack extract INSTALLER DIR [--quiet]\n"
    "       korvpack --help | --version\n";

constexpr const char* HELP =
    "korvpack makes and inspects installer files.\n"
    "\n"
    "  build MANIFEST -o OUT   pack the product MANIFEST describes behind the\n"
    "                          installer program into OUT\n"
    "      --stub KORVINST     the installer program (default: korvinst beside korvpack);\n"
    "                          a file that is not one is refused\n"
    "      --unchecked-stub FILE  any bytes in front instead, unchecked (seed files\n"
    "                          for the fuzzers; no working installer)\n"
    "      --level N           zlib compression level 0-9 (default 9)\n"
    "      --best              smaller still: libdeflate's level 12, several times slower\n"
    "      --quiet             no progress line and no summary\n"
    "      -j N                compress on N threads (default: one per processor);\n"
    "                          -j 1 is zlib's single stream, every other N gives the\n"
    "                          same bytes\n"
    "  init DIR                write a manifest for the files in DIR (default\n"
    "                          DIR.manifest beside DIR): title and directory from\n"
    "                          its name, type letters from the extensions\n"
    "      -o MANIFEST         write it there instead\n"
    "      --force             replace an existing manifest\n"
    "  list INSTALLER          the records with positions and sizes, then the\n"
    "                          entries as the installer sees them; texts in the\n"
    "                          terminal's encoding\n"
    "      --raw               texts as the bytes stored (code page 850)\n"
    "  check INSTALLER         verify the self-check trailer: exit 0 when it\n"
    "                          matches, 1 when not, 2 when unreadable\n"
    "  extract INSTALLER DIR   decode every file into DIR with its time stamp;\n"
    "                          exit 1 when a file fails\n"
    "      --quiet             no progress line, no line for a file decoded and\n"
    "                          no summary: only the files that failed\n"
    "  remove INSTALLER        take back what INSTALLER installed on the machine\n"
    "                          KORVI_ROOT: each file still as installed, the\n"
    "                          target when left empty, the desktop objects;\n"
    "                          exit 0 when everything went, 1 when something\n"
    "                          was kept (named), 2 on an error\n"
    "      --target PATH       the directory it was installed into (default: the\n"
    "                          boot drive and the package's default directory)\n"
    "      --dry-run           say what would go, change nothing\n"
    "  --version               korvpack's version and build, and which build of the\n"
    "                          installer program it puts in front by default\n";

ExitStatus usage_error(std::ostream& err, const std::string& message) {
  err << "korvpack: " << message << "\n" << USAGE;
  return ExitStatus::Unusable;
}

// "\"PATH\": REASON" when `path` is no installer program to put in front.
std::optional<std::string> stub_problem(const std::filesystem::path& path) {
  const StubIdentity identity = identify_stub(path);
  if (!identity.readable) return identity.error;
  KORVI_GCC_FALSE_POSITIVE_BEGIN("-Wrestrict")  // GCC bug 105329: "x" + std::string at -O3
  if (!identity.note) return "\"" + path.string() + "\": is not a korvinst installer program";
  KORVI_GCC_FALSE_POSITIVE_END
  return std::nullopt;
}

ExitStatus version(std::ostream& out) {
  out << "korvpack " << KORVI_BUILD_TEXT << " build\n";
  const std::filesystem::path stub = default_stub_path();
  const StubIdentity identity = identify_stub(stub);
  out << "installer program " << stub.string() << ": ";
  if (identity.note) {
    out << "korvinst " << *identity.note << " build\n";
  } else {
    out << (identity.readable ? "not an installer program" : "missing") << "\n";
  }
  return ExitStatus::Ok;
}

std::optional<int> parse_level(const std::string& text) {
  if (text.size() != 1 || text[0] < '0' || text[0] > '9') return std::nullopt;
  return text[0] - '0';
}

std::optional<unsigned> parse_threads(std::string_view text) {
  unsigned threads = 0;
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), threads);
  if (problem != std::errc() || end != text.data() + text.size() || threads < 1 ||
      threads > MAX_THREADS) {
    return std::nullopt;
  }
  return threads;
}

std::optional<std::uint32_t> parse_epoch(std::string_view text) {
  std::uint32_t seconds = 0;
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (problem != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return seconds;
}

// The bytes of every file the manifest packs, for the progress line.
std::uint64_t total_input(const PackManifest& manifest) {
  std::uint64_t total = 0;
  for (const PackFile& file : manifest.files) {
    std::error_code error;
    const std::uintmax_t size =
        file.contents ? file.contents->size() : std::filesystem::file_size(file.source, error);
    if (!error) total += size;
  }
  return total;
}

ExitStatus build(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::optional<std::string> manifestPath, outPath;
  BuildOptions options;
  options.stubPath = default_stub_path();
  options.threads = std::min(available_processors(), MAX_THREADS);
  bool checkStub = true;
  bool quiet = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--quiet") {
      quiet = true;
    } else if (arg == "--best") {
      options.best = true;
    } else if (arg == "-o" || arg == "--stub" || arg == "--unchecked-stub" || arg == "--level" ||
               arg == "-j") {
      if (!hasValue) return usage_error(err, arg + " needs a value");
      const std::string& value = args[++i];
      if (arg == "-o") {
        outPath = value;
      } else if (arg == "--stub" || arg == "--unchecked-stub") {
        options.stubPath = value;
        checkStub = arg == "--stub";
      } else if (arg == "-j") {
        const std::optional<unsigned> threads = parse_threads(value);
        if (!threads)
          return usage_error(
              err, "-j takes 1 to " + std::to_string(MAX_THREADS) + ", not \"" + value + "\"");
        options.threads = *threads;
      } else if (const std::optional<int> level = parse_level(value)) {
        options.level = *level;
      } else {
        return usage_error(err, "--level takes 0 to 9, not \"" + value + "\"");
      }
    } else if (!arg.empty() && arg[0] == '-') {
      return usage_error(err, "unknown option \"" + arg + "\"");
    } else if (manifestPath) {
      return usage_error(err, "more than one manifest given");
    } else {
      manifestPath = arg;
    }
  }
  if (!manifestPath) return usage_error(err, "build needs a MANIFEST");
  if (!outPath) return usage_error(err, "build needs -o OUT");

  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
    options.latestTimeStamp = parse_epoch(epoch);
    if (!options.latestTimeStamp) {
      err << "korvpack: SOURCE_DATE_EPOCH is not a time in seconds from 1970 that fits 32 bits: \""
          << epoch << "\"\n";
      return ExitStatus::Unusable;
    }
  }
  PackManifest manifest;
  std::vector<std::string> warnings;
  if (const std::string error = read_manifest_file(*manifestPath, manifest, &warnings);
      !error.empty()) {
    err << "korvpack: " << error << "\n";
    return ExitStatus::Unusable;
  }
  for (const std::string& warning : warnings) err << "korvpack: warning: " << warning << "\n";
  if (same_file(*outPath, *manifestPath)) {
    err << "korvpack: -o \"" << *outPath << "\" is the same file as the manifest \""
        << *manifestPath << "\", which it would overwrite\n";
    return ExitStatus::Unusable;
  }
  if (const std::optional<std::string> problem =
          checkStub ? stub_problem(options.stubPath) : std::nullopt) {
    err << "korvpack: stub " << *problem << "\n";
    return ExitStatus::Unusable;
  }
  const auto started = std::chrono::steady_clock::now();
  std::optional<ProgressLine> progress;
  if (!quiet && ::isatty(STDERR_FILENO) == 1) {
    progress.emplace(err, total_input(manifest));
    options.onRead = [&progress](std::uint64_t read, const std::string& name) {
      progress->update(read, name);
    };
  }
  const BuildReport report = build_installer(manifest, options, *outPath);
  if (progress) progress->clear();
  if (!report.ok()) {
    err << "korvpack: " << *manifestPath;
    if (report.line != 0) err << ":" << report.line;
    err << ": " << report.error << "\n";
    return ExitStatus::Unusable;
  }
  if (quiet) return ExitStatus::Ok;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::uint64_t packed = 0;  // the files' compressed streams
  for (const WrittenRecord& record : report.records) {
    if (record.tag == layout::TAG_FILE_DATA) packed += record.length - layout::RECORD_OVERHEAD;
  }
  char figures[96];
  std::snprintf(figures, sizeof figures, "%.1f %%) in %.2f s",
                report.bytesRead > 0
                    ? 100.0 * static_cast<double>(packed) / static_cast<double>(report.bytesRead)
                    : 0.0,
                seconds);
  out << "wrote " << *outPath << ": " << report.size << " bytes, " << manifest.files.size()
      << " files; " << report.bytesRead << " bytes read, packed to " << packed << " (" << figures
      << "\n";
  return ExitStatus::Ok;
}

// Writes `text` to a new file at `path`; with `replace`, over an existing
// one (through a file beside it, renamed into place).
bool write_new_text(const std::filesystem::path& path, const std::string& text, bool replace,
                    std::string& error) {
  TempFile output = replace ? create_temp_beside(path) : TempFile{path, create_new_file(path)};
  if (!output.file) {
    KORVI_GCC_FALSE_POSITIVE_BEGIN("-Wrestrict")  // GCC bug 105329: "x" + std::string at -O3
    error = "\"" + path.string() + "\": " +
            (errno == EEXIST && !replace
                 ? "exists; --force replaces it"
                 : "cannot be created (" + std::string(std::strerror(errno)) + ")");
    KORVI_GCC_FALSE_POSITIVE_END
    return false;
  }
  std::optional<SignalCleanup> cleanup;
  if (replace) cleanup.emplace(output.path);
  const bool written = std::fwrite(text.data(), 1, text.size(), output.file.get()) == text.size();
  const bool closed = std::fclose(output.file.release()) == 0;
  std::error_code renamed;
  if (written && closed && replace) std::filesystem::rename(output.path, path, renamed);
  if (!written || !closed || renamed) {
    std::filesystem::remove(output.path, renamed);
    KORVI_GCC_FALSE_POSITIVE_BEGIN("-Wrestrict")  // GCC bug 105329: "x" + std::string at -O3
    error = "\"" + path.string() + "\": write failed";
    KORVI_GCC_FALSE_POSITIVE_END
    return false;
  }
  return true;
}

// DIR.manifest beside DIR: "tool/" gives "tool.manifest", "." the
// folder's own name beside it.
std::filesystem::path default_manifest_path(const std::filesystem::path& folder) {
  std::string given = folder.string();
  while (given.size() > 1 && given.back() == '/') given.pop_back();
  const std::filesystem::path trimmed(given);
  if (trimmed.filename() != "." && trimmed.filename() != ".." && trimmed != "/")
    return given + ".manifest";
  return std::filesystem::absolute(trimmed).lexically_normal().parent_path().string() + ".manifest";
}

ExitStatus init(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::optional<std::filesystem::path> folder, manifest;
  bool force = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--force") {
      force = true;
    } else if (args[i] == "-o") {
      if (i + 1 == args.size()) return usage_error(err, "-o needs a value");
      manifest = args[++i];
    } else if (!args[i].empty() && args[i][0] == '-') {
      return usage_error(err, "unknown option \"" + args[i] + "\"");
    } else if (folder) {
      return usage_error(err, "init takes one DIR");
    } else {
      folder = args[i];
    }
  }
  if (!folder) return usage_error(err, "init needs a DIR");
  std::error_code error;
  if (!std::filesystem::is_directory(*folder, error)) {
    err << "korvpack: \"" << folder->string() << "\": is not a folder\n";
    return ExitStatus::Unusable;
  }
  if (!manifest) manifest = default_manifest_path(*folder);
  if (!force && std::filesystem::exists(std::filesystem::symlink_status(*manifest, error))) {
    err << "korvpack: \"" << manifest->string() << "\": exists; --force replaces it\n";
    return ExitStatus::Unusable;
  }
  const InitResult result = manifest_for_folder(*folder, manifest->parent_path());
  for (const std::string& warning : result.warnings)
    err << "korvpack: warning: " << warning << "\n";
  std::string problem;
  if (!write_new_text(*manifest, result.text, force, problem)) {
    err << "korvpack: " << problem << "\n";
    return ExitStatus::Unusable;
  }
  out << "wrote " << manifest->string() << ": " << result.files << " files\n";
  return ExitStatus::Ok;
}

const char* kind_name(std::uint32_t tag) {
  switch (tag) {
    case layout::TAG_TITLE: return "title";
    case layout::TAG_INTRO: return "intro";
    case layout::TAG_LICENCE: return "licence";
    case layout::TAG_DEFAULT_DIR: return "directory";
    case layout::TAG_FILE_NAME: return "file-name";
    case layout::TAG_FILE_DATA: return "file-data";
    default: return "unknown";
  }
}

// Control bytes and '"' shown C-style, so a listing stays on its lines;
// the code page 850 characters in `codeset` (the terminal's), or as they
// are stored when `codeset` is null (--raw).
std::string printable(const std::string& text, const char* codeset) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      shown += '\\';
      shown += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      shown += hex;
    } else if (byte >= 0x80 && codeset != nullptr) {
      shown += cp850_to_codeset(std::string_view(&c, 1), codeset);
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string record_detail(const ListedRecord& listed, const char* codeset) {
  const payload::Record& record = listed.record;
  switch (record.tag) {
    case layout::TAG_TITLE:
    case layout::TAG_DEFAULT_DIR:
      KORVI_GCC_FALSE_POSITIVE_BEGIN("-Wrestrict")  // GCC bug 105329: "x" + std::string at -O3
      return "\"" + printable(listed.body, codeset) + "\"";
      KORVI_GCC_FALSE_POSITIVE_END
    case layout::TAG_INTRO:
    case layout::TAG_LICENCE: return std::to_string(record.body_size()) + " text bytes";
    case layout::TAG_FILE_NAME: {
      if (!payload::holds_time_stamp(record)) return "body too short for a time stamp";
      const auto stamp =
          layout::read_u32(reinterpret_cast<const unsigned char*>(listed.body.data()));
      KORVI_GCC_FALSE_POSITIVE_BEGIN("-Wrestrict")  // GCC bug 105329: "x" + std::string at -O3
      return "\"" + printable(listed.body.substr(layout::FILE_TIME_STAMP_SIZE), codeset) + "\" " +
             format_time_stamp(stamp);
      KORVI_GCC_FALSE_POSITIVE_END
    }
    default: return std::to_string(record.body_size()) + " packed bytes";
  }
}

std::string hex(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

// Why the walk ended before the payload head, for the listing.
std::string walk_stop_reason(const PayloadContents& contents) {
  const payload::WalkEnd& end = contents.end;
  const std::string at = std::to_string(end.position);
  switch (end.stop) {
    case payload::WalkStop::Head: return "";
    case payload::WalkStop::UnknownTag: return "unknown tag " + hex(end.value, 8) + " at " + at;
    case payload::WalkStop::FileTooShort:
      return "the file is too short to hold a trailer and a record";
    case payload::WalkStop::FileTooLarge:
      return "the file is 2 GiB or larger, beyond what the installer reads";
    case payload::WalkStop::Unreadable: return "cannot read the bytes at " + at;
    case payload::WalkStop::BadLength:
      return "length " + std::to_string(end.value) + " at " + at + " cannot be a record";
    case payload::WalkStop::RecordDamaged:
      return "the record at " + at + " is damaged: " + contents.damage;
  }
  return "";
}

// The trailer's verdict in one line for the user.
std::string trailer_reason(const payload::TrailerReport& report) {
  switch (report.verdict) {
    case payload::TrailerVerdict::Match:
      return "trailer matches: CRC " + hex(report.storedCrc, 4) + " over " +
             std::to_string(report.coveredLength) + " bytes";
    case payload::TrailerVerdict::TooShort: return "no trailer: the file is shorter than 50 bytes";
    case payload::TrailerVerdict::NoMarker:
      return "no trailer marker in the last 50 bytes (lost, or bytes appended behind it)";
    case payload::TrailerVerdict::NothingCovered:
      return "the trailer covers no bytes: there is nothing to check";
    case payload::TrailerVerdict::CrcDiffers:
      return "CRC differs: stored " + hex(report.storedCrc, 4) + ", computed " +
             hex(report.computedCrc, 4);
    case payload::TrailerVerdict::LengthDiffers:
      return "covered length differs: stored " + std::to_string(report.storedLength) + ", actual " +
             std::to_string(static_cast<std::uint32_t>(report.coveredLength));
    case payload::TrailerVerdict::Unreadable: return "the file cannot be read to its end";
  }
  return "";
}

ExitStatus list(const std::string& path, bool raw, std::ostream& out, std::ostream& err) {
  const char* codeset = raw ? nullptr : nl_langinfo(CODESET);
  std::string error;
  std::optional<InstallerFile> file = InstallerFile::open(path, error);
  if (!file) {
    err << "korvpack: " << error << "\n";
    return ExitStatus::Unusable;
  }
  const PayloadContents contents = read_contents(*file);
  const payload::TrailerReport check = check_trailer(*file);
  // Neither a record nor the payload head: whatever the file is, it holds no payload.
  if (contents.records.empty() && contents.end.stop != payload::WalkStop::Head) {
    err << "korvpack: \"" << path << "\": is not an installer file (" << walk_stop_reason(contents)
        << "; " << trailer_reason(check) << ")\n";
    return ExitStatus::Unusable;
  }
  out << path << ": " << file->length() << " bytes\n";
  if (contents.end.stop == payload::WalkStop::Head) {
    out << "code image     at 0, " << contents.end.position << " bytes\n";
    out << "payload head   at " << contents.end.position << "\n";
  }
  out << "records, in file order:\n";
  out << "  position      length  kind       content\n";
  for (const ListedRecord& listed : contents.records) {
    out << "  " << std::setw(8) << listed.record.start << "  " << std::setw(10)
        << listed.record.length << "  " << std::left << std::setw(9) << kind_name(listed.record.tag)
        << std::right << "  " << record_detail(listed, codeset) << "\n";
  }
  if (contents.end.stop != payload::WalkStop::Head)
    out << "walk stopped: " << walk_stop_reason(contents) << "\n";
  out << "trailer        at " << check.coveredLength << ": " << trailer_reason(check) << "\n";

  out << "entries, as the installer sees them (last file first): " << contents.entries.size()
      << "\n";
  for (std::size_t i = 0; i < contents.entries.size(); ++i) {
    const FileEntry& entry = contents.entries[i];
    const std::string type = entry.typeLetter != 0 ? std::string(1, entry.typeLetter) : "-";
    out << "  " << std::setw(2) << i << "  "
        << (entry.name ? printable(*entry.name, codeset) : "(no name)") << "  " << type << "  \""
        << printable(entry.title.value_or(""), codeset) << "\"  "
        << format_time_stamp(entry.timeStamp) << "  " << entry.dataSize << " packed bytes at "
        << entry.dataPos << "\n";
  }
  return ExitStatus::Ok;
}

ExitStatus check(const std::string& path, std::ostream& out, std::ostream& err) {
  std::string error;
  std::optional<InstallerFile> file = InstallerFile::open(path, error);
  if (!file) {
    err << "korvpack: " << error << "\n";
    return ExitStatus::Unusable;
  }
  const payload::TrailerReport report = check_trailer(*file);
  switch (report.verdict) {
    case payload::TrailerVerdict::Match:
      out << path << ": " << trailer_reason(report) << "\n";
      return ExitStatus::Ok;
    case payload::TrailerVerdict::Unreadable:
      err << "korvpack: " << cannot_read(path) << "\n";
      return ExitStatus::Unusable;
    default: out << path << ": " << trailer_reason(report) << "\n"; return ExitStatus::Failed;
  }
}

ExitStatus remove(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  RemoveRequest request;
  std::optional<std::string> root, installer;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--dry-run") {
      request.dryRun = true;
    } else if (args[i] == "--root" || args[i] == "--target") {
      if (i + 1 == args.size()) return usage_error(err, args[i] + " needs a value");
      (args[i] == "--root" ? root : request.target) = args[i + 1];
      ++i;
    } else if (!args[i].empty() && args[i][0] == '-') {
      return usage_error(err, "unknown option \"" + args[i] + "\"");
    } else if (installer) {
      return usage_error(err, "remove takes one INSTALLER");
    } else {
      installer = args[i];
    }
  }
  if (!installer) return usage_error(err, "remove needs an INSTALLER");
  if (!root) return usage_error(err, "remove needs --root KORVI_ROOT");
  std::error_code error;
  if (!std::filesystem::is_directory(*root, error)) {
    err << "korvpack: \"" << *root << "\": is not a machine's folder\n";
    return ExitStatus::Unusable;
  }
  // The machine's paths and its store are found through KORVI_ROOT.
  ::setenv("KORVI_ROOT", root->c_str(), 1);
  request.installer = *installer;
  switch (remove_package(request, out, err)) {
    case RemoveOutcome::AllRemoved: return ExitStatus::Ok;
    case RemoveOutcome::SomethingKept: return ExitStatus::Failed;
    case RemoveOutcome::Failed: return ExitStatus::Unusable;
  }
  return ExitStatus::Unusable;
}

ExitStatus extract(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<std::string> operands;
  bool quiet = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--quiet") {
      quiet = true;
    } else if (!args[i].empty() && args[i][0] == '-') {
      return usage_error(err, "unknown option \"" + args[i] + "\"");
    } else {
      operands.push_back(args[i]);
    }
  }
  if (operands.size() != 2) return usage_error(err, "extract takes INSTALLER and DIR");
  const std::string& installer = operands[0];
  const std::string& dir = operands[1];
  std::optional<ProgressLine> progress;
  ExtractOptions options;
  options.quiet = quiet;
  if (!quiet && ::isatty(STDERR_FILENO) == 1) {
    options.onRead = [&](std::uint64_t read, std::uint64_t total, const std::string& name) {
      if (!progress) progress.emplace(err, total, std::chrono::steady_clock::now, "unpacking");
      if (name.empty()) {
        progress->clear();
      } else {
        progress->update(read, name);
      }
    };
  }
  const ExtractSummary summary = extract_installer(installer, dir, out, options);
  if (!summary.readable) {
    // One line on standard error, as list and check refuse a file.
    err << "korvpack: " << summary.error << "\n";
    return ExitStatus::Unusable;
  }
  if (!quiet) {
    out << summary.written << " files extracted into " << dir;
    if (summary.failed > 0) out << ", " << summary.failed << " failed";
    out << "\n";
  }
  return summary.failed > 0 ? ExitStatus::Failed : ExitStatus::Ok;
}

}  // namespace

ExitStatus run_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return usage_error(err, "no command given");
  const std::string& command = args[0];
  if (command == "--help" || command == "-h" || command == "help") {
    out << USAGE << "\n" << HELP;
    return ExitStatus::Ok;
  }
  if (command == "--version") return version(out);
  if (command == "build") return build(args, out, err);
  if (command == "init") return init(args, out, err);
  if (command == "remove") return remove(args, out, err);
  if (command == "list") {
    const bool raw = args.size() == 3 && args[1] == "--raw";
    if (args.size() != (raw ? 3u : 2u))
      return usage_error(err, "list takes [--raw] and one INSTALLER");
    return list(args[raw ? 2 : 1], raw, out, err);
  }
  const bool takesOne = command == "check";
  if (takesOne && args.size() != 2) return usage_error(err, command + " takes one INSTALLER");
  if (command == "check") return check(args[1], out, err);
  if (command == "extract") return extract(args, out, err);
  return usage_error(err, "unknown command \"" + command + "\"");
}

}  // namespace korvpack
