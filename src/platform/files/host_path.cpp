/*
 * Works on host paths as plain text and asks the system only where the text cannot tell. Lexical
 * work goes through split(), which drops separators, and Parts, which rebuilds the text.
 * elements() and appended() are a pair: one takes a path apart and the other puts it together
 * again, as make_folders() and canonical_existing_part() do one element at a time. Failures of the
 * system calls come back as an empty or absent result, never as an exception thrown here. No state
 * is kept between calls.
 */
#include "platform/files/host_path.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvi::platform::host_path {
namespace {

constexpr char SEPARATOR = '/';
constexpr mode_t NEW_FOLDER_MODE = 0777;

struct FreeText {
  // realpath and getcwd, given a null buffer, return memory from malloc, so it must go back
  // through free and not delete.
  void operator()(char* text) const { std::free(text); }
};
using OwnedText = std::unique_ptr<char, FreeText>;

struct CloseFolder {
  void operator()(DIR* folder) const { ::closedir(folder); }
};

bool is_dot(std::string_view name) { return name == "."; }
bool is_dot_dot(std::string_view name) { return name == ".."; }

// A path being normalised: the root, the names and whether a separator
// follows the last name.
struct Parts {
  bool rooted = false;
  std::vector<std::string_view> names;
  bool trailing = false;

  bool has_file_name() const { return !names.empty() && !trailing; }
  void append(std::string_view name) {
    names.push_back(name);
    trailing = false;
  }
  // An empty element or `.`: a separator after a last name, nothing else.
  void append_nothing() {
    if (has_file_name()) trailing = true;
  }
  // `NAME/..`: the name goes, the separator before it stays (but for the root's).
  void remove_last_name() {
    names.pop_back();
    // The separator before the removed name now ends the path: `a/b/..` becomes `a/`, while
    // `/a/..` leaves just the root and no second separator.
    trailing = !names.empty();
  }
  std::string text() const {
    std::string result = rooted ? std::string(1, SEPARATOR) : std::string();
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i > 0) result += SEPARATOR;
      result += names[i];
    }
    if (trailing) result += SEPARATOR;
    return result;
  }
};

// The names between separators, with "" for a separator after the last one.
std::vector<std::string_view> split(std::string_view path) {
  std::vector<std::string_view> names;
  std::size_t start = 0;
  while (start < path.size()) {
    if (path[start] == SEPARATOR) {
      // A run of separators is skipped one by one and yields no names, so `a//b/` gives `a`, `b`
      // and the "" added at the end.
      ++start;
      continue;
    }
    std::size_t end = path.find(SEPARATOR, start);
    if (end == std::string_view::npos) end = path.size();
    names.push_back(path.substr(start, end - start));
    start = end;
  }
  if (!names.empty() && path.back() == SEPARATOR) names.emplace_back();
  return names;
}

bool exists(const std::string& path, bool& known) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) return true;
  // Only these two errors prove that the path is missing. After another one, such as a refused
  // permission, `known` is false and the caller must not treat the path as absent. On success
  // `known` is left untouched.
  known = errno == ENOENT || errno == ENOTDIR;
  return false;
}

// The real path of an existing path; empty when it cannot be resolved.
std::string real_path(const std::string& path) {
  const std::string full = absolute(path);
  const OwnedText resolved(::realpath(full.c_str(), nullptr));
  return resolved ? std::string(resolved.get()) : std::string();
}

// `element` (a name, "" or the root) after `path`, as std::filesystem
// appends one element.
std::string appended(const std::string& path, std::string_view element) {
  if (element == "/") return std::string(1, SEPARATOR);
  if (element.empty()) {
    return (path.empty() || path.back() == SEPARATOR) ? path : path + SEPARATOR;
  }
  return joined(path, element);
}

bool is_root_alone(std::string_view path) {
  return !path.empty() && path.find_first_not_of(SEPARATOR) == std::string_view::npos;
}

}  // namespace

std::string normal(std::string_view path) {
  // Separators alone stay as they are, as std::filesystem keeps them.
  if (path.empty() || is_root_alone(path)) return std::string(path);
  Parts parts;
  parts.rooted = path.front() == SEPARATOR;
  for (std::string_view name : split(path)) {
    if (is_dot_dot(name)) {
      if (parts.names.empty()) {
        // Above the root there is nothing, so `/../a` is `/a`; a relative path has to keep its
        // leading `..`.
        if (!parts.rooted) parts.append(name);
      } else if (is_dot_dot(parts.names.back())) {
        parts.append(name);
      } else {
        parts.remove_last_name();
      }
    } else if (is_dot(name) || name.empty()) {
      parts.append_nothing();
    } else {
      parts.append(name);
    }
  }
  // `trailing` is set only while a name is left, so back() is valid here. Both `../` and `../a/..`
  // end up as `..`.
  if (parts.trailing && is_dot_dot(parts.names.back())) parts.trailing = false;
  if (!parts.rooted && parts.names.empty()) return ".";
  return parts.text();
}

std::string joined(std::string_view folder, std::string_view name) {
  std::string result(folder);
  if (!result.empty() && result.back() != SEPARATOR) result += SEPARATOR;
  result += name;
  return result;
}

std::string absolute(std::string_view path) {
  if (path.empty() || path.front() == SEPARATOR) return std::string(path);
  const OwnedText current(::getcwd(nullptr, 0));
  return current ? joined(current.get(), path) : std::string(path);
}

std::string canonical_existing_part(std::string_view path) {
  const std::string whole(path);
  bool known = false;
  if (exists(whole, known)) return real_path(whole);
  if (!known) return {};
  const std::vector<std::string> parts = elements(path);
  std::string result;
  std::size_t next = 0;
  for (; next < parts.size(); ++next) {
    const std::string longer = appended(result, parts[next]);
    // Grows the path until an element is missing. For `/home/u/new/x` with only `/home/u` present
    // it stops at `new`, with `next` at that element, so the last loop puts `new` and `x` after
    // the resolved `/home/u`.
    if (!exists(longer, known)) {
      if (!known) return {};
      break;
    }
    result = longer;
  }
  // Empty when even the first element of a relative path is missing; there is nothing to resolve
  // then, and the path stays relative.
  if (!result.empty()) {
    result = real_path(result);
    if (result.empty()) return {};
  }
  for (; next < parts.size(); ++next) result = appended(result, parts[next]);
  return normal(result);
}

std::vector<std::string> elements(std::string_view path) {
  std::vector<std::string> result;
  if (is_root_alone(path)) return {std::string(path)};
  if (!path.empty() && path.front() == SEPARATOR) result.emplace_back(1, SEPARATOR);
  for (std::string_view name : split(path)) result.emplace_back(name);
  return result;
}

void make_folders(std::string_view path) {
  std::string folder;
  for (const std::string& element : elements(path)) {
    if (element.empty()) break;
    folder = appended(folder, element);
    // An existing folder makes mkdir fail too, so the result is ignored and the walk goes on to
    // the next level.
    if (element != "/") ::mkdir(folder.c_str(), NEW_FOLDER_MODE);
  }
}

bool is_folder(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::optional<std::int64_t> write_time(const std::string& path) {
  constexpr std::int64_t NANOSECONDS_PER_SECOND = 1'000'000'000;
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  // Widened to 64 bits before multiplying; 5 s and 250 ns give 5000000250.
  return std::int64_t{status.st_mtim.tv_sec} * NANOSECONDS_PER_SECOND + status.st_mtim.tv_nsec;
}

std::vector<std::string> folder_names(const std::string& path) {
  std::vector<std::string> names;
  const std::unique_ptr<DIR, CloseFolder> folder(::opendir(path.c_str()));
  if (!folder) return names;
  while (const dirent* entry = ::readdir(folder.get())) {
    const std::string_view name = entry->d_name;
    // The name is copied into the list at once, because the next readdir may overwrite the entry
    // that `name` points into.
    if (!is_dot(name) && !is_dot_dot(name)) names.emplace_back(name);
  }
  return names;
}

}  // namespace korvi::platform::host_path
