/*
 * Builds the throwaway machine the hardening suites install into, packs their products and
 * inspects what a run left behind. The state shared between calls is on disk: the tree under the
 * temporary root and the object store's database. A run is prepared by emptying the target, then
 * planting the bystanders, since emptying would remove them too. After the run, the bystanders are
 * compared with what was planted and the tree is searched for stray paths.
 */
#include "hardening_fixture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <unistd.h>

#include "platform/desktop/object_store.h"
#include "support/host_file.h"

namespace korvi_test {
namespace {

namespace fs = std::filesystem;

// The folder for TMPDIR: a memory file system when there is one, else the
// value TMPDIR already has.
std::optional<std::string> scratch_folder() {
  const fs::path memory("/dev/shm");
  std::error_code error;
  if (fs::is_directory(memory, error) && ::access(memory.c_str(), W_OK) == 0)
    return memory.string();
  const char* current = std::getenv("TMPDIR");
  // An unset TMPDIR stays nullopt, because a std::string must not be built from a null pointer.
  return current == nullptr ? std::nullopt : std::optional<std::string>(current);
}

// Files of the machine a run may write or that the harness put there.
bool allowed(const fs::path& relative) {
  const std::string first = relative.begin()->string();
  // The store's database and the files SQLite keeps beside it.
  const bool store = first.rfind(fs::path(object_store::store_path()).filename().string(), 0) == 0;
  // Prefix matching lets the database's companions through, such as its name followed by "-wal".
  if (first == "host" || store || first.rfind("run.", 0) == 0) return true;
  if (first != "drive_c") return false;
  auto part = std::next(relative.begin());
  // The walk also reports directories, so drive_c itself must pass. drive_c/TARGET/A.TXT passes by
  // its second part, while drive_c/OTHER is reported.
  return part == relative.end() || part->string() == "TARGET";
}

}  // namespace

std::string install_script() {
  // Holds no answer for a missing directory, so the target must exist before the run.
  return std::string("press Next>>\npress Next>>\ntype 117 ") + TARGET_PATH +
         "\npress Next>>\npress Next>>\npress END\n";
}

std::string install_script_after_box(const std::string& answer) {
  return "press " + answer + "\n" + install_script();
}

// scratch_ is declared before root_, so TMPDIR is already set when TempRoot is constructed.
HardeningMachine::HardeningMachine()
    : scratch_("TMPDIR", scratch_folder()), root_(std::make_unique<TempRoot>()) {
  fs::create_directories(target());
  fs::create_directories(root_->path() / "host");
}

fs::path HardeningMachine::target() const { return root_->path() / "drive_c" / "TARGET"; }

fs::path HardeningMachine::host_file(const std::string& name) const {
  return root_->path() / "host" / name;
}

korvpack::PackManifest hardening_product(std::vector<korvpack::PackFile> files) {
  korvpack::PackManifest m;
  m.title = "Tool";
  m.intro = "Hi\r\n";
  m.licence = "Free\r\n";
  m.defaultDir = "\\TOOL";
  m.files = std::move(files);
  return m;
}

korvpack::PackManifest small_product() {
  constexpr std::uint32_t TIME_STAMP = 0x40000000;
  // Keep the contents short: the damaged-file suite makes up to six or seven installer runs for
  // each byte of the packed records.
  return hardening_product(
      {korvpack::file_from_contents("A.TXT", 'T', "Notes", "notes, notes and notes\r\n",
                                    TIME_STAMP),
       korvpack::file_from_contents("B.EXE", 'P', "Tool", "MZ tool tool tool tool", TIME_STAMP)});
}

void remove_store() {
  const std::string store = object_store::store_path();
  // The empty suffix is the database itself. A write-ahead log or journal left behind could be
  // replayed by SQLite into the next database.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(store + suffix);
}

void HardeningMachine::clear_installation() const {
  fs::remove_all(target());
  fs::create_directories(target());
  remove_store();
}

namespace {

constexpr const char* BYSTANDER_FILE = "KEEP.ME";
constexpr const char* BYSTANDER_CONTENTS = "installed by another product";
const object_store::StoredObject BYSTANDER_OBJECT{2,
                                                  "WPFolder",
                                                  "<WP_DESKTOP>",
                                                  "<OTHER_FOLDER>",
                                                  "Other",
                                                  "MINWIN=DESKTOP;OBJECTID=<OTHER_FOLDER>"};

}  // namespace

void HardeningMachine::plant_bystanders() const {
  root_->write_file(target() / BYSTANDER_FILE, BYSTANDER_CONTENTS);
  // Starting from no store lets the object get the handle BYSTANDER_OBJECT expects, even when
  // planting is repeated.
  remove_store();
  const object_store::StoredObject& o = BYSTANDER_OBJECT;
  if (object_store::create_object(
          {o.className, o.title, o.setup, o.location, object_store::IfExists::Fail}) != o.handle) {
    throw std::runtime_error("the bystander object cannot be made");
  }
}

std::vector<std::string> HardeningMachine::bystanders_lost() const {
  std::vector<std::string> lost;
  const std::string contents = read_host_file(target() / BYSTANDER_FILE);
  if (contents != BYSTANDER_CONTENTS) lost.push_back(BYSTANDER_FILE);
  // A store that cannot be loaded counts as empty, so the bystander object is then reported lost.
  const auto store = object_store::load_store().value_or(std::vector<object_store::StoredObject>{});
  if (std::find(store.begin(), store.end(), BYSTANDER_OBJECT) == store.end())
    lost.push_back(BYSTANDER_OBJECT.objectId);
  return lost;
}

std::vector<std::string> HardeningMachine::written_outside_target() const {
  std::vector<std::string> outside;
  // Directories are entries as well, so even an empty one created outside the target is reported.
  for (const auto& entry : fs::recursive_directory_iterator(root_->path())) {
    const fs::path relative = entry.path().lexically_relative(root_->path());
    if (!allowed(relative)) outside.push_back(relative.string());
  }
  return outside;
}

std::string last_prompt(const InstallerRun& run) {
  const std::vector<std::string> prompts = run.texts_of(100, 104);
  return prompts.empty() ? std::string() : prompts.back();
}

korvpack::Bytes packed_bytes(const korvpack::PackManifest& manifest, const fs::path& scratchFile) {
  korvpack::BuildOptions options;
  options.stubBytes = "stub";
  const korvpack::BuildReport report = korvpack::build_installer(manifest, options, scratchFile);
  // Throws because a value must be returned; the packed file stays at scratchFile afterwards.
  if (report.problem) throw std::runtime_error("korvpack: " + report.problem.text());
  return read_host_bytes(scratchFile);
}

}  // namespace korvi_test
