#include "platform/files/path_view.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/environment_text.h"
#include "platform/host/text_case.h"
#include "platform/files/host_path.h"
#include "platform/host/host_text.h"

namespace host_path = korvi::platform::host_path;

namespace path_view {
namespace {

constexpr char kDefaultBootDrive = 'C';
constexpr char kFirstDrive = 'A';
constexpr char kLastFolderDrive = 'Y';  // A..Y are folders of the machine
constexpr char kHostDrive = 'Z';        // Z is the host root
constexpr const char* kDrivePrefix = "drive_";
constexpr const char* kNetworkFolder = "unc";
constexpr const char* kMachineFolder = "korvinst";
constexpr std::size_t kServerAndShare =
    2;  // names of a network path that are not folders of their own
constexpr unsigned char kFirstPrintable = 0x20;

using korvi::platform::environment_text;
using korvi::platform::text::is_separator;
using korvi::platform::text::lower;
using korvi::platform::text::same_without_case;
using korvi::platform::text::upper;

bool less_without_case(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return upper(x) < upper(y); }) ||
         (same_without_case(a, b) && a < b);
}

// The characters that the platform's file systems refuse in a name.
bool is_valid_name(std::string_view name) {
  return std::none_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) < kFirstPrintable ||
           std::string_view("\"*:<>?|").find(c) != std::string_view::npos;
  });
}

std::string home_folder() {
  std::string home = environment_text("HOME");
  if (!home.empty()) return home;
  const passwd* entry = ::getpwuid(::getuid());
  return (entry != nullptr && entry->pw_dir != nullptr) ? std::string(entry->pw_dir)
                                                        : std::string("/");
}

std::string root_from_environment() {
  std::string root = environment_text("KORVI_ROOT");
  if (root.empty()) {
    std::string dataHome = environment_text("XDG_DATA_HOME");
    if (dataHome.empty() || dataHome.front() != '/') dataHome = home_folder() + "/.local/share";
    root = dataHome + "/" + kMachineFolder;
  }
  return host_path::normal(host_path::absolute(root));
}

std::string drive_folder(const std::string& root, char letter) {
  return host_path::joined(root, std::string(kDrivePrefix) + lower(letter));
}

// The machine's root last made sure of: the process-wide record of this view.
struct EnsuredRoot {
  std::mutex lock;
  std::string root;
  char bootDrive = 0;
  bool asItIs = false;  // make no folder (leave_machine_as_is)
};

EnsuredRoot& ensured_root() {
  static EnsuredRoot record;
  return record;
}

// What one look at a host name finds there: nothing, a regular file (a link
// leading to one counts as one, as links among the directories are the
// machine owner's), or something else.
enum class Stands { Nothing, File, Other };

Stands what_stands(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return Stands::Nothing;
  // Only a link needs a second look, at what it leads to.
  if (S_ISLNK(status.st_mode) && ::stat(path.c_str(), &status) != 0) return Stands::Other;
  return S_ISREG(status.st_mode) ? Stands::File : Stands::Other;
}

// A platform name (code page 850) as the host names it: UTF-8.
std::string host_name(std::string_view name) { return korvi::platform::host_text(name); }

// The stored name in `folder` that matches `name` without regard to case,
// in the platform's characters (the case rule applies to them, before the
// conversion): the exact name first, else the smallest matching one, so the
// choice is the same every time on a host that holds several spellings. A
// host name that is no UTF-8 or holds a character code page 850 lacks
// cannot be named from the platform, so it matches nothing.
struct FoundName {
  std::string name;
  Stands stands;
};

std::optional<FoundName> find_name(const std::string& folder, std::string_view name) {
  const Stands exact = what_stands(host_path::joined(folder, host_name(name)));
  if (exact != Stands::Nothing) return FoundName{std::string(name), exact};
  std::optional<std::string> found;
  for (const std::string& stored : host_path::folder_names(folder)) {
    std::optional<std::string> platform = korvi::platform::system_text(stored);
    if (platform && same_without_case(*platform, name) && (!found || *platform < *found))
      found = std::move(platform);
  }
  if (!found) return std::nullopt;
  const Stands stands = what_stands(host_path::joined(folder, host_name(*found)));
  return FoundName{std::move(*found), stands};
}

enum class PathForm { Drive, Network };

struct ParsedPath {
  PathForm form = PathForm::Drive;
  char drive = 0;
  std::vector<std::string_view> names;
  bool trailingSeparator = false;
};

std::vector<std::string_view> split_names(std::string_view rest) {
  std::vector<std::string_view> names;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    if (end > start) names.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

std::optional<ParsedPath> parse(std::string_view path) {
  if (path.empty()) return std::nullopt;
  ParsedPath parsed;
  std::string_view rest = path;
  if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
    parsed.form = PathForm::Network;
    rest = path.substr(2);
  } else if (path.size() >= 2 && path[1] == ':') {
    parsed.drive = upper(path[0]);
    rest = path.substr(2);
  } else {
    parsed.drive = boot_drive();
  }
  parsed.names = split_names(rest);
  parsed.trailingSeparator = !rest.empty() && is_separator(rest.back());
  if (parsed.form == PathForm::Network && parsed.names.empty()) return std::nullopt;
  return parsed;
}

// Where the walk starts: the host folder and platform prefix of the drive or network.
struct WalkStart {
  std::string host;
  std::string platform;
  std::size_t floor = 0;  // names that `..` cannot take away
};

std::optional<WalkStart> walk_start(const ParsedPath& parsed) {
  if (parsed.form == PathForm::Network) {
    return WalkStart{host_path::joined(machine_root(), kNetworkFolder), "\\", kServerAndShare};
  }
  std::string prefix = std::string(1, parsed.drive) + ":";
  if (parsed.drive == kHostDrive) return WalkStart{"/", prefix, 0};
  if (parsed.drive < kFirstDrive || parsed.drive > kLastFolderDrive) return std::nullopt;
  std::string folder = drive_folder(machine_root(), parsed.drive);
  if (!host_path::is_folder(folder)) return std::nullopt;
  return WalkStart{folder, prefix, 0};
}

// The names walked so far, in stored case, and what the last of them is.
struct Walk {
  std::vector<std::string> names;
  bool missing = false;  // a name was not found: the rest stays as written
  bool isFile = false;   // the last name found is a regular file

  std::string host(const std::string& start) const {
    std::string result = start;
    for (const auto& name : names) result = host_path::joined(result, host_name(name));
    return result;
  }
};

bool is_network_head(const ParsedPath& parsed, std::size_t index) {
  return parsed.form == PathForm::Network && index < kServerAndShare;
}

// One step of the walk; false when the path can name nothing from here on.
bool step(Walk& walk, const WalkStart& start, std::string_view name, bool networkHead) {
  if (!is_valid_name(name) || walk.isFile) return false;
  if (name == "." || name == "..") {
    if (walk.missing || networkHead) return false;
    if (name == ".." && walk.names.size() > start.floor) walk.names.pop_back();
    return true;
  }
  if (walk.missing) {
    walk.names.emplace_back(name);
    return true;
  }
  std::string folder = walk.host(start.host);
  std::optional<FoundName> stored = find_name(folder, name);
  if (!stored) {
    walk.missing = true;
    walk.names.emplace_back(name);
    return true;
  }
  walk.names.push_back(std::move(stored->name));
  walk.isFile = stored->stands == Stands::File;
  return true;
}

PathLevel level_of(const ParsedPath& parsed, std::size_t names) {
  if (parsed.form == PathForm::Drive) return names == 0 ? PathLevel::DriveRoot : PathLevel::Entry;
  if (names == 1) return PathLevel::Server;
  return names == kServerAndShare ? PathLevel::Share : PathLevel::Entry;
}

std::string platform_text(const WalkStart& start, const Walk& walk) {
  std::string text = start.platform;
  for (const auto& name : walk.names) text += "\\" + name;
  if (walk.names.empty()) text += "\\";
  return text;
}

}  // namespace

std::string machine_root() {
  std::string root = root_from_environment();
  char boot = boot_drive();
  EnsuredRoot& record = ensured_root();
  std::lock_guard guard(record.lock);
  if (!record.asItIs && (record.root != root || record.bootDrive != boot)) {
    host_path::make_folders(drive_folder(root, boot));
    record.root = root;
    record.bootDrive = boot;
  }
  return root;
}

void leave_machine_as_is(bool asItIs) {
  EnsuredRoot& record = ensured_root();
  std::lock_guard guard(record.lock);
  record.asItIs = asItIs;
  // The folders are looked at again when the setting ends.
  if (!asItIs) record.root.clear();
}

std::string machine_root_named() { return root_from_environment(); }

char boot_drive() {
  std::string value = environment_text("KORVI_BOOT_DRIVE");
  bool letterOnly = value.size() == 1 || (value.size() == 2 && value[1] == ':');
  if (!letterOnly) return kDefaultBootDrive;
  char letter = upper(value[0]);
  return (letter >= kFirstDrive && letter <= kLastFolderDrive) ? letter : kDefaultBootDrive;
}

std::optional<ResolvedPath> resolve(std::string_view platformPath) {
  std::optional<ParsedPath> parsed = parse(platformPath);
  if (!parsed) return std::nullopt;
  std::optional<WalkStart> start = walk_start(*parsed);
  if (!start) return std::nullopt;
  Walk walk;
  for (std::size_t i = 0; i < parsed->names.size(); ++i) {
    if (!step(walk, *start, parsed->names[i], is_network_head(*parsed, i))) return std::nullopt;
  }
  if (walk.isFile && parsed->trailingSeparator) return std::nullopt;
  return ResolvedPath{walk.host(start->host), platform_text(*start, walk),
                      level_of(*parsed, walk.names.size())};
}

std::optional<std::string> to_host(std::string_view platformPath) {
  std::optional<ResolvedPath> resolved = resolve(platformPath);
  if (!resolved) return std::nullopt;
  return resolved->host;
}

namespace {

// A host path as the names of its elements (see host_path::elements).
using Elements = std::vector<std::string>;

// The host names as platform names; a name that has no code page 850 form
// keeps its bytes, which name nothing on the way back.
std::string backslashed(Elements::const_iterator from, Elements::const_iterator to) {
  std::string text;
  for (; from != to; ++from) {
    if (from->empty() || *from == ".") continue;
    if (!text.empty()) text += "\\";
    text += korvi::platform::system_text(*from).value_or(*from);
  }
  return text;
}

// The elements of `path` after `base` when it lies inside it.
std::optional<Elements> inside(const Elements& path, const Elements& base) {
  auto [baseEnd, pathAt] = std::mismatch(base.begin(), base.end(), path.begin(), path.end());
  if (baseEnd != base.end()) return std::nullopt;
  return Elements(pathAt, path.end());
}

// A trailing separator alone is no element of the rest of a path.
bool is_empty(Elements::const_iterator from, Elements::const_iterator to) {
  return from == to || (to - from == 1 && from->empty());
}

std::optional<std::string> in_machine(const Elements& path, const Elements& root) {
  std::optional<Elements> rest = inside(path, root);
  if (!rest || is_empty(rest->begin(), rest->end())) return std::nullopt;
  const std::string& first = rest->front();
  const auto below = rest->begin() + 1;
  if (first == kNetworkFolder) {
    const std::size_t depth =
        is_empty(below, rest->end()) ? 0 : static_cast<std::size_t>(rest->end() - below);
    if (depth < kServerAndShare) return std::nullopt;
    return "\\\\" + backslashed(below, rest->end());
  }
  std::string prefix = kDrivePrefix;
  if (first.size() != prefix.size() + 1 || first.compare(0, prefix.size(), prefix) != 0)
    return std::nullopt;
  char letter = upper(first.back());
  if (letter < kFirstDrive || letter > kLastFolderDrive) return std::nullopt;
  return std::string(1, letter) + ":\\" + backslashed(below, rest->end());
}

}  // namespace

std::string from_host(std::string_view hostPath) {
  const Elements path = host_path::elements(host_path::normal(hostPath));
  // Only naming: the program's own name is taken before a backend is chosen,
  // and a run that ends there leaves no machine behind.
  const std::string root = root_from_environment();
  const std::string canonicalRoot = host_path::canonical_existing_part(root);
  for (const std::string& base : {root, canonicalRoot}) {
    if (base.empty()) continue;
    if (std::optional<std::string> view = in_machine(path, host_path::elements(base))) return *view;
  }
  const bool rooted = !path.empty() && path.front() == "/";
  return "Z:\\" + backslashed(path.begin() + (rooted ? 1 : 0), path.end());
}

std::string existing_drives() {
  std::string root = machine_root();
  std::string letters;
  for (char letter = kFirstDrive; letter <= kLastFolderDrive; ++letter) {
    if (host_path::is_folder(drive_folder(root, letter))) letters += letter;
  }
  letters += kHostDrive;
  return letters;
}

std::vector<std::string> subdirectories(std::string_view platformDirectory) {
  std::vector<std::string> names;
  std::optional<ResolvedPath> resolved = resolve(platformDirectory);
  if (!resolved || !host_path::is_folder(resolved->host)) return names;
  for (const std::string& stored : host_path::folder_names(resolved->host)) {
    std::optional<std::string> name = korvi::platform::system_text(stored);
    if (name && is_valid_name(*name) && name->find('\\') == std::string::npos &&
        host_path::is_folder(host_path::joined(resolved->host, stored))) {
      names.push_back(std::move(*name));
    }
  }
  std::sort(names.begin(), names.end(), less_without_case);
  return names;
}

}  // namespace path_view
