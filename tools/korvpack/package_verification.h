// `korvpack verify`: the installation of an installer file's package on the
// emulated machine checked with remove's comparison, nothing written: each
// file intact, changed or missing, each desktop object present, changed or
// missing, the target folder and the desktop folder present or missing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <cstdint>

namespace korvpack {

enum class Finding { Intact, Changed, Missing };  // Intact: an object or folder is present

struct VerifiedFile {
  std::string path;  // the platform path, C:\APPS\TOOL\TOOL.EXE
  Finding state = Finding::Missing;
};

struct VerifiedObject {
  std::string file;          // the platform path of the file it is made for
  std::string title;         // as the installer forms it (missing) or as stored
  std::string objectId;      // as stored; empty when missing
  std::uint32_t handle = 0;  // the object's handle; 0 when missing
  Finding state = Finding::Missing;
};

enum class VerifyVerdict {
  Intact,        // every file intact, every object and both folders present
  Damaged,       // something changed or missing
  NotInstalled,  // no file, no object and no desktop folder of the package there
  Failed,        // `error` says why
};

struct Verification {
  VerifyVerdict verdict = VerifyVerdict::Failed;
  std::string error;
  std::string title;   // the product's, as stored (code page 850)
  std::string target;  // the platform path of the target directory
  std::vector<VerifiedFile> files;
  std::vector<VerifiedObject> objects;
  Finding folder = Finding::Missing;         // the target directory
  Finding desktopFolder = Finding::Missing;  // the product's folder on the desktop
  std::uint32_t desktopFolderHandle = 0;
};

// Works on the emulated machine that KORVI_ROOT names; reads only.
Verification verify_package(const std::filesystem::path& installer,
                            const std::optional<std::string>& target);

}  // namespace korvpack
