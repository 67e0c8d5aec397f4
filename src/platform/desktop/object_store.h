// The desktop object store: the objects that WinCreateObject made, kept in
// $KORVI_ROOT/objects.tsv so that they outlive the installer, one a line:
//
//   HANDLE <tab> CLASS <tab> LOCATION <tab> OBJECTID <tab> TITLE <tab> SETUP
//
// HANDLE in decimal; the texts escaped as in the transcript (transcript.h);
// SETUP is the whole setup string last applied, OBJECTID the value of its
// OBJECTID key (empty when it has none). The desktop <WP_DESKTOP> always
// exists and is no line of the file. A line that cannot be read is skipped
// and written back as it stands, so nothing in the file is lost.
//
// The file is read afresh by every operation (another process may have
// changed it) and replaced atomically: written beside it, flushed to the
// disk, then renamed over it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/os2def.h"

namespace object_store {

inline constexpr HOBJECT kDesktopHandle = 1;
inline constexpr std::string_view kDesktopId = "<WP_DESKTOP>";
inline constexpr std::string_view kFolderClass = "WPFolder";
inline constexpr std::string_view kProgramClass = "WPProgram";
inline constexpr std::string_view kShadowClass = "WPShadow";

struct StoredObject {
  HOBJECT handle = 0;
  std::string className;
  std::string location;
  std::string objectId;
  std::string title;
  std::string setup;
};

struct StoreContents {
  std::vector<StoredObject> objects;       // in file order
  std::vector<std::string> unreadLines;    // damaged lines, kept as they stand
};

// What to do when an object already bears the setup string's OBJECTID.
enum class IfExists { Fail, Replace, Update };

struct CreateRequest {
  std::string className;
  std::string title;
  std::string setup;
  std::string location;
  IfExists ifExists = IfExists::Fail;
};

// The host path of the store file.
std::string store_path();

// The store's contents; empty when the file does not exist, nothing when it
// exists but cannot be read (so that no write replaces what it holds).
std::optional<StoreContents> load_store();

// Replaces the store file atomically; false (the old file untouched) when it cannot be written.
bool save_store(const StoreContents& contents);

// One line of the file (without its line end), and back; nothing for a damaged line.
std::string format_object(const StoredObject& object);
std::optional<StoredObject> parse_object(std::string_view line);

// The value of `key` (compared without case) in a setup string of
// KEY=VALUE pairs separated by ';'; the last one when the key repeats.
std::optional<std::string> setup_value(std::string_view setup, std::string_view key);

// Creates (or replaces or updates) an object and answers its handle, 0 when
// it fails: an unknown class, a location that is no existing folder's
// identifier, a shadow whose SHADOWID names nothing, an object bearing the
// OBJECTID with IfExists::Fail, or a store that cannot be read or written. An update
// keeps the object's handle and class and takes the new title, location and
// setup string.
HOBJECT create_object(const CreateRequest& request);

// The handle of the object bearing `objectId`, 0 when none does.
HOBJECT query_object(std::string_view objectId);

}  // namespace object_store
