#include "korvpack/manifest_file.h"

#include <algorithm>
#include <tuple>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <sstream>

#include <sys/stat.h>

#include "core/layout.h"
#include "korvpack/host_file.h"
#include "korvpack/text_encoding.h"
#include "platform/host/host_text.h"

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
korvi::Problem read_bounded_file(const fs::path& path, std::uint64_t limit, std::string& bytes) {
  const korvi::Result<HostFile> in = open_regular_file(path);
  if (!in) return in.problem();
  struct ::stat status {};
  if (::fstat(::fileno(in->get()), &status) != 0) return cannot_read(path);
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (size > limit) {
    std::string text(1, '"');
    return text.append(path.string())
        .append("\" has ")
        .append(std::to_string(size))
        .append(" bytes; the installer holds at most ")
        .append(std::to_string(limit));
  }
  bytes.resize(size);
  if (std::fread(bytes.data(), 1, bytes.size(), in->get()) != bytes.size())
    return cannot_read(path);
  return {};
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
  if (std::sscanf(copy.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &parts.tm_year, &parts.tm_mon,
                  &parts.tm_mday, &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &rest) != 6) {
    return std::nullopt;
  }
  constexpr int TM_YEAR_BASE = 1900;
  const std::tm given = parts;
  parts.tm_year -= TM_YEAR_BASE;
  parts.tm_mon -= 1;
  const std::time_t seconds = timegm(&parts);
  // timegm normalises out-of-range fields; a changed field was not a real date.
  const bool same = parts.tm_year == given.tm_year - TM_YEAR_BASE &&
                    parts.tm_mon == given.tm_mon - 1 && parts.tm_mday == given.tm_mday &&
                    parts.tm_hour == given.tm_hour && parts.tm_min == given.tm_min &&
                    parts.tm_sec == given.tm_sec;
  if (!same || seconds < 0 || seconds > std::numeric_limits<std::uint32_t>::max())
    return std::nullopt;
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

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr const char* NOT_IN_CODE_PAGE = "this character is not in code page 850 (or is no UTF-8)";
constexpr const char* LOOKS_LIKE_UTF8 = "looks like UTF-8: add `encoding = utf-8`";

bool is_beyond_ascii(char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; }

// Valid UTF-8 holding a character beyond ASCII.
bool looks_like_utf8(std::string_view text) {
  return std::any_of(text.begin(), text.end(), is_beyond_ascii) && korvi::platform::is_utf8(text);
}

// The line (from 1) of a text's first byte beyond ASCII.
std::size_t first_line_beyond_ascii(std::string_view text) {
  const auto first = std::find_if(text.begin(), text.end(), is_beyond_ascii);
  return 1 + static_cast<std::size_t>(std::count(text.begin(), first, '\n'));
}

std::size_t utf8_characters(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Where a text of the manifest stands, and the field it went into.
struct ManifestText {
  int line;
  std::size_t column;
  std::function<std::string&()> field;
};

class Parser {
 public:
  Parser(const fs::path& folder, const std::string& name, PackManifest& manifest,
         std::vector<std::string>& warnings)
      : folder_(folder), name_(name), manifest_(manifest), warnings_(warnings) {}

  // Answers the first problem ("NAME:LINE: what"), empty when there is none.
  std::string parse(std::string_view text) {
    // An editor's UTF-8 byte-order mark in front of the first key.
    std::size_t start = text.starts_with(BYTE_ORDER_MARK) ? BYTE_ORDER_MARK.size() : 0;
    while (start < text.size() && error_.empty()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++line_;
      rawLine_ = line;
      parse_line(trimmed(line));
      start = end + 1;
    }
    if (error_.empty()) finish_file();
    if (error_.empty()) finish_texts();
    if (error_.empty()) check_product();
    manifest_.titleLine = titleLine_;
    manifest_.directoryLine = directoryLine_;
    manifest_.licenceLine = licenceLine_;
    if (error_.empty() && manifest_.files.empty()) {
      warnings_.push_back(
          name_ + ": no [file] section: the installer shows its texts and installs nothing");
    }
    return error_;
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

  void check_short_text(int line, const char* what, std::size_t size) {
    if (size <= korvi::layout::MAX_SHORT_TEXT) return;
    fail_at(line, std::string(what) + " has " + std::to_string(size) +
                      " characters; the installer holds at most " +
                      std::to_string(korvi::layout::MAX_SHORT_TEXT));
  }

  // The column (in characters, from 1) at which `value` starts in its line.
  std::size_t column_of(std::string_view value) const {
    const auto offset = static_cast<std::size_t>(value.data() - rawLine_.data());
    return utf8_characters(rawLine_.substr(0, std::min(offset, rawLine_.size()))) + 1;
  }

  // A text of the manifest itself, converted when the encoding is known.
  void remember_text(std::string_view value, std::function<std::string&()> field) {
    texts_.push_back({line_, column_of(value), std::move(field)});
  }

  // With `encoding = utf-8`, every text in code page 850, and every
  // character the code page lacks named at once, one a line; without it, a
  // warning where a text looks like UTF-8. Then the lengths the installer
  // holds, counted in its bytes.
  void finish_texts() {
    if (utf8_) {
      std::vector<std::string> faults;
      for (const ManifestText& text : texts_) {
        const Converted converted = utf8_to_cp850(text.field(), false);
        for (const TextFault& fault : converted.faults) {
          faults.push_back(name_ + ":" + std::to_string(text.line) + ": column " +
                           std::to_string(text.column + fault.at.column - 1) + ": " +
                           NOT_IN_CODE_PAGE + ": " + fault.what);
        }
        if (converted.ok) text.field() = converted.text;
      }
      convert_text_file(introLine_, manifest_.intro, manifest_.introSource, "intro", faults);
      convert_text_file(licenceLine_, manifest_.licence, manifest_.licenceSource, "licence",
                        faults);
      if (!faults.empty() && error_.empty()) {
        for (const std::string& fault : faults) error_ += (error_.empty() ? "" : "\n") + fault;
        return;
      }
    } else {
      warn_of_utf8();
    }
    check_short_text(titleLine_, "the title", manifest_.title.size());
    check_short_text(directoryLine_, "the default directory", manifest_.defaultDir.size());
    check_text_file(introLine_, manifest_.intro, manifest_.introSource, "intro");
    check_text_file(licenceLine_, manifest_.licence, manifest_.licenceSource, "licence");
    check_control_bytes(titleLine_, "the title", manifest_.title, false);
    check_control_bytes(introLine_, "the introduction", manifest_.intro, true);
    check_control_bytes(licenceLine_, "the licence", manifest_.licence, true);
    for (const PackFile& file : manifest_.files)
      check_control_bytes(file.titleLine, "the title of " + file.name, file.title, false);
    for (std::size_t i = 0; i < manifest_.files.size() && error_.empty(); ++i) {
      const PackFile& file = manifest_.files[i];
      // The record's text: NAME, '!', the type letter, the title.
      const std::size_t text = file.name.size() + 2 + file.title.size();
      if (text <= korvi::layout::MAX_SHORT_TEXT) continue;
      fail_at(fileLines_[i],
              "this [file]'s name and title together have " + std::to_string(text) +
                  " characters with the '!' and the type letter; the installer holds at most " +
                  std::to_string(korvi::layout::MAX_SHORT_TEXT));
    }
  }

  // A control byte would reach the screen or the terminal as a command.
  void check_control_bytes(int line, const std::string& what, const std::string& text,
                           bool isDocument) {
    if (line == NOT_GIVEN) return;
    if (korvi::Problem problem = text_control_byte_problem(what, text, isDocument))
      fail_at(line, problem.text());
  }

  void convert_text_file(int line, std::string& text, const std::string& source, const char* key,
                         std::vector<std::string>& faults) {
    if (line == NOT_GIVEN || !error_.empty()) return;
    const Converted converted = utf8_to_cp850(text, true);
    for (const TextFault& fault : converted.faults) {
      faults.push_back(source + ":" + std::to_string(fault.at.line) + ":" +
                       std::to_string(fault.at.column) + ": " + NOT_IN_CODE_PAGE + " (the " + key +
                       " of " + name_ + ":" + std::to_string(line) + "): " + fault.what);
    }
    if (converted.ok) text = converted.text;
  }

  // A text read as code page 850 that is valid UTF-8 with a character
  // beyond ASCII was most likely written in UTF-8: the installer would show
  // it as other letters. Said once for the manifest and once for each file.
  void warn_of_utf8() {
    int manifestLine = NOT_GIVEN;
    for (const ManifestText& text : texts_) {
      if (manifestLine == NOT_GIVEN && looks_like_utf8(text.field())) manifestLine = text.line;
    }
    if (manifestLine != NOT_GIVEN) {
      warnings_.push_back(name_ + ":" + std::to_string(manifestLine) + ": " + LOOKS_LIKE_UTF8);
    }
    for (const auto& [line, text, source] :
         {std::tuple{introLine_, &manifest_.intro, &manifest_.introSource},
          std::tuple{licenceLine_, &manifest_.licence, &manifest_.licenceSource}}) {
      if (line == NOT_GIVEN || !looks_like_utf8(*text)) continue;
      warnings_.push_back(*source + ":" + std::to_string(first_line_beyond_ascii(*text)) + ": " +
                          LOOKS_LIKE_UTF8 + " to " + name_);
    }
  }

  void check_text_file(int line, const std::string& text, const std::string& source,
                       const char* key) {
    if (line == NOT_GIVEN || text.size() <= korvi::layout::MAX_DISPLAY_TEXT) return;
    fail_at(line, std::string(key) + " file \"" + source + "\" has " + std::to_string(text.size()) +
                      (utf8_ ? " characters in code page 850" : " bytes") +
                      "; the installer holds at most " +
                      std::to_string(korvi::layout::MAX_DISPLAY_TEXT));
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
      if (firstFileLine_ == NOT_GIVEN) firstFileLine_ = line_;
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
      remember_text(value, [this]() -> std::string& { return manifest_.title; });
      return set_once(titleLine_, manifest_.title, value, key);
    }
    if (key == "directory") {
      if (korvi::Problem problem = default_dir_problem(value)) return fail(problem.text());
      remember_text(value, [this]() -> std::string& { return manifest_.defaultDir; });
      return set_once(directoryLine_, manifest_.defaultDir, value, key);
    }
    if (key == "encoding") {
      if (!first_time(encodingLine_, key, "")) return;
      const std::string name = folded_name(value);
      if (name != "UTF-8" && name != "CP850") {
        return fail("encoding \"" + std::string(value) + "\" is neither utf-8 nor cp850");
      }
      utf8_ = name == "UTF-8";
      return;
    }
    if (key == "intro")
      return read_text(introLine_, manifest_.intro, manifest_.introSource, value, key);
    if (key == "licence")
      return read_text(licenceLine_, manifest_.licence, manifest_.licenceSource, value, key);
    fail("unknown key \"" + key +
         "\" (title, intro, licence, directory, encoding, or a [file] section)");
  }

  void set_once(int& seen, std::string& field, std::string_view value, const std::string& key) {
    if (!error_.empty() || !first_time(seen, key, "")) return;
    field = std::string(value);
  }

  void read_text(int& seen, std::string& field, std::string& source, std::string_view value,
                 const std::string& key) {
    if (!first_time(seen, key, "")) return;
    const fs::path path = resolve(value);
    // The bound is checked on the installer's bytes once the encoding is
    // known; no UTF-8 text longer than this converts to fewer.
    constexpr std::uint64_t MAX_UTF8_TEXT = 3 * std::uint64_t{korvi::layout::MAX_DISPLAY_TEXT} + 3;
    if (const korvi::Problem problem = read_bounded_file(path, MAX_UTF8_TEXT, field))
      return fail(key + " file " + problem.text());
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
      if (korvi::Problem problem = packed_name_problem(value)) return fail(problem.text());
      // A letter beyond ASCII is a code page 850 letter as any other text's
      // (the host's file is named in UTF-8); the installer compares names
      // without case in ASCII letters only, so \xC9 and \xE9 stay two names.
      file.name = std::string(value);
      const std::size_t index = manifest_.files.size();
      remember_text(value, [this, index]() -> std::string& { return manifest_.files[index].name; });
      check_name_case(value);
    } else if (key == "type") {
      if (value.size() != 1)
        return fail("type must be one letter, found \"" + std::string(value) + "\"");
      file.typeLetter = value.front();
      if (KNOWN_TYPE_LETTERS.find(file.typeLetter) == std::string_view::npos) {
        warn("type letter \"" + std::string(value) +
             "\" has no meaning of its own: it makes a program object (" + TYPE_LETTERS_HELP + ")");
      }
    } else if (key == "title") {
      file.title = std::string(value);
      const std::size_t index = manifest_.files.size();
      remember_text(value,
                    [this, index]() -> std::string& { return manifest_.files[index].title; });
    } else if (key == "time") {
      const std::optional<std::uint32_t> stamp = parse_time(value);
      if (!stamp)
        return fail("time \"" + std::string(value) +
                    "\" is neither YYYY-MM-DD HH:MM:SS nor seconds");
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
    file_->file.sourceLine = keys.at("source");
    if (const auto title = keys.find("title"); title != keys.end())
      file_->file.titleLine = title->second;
    manifest_.files.push_back(std::move(file_->file));
    fileLines_.push_back(fileLine_);
    file_.reset();
  }

  // Without an introduction or a licence the wizard shows an empty text.
  // A missing key is named where the product's settings end: at the first
  // [file] (a product key below it would be a file key), else at the last line.
  void check_product() {
    const char* missing = titleLine_ == NOT_GIVEN       ? "title"
                          : directoryLine_ == NOT_GIVEN ? "directory"
                                                        : nullptr;
    if (missing == nullptr) return;
    const std::string message = std::string("no \"") + missing + "\" given";
    if (firstFileLine_ != NOT_GIVEN)
      return fail_at(firstFileLine_, message + " before the first [file]");
    fail_at(std::max(line_, 1), message);
  }

  fs::path folder_;
  std::string name_;
  PackManifest& manifest_;
  std::vector<std::string>& warnings_;
  std::string error_;
  int line_ = 0;
  std::string_view rawLine_;  // the line being read, as it stands
  int fileLine_ = 0;
  int firstFileLine_ = NOT_GIVEN;
  std::vector<int> fileLines_;  // the [file] line of each file taken
  std::vector<ManifestText> texts_;
  bool utf8_ = false;
  int encodingLine_ = NOT_GIVEN;
  std::optional<FileInProgress> file_;
  std::map<std::string, int> namesSeen_;  // installed names in upper case, with their lines
  int titleLine_ = NOT_GIVEN;
  int introLine_ = NOT_GIVEN;
  int licenceLine_ = NOT_GIVEN;
  int directoryLine_ = NOT_GIVEN;
};

}  // namespace

korvi::Problem parse_manifest(std::string_view text, const fs::path& folder,
                              const std::string& name, PackManifest& manifest,
                              std::vector<std::string>* warnings) {
  manifest = {};
  std::vector<std::string> ignored;
  return Parser(folder, name, manifest, warnings != nullptr ? *warnings : ignored).parse(text);
}

korvi::Problem read_manifest_file(const fs::path& path, PackManifest& manifest,
                                  std::vector<std::string>* warnings) {
  std::string text;
  constexpr std::uint64_t MAX_MANIFEST_SIZE = 16 * 1024 * 1024;  // far more than 40 files need
  if (korvi::Problem problem = read_bounded_file(path, MAX_MANIFEST_SIZE, text)) return problem;
  return parse_manifest(text, path.parent_path(), path.string(), manifest, warnings);
}

}  // namespace korvpack
