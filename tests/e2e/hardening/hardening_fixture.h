// What the hardening suites share: an emulated machine on a memory file
// system where there is one (the object store flushes each creation to the
// disk, which would dominate hundreds of runs), the scripted install into
// C:\TARGET, and the check that a run wrote nothing on the machine outside
// its target directory and the object store.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "korvpack/installer_writer.h"
#include "korvpack/pack_manifest.h"
#include "korvpack/records.h"
#include "support/host_file.h"
#include "support/installer_session.h"
#include "support/scoped_env.h"
#include "support/temp_root.h"

namespace korvi_test {

inline constexpr const char* TARGET_PATH = "C:\\TARGET";
inline constexpr const char* CLEAN_PROMPT = "The installation completed without error.";
inline constexpr const char* ERRORS_PROMPT =
    "The installation completed with errors, see the messages";

// Accepts the licence, types C:\TARGET (which exists), installs and ends.
std::string install_script();
// The same, after answering the corrupt-file box with `answer` (OK, Cancel).
std::string install_script_after_box(const std::string& answer);

class HardeningMachine {
 public:
  HardeningMachine();

  const TempRoot& root() const { return *root_; }
  // The host folder of C:\TARGET.
  std::filesystem::path target() const;
  // Where installer files are put: a host folder on the machine's root
  // that the installer reaches on drive Z, outside every emulated drive.
  std::filesystem::path host_file(const std::string& name) const;

  // Empties C:\TARGET and removes the object store, for the next run.
  void clear_installation() const;
  // Puts what another product installed before: a file in C:\TARGET and a
  // folder object in the store. bystanders_lost() names what of them a run
  // removed or changed.
  void plant_bystanders() const;
  std::vector<std::string> bystanders_lost() const;

  // The paths (relative to the root) written outside C:\TARGET, the object
  // store, the host folder and the run's own files.
  std::vector<std::string> written_outside_target() const;

 private:
  ScopedEnv scratch_;  // TMPDIR while the root is made
  std::unique_ptr<TempRoot> root_;
};

// The product the suites pack: "Tool", introduced as "Hi", licensed
// "Free", into \TOOL, with `files`.
korvpack::PackManifest hardening_product(std::vector<korvpack::PackFile> files = {});
// hardening_product with two small files: A.TXT (T, "Notes") and B.EXE (P, "Tool").
korvpack::PackManifest small_product();

// Removes the object store's database and the files beside it.
void remove_store();

// The last text the program set on the prompt line (item 104), or "".
std::string last_prompt(const InstallerRun& run);

// The bytes of a korvpack build of `manifest` behind the stub "stub".
korvpack::Bytes packed_bytes(const korvpack::PackManifest& manifest,
                             const std::filesystem::path& scratchFile);

}  // namespace korvi_test
