#include "korvpack/manifest_file.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>

#include <sys/stat.h>

#include "core/layout.h"
#include "korvpack/host_file.h"

namespace korvpack {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view BLANKS = " \t";
constexpr std::string_view FILE_SECTION = "[file]";

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(BLANKS);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

// The whole of a regular file of at most `limit` bytes; a longer one is
// refused by its size, before it is read.
bool read_bounded_file(const fs::path& path, std::uint64_t limit, std::string& bytes,
                       std::string& error) {
  HostFile in = open_regular_file(path, error);
  if (!in) return false;
  struct ::stat status {};
  if (::fstat(::fileno(in.get()), &status) != 0) {
    error = cannot_read(path);
    return false;
  }
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (size > limit) {
    error = "\"" + path.string() + "\" has " + std::to_string(size) +
            " bytes; the installer holds at most " + std::to_string(limit);
    return false;
  }
  bytes.resize(size);
  if (std::fread(bytes.data(), 1, bytes.size(), in.get()) != bytes.size()) {
    error = cannot_read(path);
    return false;
  }
  return true;
}

bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Seconds since 1970, or "YYYY-MM-DD HH:MM:SS" in UTC.
std::optional<std::uint32_t> parse_time(std::string_view text) {
  constexpr std::size_t MAX_DIGITS = 10;
  if (all_digits(text)) {
    if (text.size() > MAX_DIGITS) return std::nullopt;
    const unsigned long long value = std::stoull(std::string(text));
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(value);
  }
  std::tm parts{};
  char rest = 0;
  const std::string copy(text);
  if (std::sscanf(copy.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                  &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &rest) != 6) {
    return std::nullopt;
  }
  constexpr int TM_YEAR_BASE = 1900;
  const std::tm given = parts;
  parts.tm_year -= TM_YEAR_BASE;
  parts.tm_mon -= 1;
  const std::time_t seconds = timegm(&parts);
  // timegm normalises out-of-range fields; a changed field was not a real date.
  const bool same = parts.tm_year == given.tm_year - TM_YEAR_BASE && parts.tm_mon == given.tm_mon - 1 &&
                    parts.tm_mday == given.tm_mday && parts.tm_hour == given.tm_hour &&
                    parts.tm_min == given.tm_min && parts.tm_sec == given.tm_sec;
  if (!same || seconds < 0 || seconds > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(seconds);
}

// A [file] section while its keys are read.
struct FileInProgress {
  PackFile file;
  std::map<std::string, int> keyLines;  // each key given, with its line
  int nameLine = 0;
};

constexpr int NOT_GIVEN = 0;  // the line of a setting not given yet

// The type letters the installer gives a meaning (the desktop object each
// makes); any other letter makes a program object, as P does.
constexpr std::string_view KNOWN_TYPE_LETTERS = "PDHTVU";
constexpr const char* TYPE_LETTERS_HELP =
    "P program, D shadow, H help viewer, T editor, V command window, U none";

class Parser {
 public:
  Parser(const fs::path& folder, const std::string& name, PackManifest& manifest,
         std::vector<std::string>& warnings)
      : folder_(folder), name_(name), manifest_(manifest), warnings_(warnings) {}

  bool parse(std::string_view text, std::string& error) {
    std::size_t start = 0;
    while (start < text.size() && error_.empty()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++line_;
      parse_line(trimmed(line));
      start = end + 1;
    }
    if (error_.empty()) finish_file();
    if (error_.empty()) check_product();
    if (error_.empty() && manifest_.files.empty()) {
      warnings_.push_back(
          name_ + ": no [file] section: the installer shows its texts and installs nothing");
    }
    error = error_;
    return error_.empty();
  }

 private:
  void fail(const std::string& message) {
    if (error_.empty()) error_ = name_ + ":" + std::to_string(line_) + ": " + message;
  }
  void fail_at(int line, const std::string& message) {
    if (error_.empty()) error_ = name_ + ":" + std::to_string(line) + ": " + message;
  }
  void warn(const std::string& message) {
    warnings_.push_back(name_ + ":" + std::to_string(line_) + ": " + message);
  }

  // False (and the error naming both lines) when `key` was given before.
  bool first_time(int& seen, const std::string& key, const char* where) {
    if (seen != NOT_GIVEN) {
      fail("\"" + key + "\" given twice" + where + " (first on line " + std::to_string(seen) + ")");
      return false;
    }
    seen = line_;
    return true;
  }

  void check_short_text(const char* what, std::string_view value) {
    if (value.size() <= korvi::layout::MAX_SHORT_TEXT) return;
    fail(std::string(what) + " has " + std::to_string(value.size()) +
         " characters; the installer holds at most " +
         std::to_string(korvi::layout::MAX_SHORT_TEXT));
  }

  fs::path resolve(std::string_view value) const {
    const fs::path path{std::string(value)};
    return path.is_absolute() ? path : folder_ / path;
  }

  void parse_line(std::string_view line) {
    if (line.empty() || line.front() == '#') return;
    if (line == FILE_SECTION) {
      finish_file();
      if (manifest_.files.size() == korvi::layout::MAX_FILES) {
        return fail("a file more than an installer holds (at most " +
                    std::to_string(korvi::layout::MAX_FILES) + ")");
      }
      file_.emplace();
      fileLine_ = line_;
      return;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      return fail("expected KEY = VALUE or [file], found \"" + std::string(line) + "\"");
    }
    const std::string key(trimmed(line.substr(0, equals)));
    const std::string_view value = trimmed(line.substr(equals + 1));
    if (file_) return set_file_key(key, value);
    set_product_key(key, value);
  }

  void set_product_key(const std::string& key, std::string_view value) {
    if (key == "title") {
      check_short_text("the title", value);
      return set_once(titleLine_, manifest_.title, value, key);
    }
    if (key == "directory") {
      if (std::string problem = default_dir_problem(value); !problem.empty()) return fail(problem);
      check_short_text("the default directory", value);
      return set_once(directoryLine_, manifest_.defaultDir, value, key);
    }
    if (key == "intro")
      return read_text(introLine_, manifest_.intro, manifest_.introSource, value, key);
    if (key == "licence")
      return read_text(licenceLine_, manifest_.licence, manifest_.licenceSource, value, key);
    fail("unknown key \"" + key + "\" (title, intro, licence, directory, or a [file] section)");
  }

  void set_once(int& seen, std::string& field, std::string_view value, const std::string& key) {
    if (!error_.empty() || !first_time(seen, key, "")) return;
    field = std::string(value);
  }

  void read_text(int& seen, std::string& field, std::string& source, std::string_view value,
                 const std::string& key) {
    if (!first_time(seen, key, "")) return;
    const fs::path path = resolve(value);
    std::string error;
    if (!read_bounded_file(path, korvi::layout::MAX_DISPLAY_TEXT, field, error))
      return fail(key + " file " + error);
    source = path.string();
  }

  void set_file_key(const std::string& key, std::string_view value) {
    PackFile& file = file_->file;
    if (key == "source" || key == "name" || key == "type" || key == "title" || key == "time") {
      auto [at, added] = file_->keyLines.try_emplace(key, line_);
      if (!added) {
        return fail("\"" + key + "\" given twice in this [file] (first on line " +
                    std::to_string(at->second) + ")");
      }
    }
    if (key == "source") {
      if (value.empty()) return fail("source is empty");
      file.source = resolve(value).string();
    } else if (key == "name") {
      if (std::string problem = packed_name_problem(value); !problem.empty()) return fail(problem);
      file.name = std::string(value);
      check_name_case(value);
    } else if (key == "type") {
      if (value.size() != 1) return fail("type must be one letter, found \"" + std::string(value) + "\"");
      file.typeLetter = value.front();
      if (KNOWN_TYPE_LETTERS.find(file.typeLetter) == std::string_view::npos) {
        warn("type letter \"" + std::string(value) +
             "\" has no meaning of its own: it makes a program object (" + TYPE_LETTERS_HELP + ")");
      }
    } else if (key == "title") {
      file.title = std::string(value);
    } else if (key == "time") {
      const std::optional<std::uint32_t> stamp = parse_time(value);
      if (!stamp) return fail("time \"" + std::string(value) + "\" is neither YYYY-MM-DD HH:MM:SS nor seconds");
      file.timeStamp = stamp;
    } else {
      fail("unknown file key \"" + key + "\" (source, name, type, title, time)");
    }
  }

  // The target's file system does not tell names apart by case: the second
  // would overwrite the first.
  void check_name_case(std::string_view name) {
    const auto [at, added] = namesSeen_.try_emplace(folded_name(name), line_);
    if (added) return;
    fail("the installed name \"" + std::string(name) +
         "\" differs only in case from the name on line " + std::to_string(at->second) +
         "; the target's file system keeps one file of the two");
  }

  void finish_file() {
    if (!file_ || !error_.empty()) return;
    const auto& keys = file_->keyLines;
    const char* missing = !keys.contains("source") ? "source"
                          : !keys.contains("name") ? "name"
                          : !keys.contains("type") ? "type"
                                                   : nullptr;
    if (missing != nullptr) return fail_at(fileLine_, std::string("this [file] has no ") + missing);
    const PackFile& file = file_->file;
    // The record's text: NAME, '!', the type letter, the title.
    const std::size_t text = file.name.size() + 2 + file.title.size();
    if (text > korvi::layout::MAX_SHORT_TEXT) {
      return fail_at(
          fileLine_,
          "this [file]'s name and title together have " + std::to_string(text) +
              " characters with the '!' and the type letter; the installer holds at most " +
              std::to_string(korvi::layout::MAX_SHORT_TEXT));
    }
    manifest_.files.push_back(std::move(file_->file));
    file_.reset();
  }

  // Without an introduction or a licence the wizard shows an empty text.
  void check_product() {
    const char* missing = titleLine_ == NOT_GIVEN       ? "title"
                          : directoryLine_ == NOT_GIVEN ? "directory"
                                                        : nullptr;
    if (missing != nullptr) error_ = name_ + ": no \"" + missing + "\" given";
  }

  fs::path folder_;
  std::string name_;
  PackManifest& manifest_;
  std::vector<std::string>& warnings_;
  std::string error_;
  int line_ = 0;
  int fileLine_ = 0;
  std::optional<FileInProgress> file_;
  std::map<std::string, int> namesSeen_;  // installed names in upper case, with their lines
  int titleLine_ = NOT_GIVEN;
  int introLine_ = NOT_GIVEN;
  int licenceLine_ = NOT_GIVEN;
  int directoryLine_ = NOT_GIVEN;
};

}  // namespace

bool parse_manifest(std::string_view text, const fs::path& folder, const std::string& name,
                    PackManifest& manifest, std::string& error,
                    std::vector<std::string>* warnings) {
  manifest = {};
  std::vector<std::string> ignored;
  return Parser(folder, name, manifest, warnings != nullptr ? *warnings : ignored)
      .parse(text, error);
}

bool read_manifest_file(const fs::path& path, PackManifest& manifest, std::string& error,
                        std::vector<std::string>* warnings) {
  std::string text;
  constexpr std::uint64_t MAX_MANIFEST_SIZE = 16 * 1024 * 1024;  // far more than 40 files need
  if (!read_bounded_file(path, MAX_MANIFEST_SIZE, text, error)) return false;
  return parse_manifest(text, path.parent_path(), path.string(), manifest, error, warnings);
}

}  // namespace korvpack
