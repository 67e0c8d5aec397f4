#include "platform/desktop/object_store.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/host_file.h"
#include "platform/files/path_view.h"
#include "platform/harness/fault_injection.h"
#include "platform/harness/transcript.h"
// After the host headers, whose macros it undoes.
#include "platform/api/crt.h"

namespace object_store {
namespace {

constexpr const char* kStoreFile = "objects.tsv";
constexpr const char* kTemporarySuffix = ".new-";
constexpr std::string_view kObjectIdKey = "OBJECTID";
constexpr std::string_view kShadowIdKey = "SHADOWID";
constexpr char kFieldSeparator = '\t';
constexpr char kPairSeparator = ';';
constexpr char kKeyEnd = '=';
constexpr std::size_t kFieldCount = 6;
constexpr int kNoFile = -1;
constexpr mode_t kStoreFileMode = 0644;

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_without_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upper(x) == upper(y); });
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::optional<HOBJECT> parse_handle(std::string_view text) {
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value <= kDesktopHandle || value > std::numeric_limits<HOBJECT>::max()) return std::nullopt;
  return static_cast<HOBJECT>(value);
}

bool is_known_class(std::string_view className) {
  return className == kFolderClass || className == kProgramClass || className == kShadowClass;
}

bool is_existing_folder(const StoreContents& contents, std::string_view location) {
  if (location == kDesktopId) return true;
  return std::any_of(contents.objects.begin(), contents.objects.end(), [&](const StoredObject& object) {
    return object.className == kFolderClass && !object.objectId.empty() && object.objectId == location;
  });
}

// A shadow stands for a file-system object that must exist (a file, or a
// directory, which is a file-system object too).
bool shadow_target_exists(std::string_view setup) {
  std::optional<std::string> target = setup_value(setup, kShadowIdKey);
  crt::Stat status{};
  return target && crt::stat(target->c_str(), &status) == 0;
}

HOBJECT next_handle(const StoreContents& contents) {
  HOBJECT highest = kDesktopHandle;
  for (const auto& object : contents.objects) highest = std::max(highest, object.handle);
  return highest == std::numeric_limits<HOBJECT>::max() ? 0 : highest + 1;
}

StoredObject* find_by_id(StoreContents& contents, std::string_view objectId) {
  if (objectId.empty()) return nullptr;
  auto found = std::find_if(contents.objects.begin(), contents.objects.end(),
                            [&](const StoredObject& object) { return object.objectId == objectId; });
  return found == contents.objects.end() ? nullptr : &*found;
}

// Closes a file descriptor at the end of its scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ != kNoFile) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now; false when the close reports an error.
  bool close() {
    int fd = fd_;
    fd_ = kNoFile;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string store_text(const StoreContents& contents) {
  std::string text;
  for (const auto& object : contents.objects) text += format_object(object) + "\n";
  for (const auto& line : contents.unreadLines) text += line + "\n";
  return text;
}

// The rename is made lasting by flushing the folder that holds the entry.
void sync_folder(const std::string& folder) {
  FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() != kNoFile) ::fsync(fd.get());
}

}  // namespace

std::string store_path() { return path_view::machine_root() + "/" + kStoreFile; }

std::string format_object(const StoredObject& object) {
  std::string line = transcript_number(object.handle);
  for (const std::string* field :
       {&object.className, &object.location, &object.objectId, &object.title, &object.setup}) {
    line += kFieldSeparator;
    line += transcript_escape(*field);
  }
  return line;
}

std::optional<StoredObject> parse_object(std::string_view line) {
  std::vector<std::string_view> fields = split(line, kFieldSeparator);
  if (fields.size() != kFieldCount) return std::nullopt;
  std::optional<HOBJECT> handle = parse_handle(fields[0]);
  if (!handle) return std::nullopt;
  StoredObject object;
  object.handle = *handle;
  std::string* texts[] = {&object.className, &object.location, &object.objectId, &object.title, &object.setup};
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    std::optional<std::string> text = transcript_unescape(fields[i + 1]);
    if (!text) return std::nullopt;
    *texts[i] = std::move(*text);
  }
  if (object.className.empty()) return std::nullopt;
  return object;
}

std::optional<StoreContents> load_store() {
  StoreContents contents;
  const std::string path = store_path();
  struct ::stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return contents;
    return std::nullopt;
  }
  if (!S_ISREG(status.st_mode)) return std::nullopt;
  const std::optional<std::string> text = korvi::platform::read_host_file(path);
  if (!text) return std::nullopt;
  std::size_t start = 0;
  while (start < text->size()) {
    std::size_t end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    const std::string line = text->substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    if (std::optional<StoredObject> object = parse_object(line)) {
      contents.objects.push_back(std::move(*object));
    } else {
      contents.unreadLines.push_back(line);
    }
  }
  return contents;
}

bool save_store(const StoreContents& contents) {
  const std::string root = path_view::machine_root();
  const std::string target = root + "/" + kStoreFile;
  const std::string temporary = target + kTemporarySuffix + std::to_string(::getpid());
  {
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kStoreFileMode));
    if (fd.get() == kNoFile) return false;
    using fault_injection::StoreKillPoint;
    fault_injection::pass_store_point(StoreKillPoint::TemporaryOpened);
    // Written in two halves so that a kill can strike in the middle.
    const std::string text = store_text(contents);
    const std::string_view whole(text);
    bool written = write_all(fd.get(), whole.substr(0, whole.size() / 2));
    fault_injection::pass_store_point(StoreKillPoint::HalfWritten);
    written = written && write_all(fd.get(), whole.substr(whole.size() / 2));
    fault_injection::pass_store_point(StoreKillPoint::AllWritten);
    written = written && ::fsync(fd.get()) == 0;
    if (!fd.close() || !written) {
      ::unlink(temporary.c_str());
      return false;
    }
  }
  fault_injection::pass_store_point(fault_injection::StoreKillPoint::Closed);
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  fault_injection::pass_store_point(fault_injection::StoreKillPoint::Renamed);
  sync_folder(root);
  return true;
}

std::optional<std::string> setup_value(std::string_view setup, std::string_view key) {
  std::optional<std::string> value;
  for (std::string_view pair : split(setup, kPairSeparator)) {
    std::size_t equals = pair.find(kKeyEnd);
    if (equals != std::string_view::npos && same_without_case(pair.substr(0, equals), key)) {
      value = std::string(pair.substr(equals + 1));
    }
  }
  return value;
}

HOBJECT create_object(const CreateRequest& request) {
  if (!is_known_class(request.className)) return 0;
  if (request.className == kShadowClass && !shadow_target_exists(request.setup)) return 0;
  std::optional<StoreContents> loaded = load_store();
  if (!loaded) return 0;
  StoreContents& contents = *loaded;
  if (!is_existing_folder(contents, request.location)) return 0;

  const std::string objectId = setup_value(request.setup, kObjectIdKey).value_or(std::string());
  // The desktop's identifier belongs to the desktop.
  if (objectId == kDesktopId) return 0;
  StoredObject* existing = find_by_id(contents, objectId);
  if (existing != nullptr && request.ifExists == IfExists::Fail) return 0;
  if (existing != nullptr && request.ifExists == IfExists::Update) {
    existing->title = request.title;
    existing->location = request.location;
    existing->setup = request.setup;
    return save_store(contents) ? existing->handle : 0;
  }
  if (existing != nullptr) {
    contents.objects.erase(contents.objects.begin() + (existing - contents.objects.data()));
  }
  StoredObject object{next_handle(contents), request.className, request.location, objectId, request.title,
                      request.setup};
  if (object.handle == 0) return 0;
  contents.objects.push_back(object);
  return save_store(contents) ? object.handle : 0;
}

HOBJECT query_object(std::string_view objectId) {
  if (objectId == kDesktopId) return kDesktopHandle;
  std::optional<StoreContents> contents = load_store();
  if (!contents) return 0;
  StoredObject* found = find_by_id(*contents, objectId);
  return found == nullptr ? 0 : found->handle;
}

}  // namespace object_store
