/*
 * Builds the temporary machine on which the installer runs, with scripts for those runs and checks
 * of what they left behind. Everything lives under one root: the target directory on drive C, the
 * object store and a host folder. A test may clear the installation, plant a foreign file and
 * object, run the installer, and then ask which of the two were lost and which paths appeared
 * outside the target. Planting has to follow clearing, since clearing removes the whole target and
 * the store.
 */
#include "hardening_fixture.h"

#include "platform/desktop/object_store.h"
#include "support/host_file.h"

#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace korvi_test {
namespace {

namespace fs = std::filesystem;

// The folder for TMPDIR: a memory file system when there is one, else the
// value TMPDIR already has.
std::optional<std::string> scratch_folder() {
  const fs::path memory("/dev/shm");
  std::error_code error;
  // The error_code form answers false for a missing folder instead of throwing; access then rules
  // out a folder that exists but cannot be written.
  if (fs::is_directory(memory, error) && ::access(memory.c_str(), W_OK) == 0) return memory.string();
  const char* current = std::getenv("TMPDIR");
  return current == nullptr ? std::nullopt : std::optional<std::string>(current);
}

// Files of the machine a run may write or that the harness put there.
bool allowed(const fs::path& relative) {
  // Judges by the first path component, which the relative path must have.
  const std::string first = relative.begin()->string();
  if (first == "host" || first == "objects.tsv" || first.rfind("run.", 0) == 0) return true;
  if (first != "drive_c") return false;
  auto part = std::next(relative.begin());
  // Accepts drive_c itself and all that lies below drive_c/TARGET; drive_c/OTHER/X is reported.
  return part == relative.end() || part->string() == "TARGET";
}

}  // namespace

std::string install_script() {
  return std::string("press Next>>\npress Next>>\ntype 117 ") + TARGET_PATH +
         "\npress Next>>\npress Next>>\npress END\n";
}

// The box comes up before the first page, so its answer has to precede the usual key presses.
std::string install_script_after_box(const std::string& answer) {
  return "press " + answer + "\n" + install_script();
}

HardeningMachine::HardeningMachine()
    : scratch_("TMPDIR", scratch_folder()), root_(std::make_unique<TempRoot>()) {
  fs::create_directories(target());
  fs::create_directories(root_->path() / "host");
}

fs::path HardeningMachine::target() const { return root_->path() / "drive_c" / "TARGET"; }

fs::path HardeningMachine::host_file(const std::string& name) const { return root_->path() / "host" / name; }

void HardeningMachine::clear_installation() const {
  // Recreated at once, because later runs expect the target to exist.
  fs::remove_all(target());
  fs::create_directories(target());
  fs::remove(root_->path() / "objects.tsv");
}

namespace {

constexpr const char* BYSTANDER_FILE = "KEEP.ME";
constexpr const char* BYSTANDER_CONTENTS = "installed by another product";
// Its id differs from its title, and bystanders_lost reports the id.
const object_store::StoredObject BYSTANDER_OBJECT{
    2, "WPFolder", "<WP_DESKTOP>", "<OTHER_FOLDER>", "Other", "MINWIN=DESKTOP;OBJECTID=<OTHER_FOLDER>"};

}  // namespace

void HardeningMachine::plant_bystanders() const {
  root_->write_file(target() / BYSTANDER_FILE, BYSTANDER_CONTENTS);
  root_->write_file(object_store::store_path(), object_store::format_object(BYSTANDER_OBJECT) + "\n");
}

std::vector<std::string> HardeningMachine::bystanders_lost() const {
  std::vector<std::string> lost;
  // Compared by contents, so a file that was overwritten counts as lost just like one that was
  // deleted.
  const std::string contents = read_host_file(target() / BYSTANDER_FILE);
  if (contents != BYSTANDER_CONTENTS) lost.push_back(BYSTANDER_FILE);
  const std::optional<object_store::StoreContents> store = object_store::load_store();
  bool kept = false;
  // A store that cannot be loaded is treated as empty, which reports the object as lost.
  for (const auto& object : store ? store->objects : std::vector<object_store::StoredObject>{}) {
    // Compares the whole formatted line, so an object that kept its id but had another field
    // changed is lost as well.
    kept = kept || object_store::format_object(object) == object_store::format_object(BYSTANDER_OBJECT);
  }
  if (!kept) lost.push_back(BYSTANDER_OBJECT.objectId);
  return lost;
}

std::vector<std::string> HardeningMachine::written_outside_target() const {
  std::vector<std::string> outside;
  for (const auto& entry : fs::recursive_directory_iterator(root_->path())) {
    // Made relative by text alone, without following links, so an entry is judged by where it
    // stands in the root.
    const fs::path relative = entry.path().lexically_relative(root_->path());
    if (!allowed(relative)) outside.push_back(relative.string());
  }
  return outside;
}

std::string last_prompt(const InstallerRun& run) {
  const std::vector<std::string> prompts = run.texts_of(100, 104);
  // An empty string means that the run never showed a prompt.
  return prompts.empty() ? std::string() : prompts.back();
}

korvpack::Bytes packed_bytes(const korvpack::PackManifest& manifest, const fs::path& scratchFile) {
  korvpack::BuildOptions options;
  options.stubBytes = "stub";
  const korvpack::BuildReport report = korvpack::build_installer(manifest, options, scratchFile);
  // Throws so that a test cannot go on with bytes from a failed build.
  if (!report.ok) throw std::runtime_error("korvpack: " + report.error);
  return read_host_bytes(scratchFile);
}

}  // namespace korvi_test
