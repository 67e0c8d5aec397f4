// `korvpack remove`: an installation taken back from the installer file
// alone. Each file of the package is decoded and compared with the file at
// its name in the target directory: the same bytes are removed, a changed
// file is kept and named. The desktop objects the installation made
// (matched by class, location, title and setup as the installer builds
// them, any uniqueness variant of their identifiers) go in one transaction.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace korvpack {

// One thing a removal did or would do, for `remove --json`: the same as its
// line says. Texts as stored (code page 850).
struct RemovedItem {
  std::string action;  // "removed", "would-remove", "kept", "not-there"
  std::string kind;    // "file", "desktop-object", "desktop-folder", "folder"
  std::string path;    // a file's or the folder's platform path; empty for objects
  std::string title;   // an object's or desktop folder's
  std::string objectId;
  unsigned long handle = 0;  // an object's or desktop folder's; 0 for files
  std::string why;           // of what is kept
};

struct RemoveRequest {
  std::filesystem::path installer;
  std::optional<std::string>
      target;           // the platform path; default: boot drive and default directory
  bool dryRun = false;  // say what would go, change nothing
  std::vector<RemovedItem>* items = nullptr;  // when given, each line's item too
  std::string* foundTarget = nullptr;         // when given, the target found (platform path)
};

enum class RemoveOutcome {
  AllRemoved,     // everything of the package went (or was not there)
  SomethingKept,  // a changed file, or the target still holds other files
  Failed,         // the installer file or the store could not be used
};

// Works on the emulated machine that KORVI_ROOT names.
RemoveOutcome remove_package(const RemoveRequest& request, std::ostream& out, std::ostream& err);

}  // namespace korvpack
