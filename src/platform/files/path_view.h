// The path view: the emulated machine's drives and paths on host folders.
//
//   KORVI_ROOT            the machine (default $XDG_DATA_HOME/korvinst, else
//                         ~/.local/share/korvinst), created on first use together
//                         with the boot drive's folder
//   X:\...  (X = A..Y)    $KORVI_ROOT/drive_x/...; the drive exists when its folder does
//   Z:\...                the host root /
//   \\SERVER\SHARE\rest   $KORVI_ROOT/unc/SERVER/SHARE/rest; the share exists when its
//                         folder does
//
// Both separators are taken. Existing names are looked up without regard to
// case and keep their stored case; a missing name stays as written (so that
// it is created so). `..` stops at a drive's (or share's) root. The current
// drive is the boot drive and its current directory is its root: `\APPS`,
// `APPS` and `C:APPS` all mean `C:\APPS` when C is the boot drive. A path that
// goes on through a regular file (`C:\README.TXT\.`) names nothing.
//
// The environment (KORVI_ROOT, XDG_DATA_HOME, HOME, KORVI_BOOT_DRIVE) is read
// on every call, so a test may point KORVI_ROOT at a folder of its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace path_view {

// Where in the machine a path ends.
enum class PathLevel {
  DriveRoot,  // X:\ itself
  Server,     // \\SERVER
  Share,      // \\SERVER\SHARE
  Entry,      // a name inside a drive or share
};

struct ResolvedPath {
  std::string host;      // the host path (the last names may not exist yet)
  std::string platform;  // the full platform path, stored case, e.g. C:\APPS\TOOL (C:\ for a root)
  PathLevel level;
};

// The host folder of the machine, created (with the boot drive's folder) on first use.
std::string machine_root();

// While `asItIs`, machine_root() makes no folder in this process: a caller
// that only looks (a dry run) leaves the machine as it is, then gives the
// setting back.
void leave_machine_as_is(bool asItIs);

// The same folder as the environment names it, made or not: for a look that
// must leave the machine as it is.
std::string machine_root_named();

// The boot drive's letter, 'A'..'Y': KORVI_BOOT_DRIVE when it holds such a
// letter (upper or lower case, an optional colon after it), else 'C'.
char boot_drive();

// Resolves a platform path. Nothing when the path cannot name anything: a
// drive that does not exist, a bad drive letter, a name with a character the
// platform's file systems refuse (" * : < > ? | and control bytes), a path
// going on through a regular file or through a missing directory with `.`
// or `..`, or an empty text.
std::optional<ResolvedPath> resolve(std::string_view platformPath);

// The host path of a platform path (resolve(...).host), nothing as above.
std::optional<std::string> to_host(std::string_view platformPath);

// The platform view of an absolute host path: under a drive's folder
// X:\..., under the network folder \\SERVER\SHARE\..., anything else Z:\...
// (e.g. /home/user/tool-setup.exe -> Z:\home\user\tool-setup.exe). Makes no
// folder of the machine.
std::string from_host(std::string_view hostPath);

// The letters of the existing drives, in order ('Z' always last), e.g. "CDZ".
std::string existing_drives();

// The names of the subdirectories of a platform directory, as stored,
// sorted without regard to case; empty when it is no directory.
std::vector<std::string> subdirectories(std::string_view platformDirectory);

}  // namespace path_view
