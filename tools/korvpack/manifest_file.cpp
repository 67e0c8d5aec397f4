#include "korvpack/manifest_file.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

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

bool read_whole_file(const fs::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return false;
  bytes = content.str();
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
  bool hasSource = false;
  bool hasName = false;
  bool hasType = false;
};

class Parser {
 public:
  Parser(const fs::path& folder, const std::string& name, PackManifest& manifest)
      : folder_(folder), name_(name), manifest_(manifest) {}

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

  fs::path resolve(std::string_view value) const {
    const fs::path path{std::string(value)};
    return path.is_absolute() ? path : folder_ / path;
  }

  void parse_line(std::string_view line) {
    if (line.empty() || line.front() == '#') return;
    if (line == FILE_SECTION) {
      finish_file();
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
    if (key == "title") return set_once(titleSeen_, manifest_.title, value, key);
    if (key == "directory") {
      if (std::string problem = default_dir_problem(value); !problem.empty()) return fail(problem);
      return set_once(directorySeen_, manifest_.defaultDir, value, key);
    }
    if (key == "intro") return read_text(introSeen_, manifest_.intro, value, key);
    if (key == "licence") return read_text(licenceSeen_, manifest_.licence, value, key);
    fail("unknown key \"" + key + "\" (title, intro, licence, directory, or a [file] section)");
  }

  void set_once(bool& seen, std::string& field, std::string_view value, const std::string& key) {
    if (seen) return fail("\"" + key + "\" given twice");
    seen = true;
    field = std::string(value);
  }

  void read_text(bool& seen, std::string& field, std::string_view value, const std::string& key) {
    if (seen) return fail("\"" + key + "\" given twice");
    seen = true;
    const fs::path path = resolve(value);
    if (!read_whole_file(path, field)) {
      fail(key + " file " + cannot_read(path));
    }
  }

  void set_file_key(const std::string& key, std::string_view value) {
    PackFile& file = file_->file;
    if (key == "source") {
      if (value.empty()) return fail("source is empty");
      file_->hasSource = true;
      file.source = resolve(value).string();
    } else if (key == "name") {
      if (std::string problem = installed_name_problem(value); !problem.empty())
        return fail(problem);
      file_->hasName = true;
      file.name = std::string(value);
    } else if (key == "type") {
      if (value.size() != 1) return fail("type must be one letter, found \"" + std::string(value) + "\"");
      file.typeLetter = value.front();
      file_->hasType = true;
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

  void finish_file() {
    if (!file_) return;
    const char* missing = !file_->hasSource ? "source" : !file_->hasName ? "name" : !file_->hasType ? "type" : nullptr;
    if (missing != nullptr) return fail_at(fileLine_, std::string("this [file] has no ") + missing);
    manifest_.files.push_back(std::move(file_->file));
    file_.reset();
  }

  void check_product() {
    const char* missing = !titleSeen_      ? "title"
                          : !introSeen_    ? "intro"
                          : !licenceSeen_  ? "licence"
                          : !directorySeen_ ? "directory"
                                           : nullptr;
    if (missing != nullptr) error_ = name_ + ": no \"" + missing + "\" given";
  }

  fs::path folder_;
  std::string name_;
  PackManifest& manifest_;
  std::string error_;
  int line_ = 0;
  int fileLine_ = 0;
  std::optional<FileInProgress> file_;
  bool titleSeen_ = false;
  bool introSeen_ = false;
  bool licenceSeen_ = false;
  bool directorySeen_ = false;
};

}  // namespace

bool parse_manifest(std::string_view text, const fs::path& folder, const std::string& name, PackManifest& manifest,
                    std::string& error) {
  manifest = {};
  return Parser(folder, name, manifest).parse(text, error);
}

bool read_manifest_file(const fs::path& path, PackManifest& manifest, std::string& error) {
  std::string text;
  if (!read_whole_file(path, text)) {
    error = cannot_read(path);
    return false;
  }
  return parse_manifest(text, path.parent_path(), path.string(), manifest, error);
}

}  // namespace korvpack
