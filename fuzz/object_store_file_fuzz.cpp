// A store file as anything may have left it: a damaged or foreign database,
// or no database at all. The store's calls never crash; a file that is no
// database is never written to; a whole store that takes a new folder finds
// it by a look-up afterwards; every text read from it passes the transcript's
// escaping unchanged, as the transcript writes the objects' texts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "platform/desktop/object_store.h"
#include "platform/harness/transcript.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kNewFolderId = "<FUZZ_FOLDER>";
// How every SQLite database file begins; an empty file is an empty database.
constexpr std::string_view kDatabaseMagic{"SQLite format 3\0", 16};

// The machine of the whole fuzzing process, removed when it ends.
struct Setting {
  fs::path machine = scratch_folder() / ("korvi-store-fuzz-" + std::to_string(::getpid()));
  Setting() {
    fs::create_directories(machine);
    ::setenv("KORVI_ROOT", machine.c_str(), 1);
  }
  ~Setting() {
    std::error_code ignored;
    fs::remove_all(machine, ignored);
  }
};

void put_store(const fs::path& store, std::string_view bytes) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    std::error_code ignored;
    fs::remove(store.string() + suffix, ignored);
  }
  std::ofstream(store, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// While it lives, standard error goes nowhere: most inputs are no database,
// and the store says so on every call, thousands of lines a second. Set
// KORVI_FUZZ_STDERR to see the lines (and a sanitizer's report from inside
// the calls) when an input is run again by hand.
class QuietStderr {
 public:
  QuietStderr() {
    if (std::getenv("KORVI_FUZZ_STDERR") != nullptr) return;
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int nowhere = ::open("/dev/null", O_WRONLY);
    if (nowhere >= 0) {
      ::dup2(nowhere, STDERR_FILENO);
      ::close(nowhere);
    }
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

bool escapes_back(const std::string& text) {
  return transcript_unescape(transcript_escape(text)) == text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Setting setting;
  const fs::path store = object_store::store_path();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  put_store(store, bytes);
  const QuietStderr quiet;

  const auto objects = object_store::load_store();
  for (const auto& object : objects.value_or(std::vector<object_store::StoredObject>{})) {
    for (const std::string* text :
         {&object.className, &object.location, &object.objectId, &object.title, &object.setup}) {
      if (!escapes_back(*text)) std::abort();
    }
  }
  const HOBJECT made =
      object_store::create_object({"WPFolder", "Fuzz", std::string("OBJECTID=") + kNewFolderId,
                                   "<WP_DESKTOP>", object_store::IfExists::Update});
  // A file that is no database is left as it was and takes no object.
  if (!bytes.empty() && !bytes.starts_with(kDatabaseMagic) &&
      (made != 0 || bytes_of(store) != bytes))
    std::abort();
  // A damaged database may take the write and fail the look-up (it says so
  // on standard error); a whole one finds what it took.
  if (made != 0 && object_store::store_is_whole() &&
      object_store::query_object(kNewFolderId) != made) {
    std::abort();
  }
  return 0;
}
