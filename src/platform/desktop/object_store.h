// The desktop object store: the objects that WinCreateObject made, kept in
// the SQLite database $KORVI_ROOT/desktop.db so that they outlive the
// installer, in one table:
//
//   objects(handle INTEGER PRIMARY KEY, class TEXT, location TEXT,
//           object_id TEXT, title TEXT, setup TEXT)
//
// The texts are UTF-8 (PRAGMA user_version 1), converted from and to code
// page 850 at the connection's edge; a store of an earlier version holds the
// platform's bytes (user_version 0), is read as it is and turned into UTF-8
// by its first creation. SETUP is the whole setup
// string last applied, OBJECT_ID the value of its OBJECTID key ("" when it
// has none). The desktop <WP_DESKTOP> is handle 1: it always exists and is
// no row of the table. A row whose handle is not above 1 or beyond the
// handles of the platform is no object: nothing finds it.
//
// Each creation is one write transaction that takes the database before it
// looks anything up, so processes that create objects at the same time wait
// for each other and never lose each other's objects. A look-up takes the
// same lock and keeps it for the process's next creation (store_session.h), so
// that a look-up and the creation it decides are one step as well. A store
// that cannot be opened, is no database or is a symbolic link is never
// written to: the operation fails and says why on standard error.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/os2def.h"
#include "platform/api/pmwp.h"

namespace object_store {

inline constexpr HOBJECT kDesktopHandle = 1;
inline constexpr std::string_view kDesktopId = DESKTOP_OBJECT_ID;
inline constexpr std::string_view kFolderClass = WPFOLDER_CLASS;
inline constexpr std::string_view kProgramClass = WPPROGRAM_CLASS;
inline constexpr std::string_view kShadowClass = WPSHADOW_CLASS;

struct StoredObject {
  HOBJECT handle = 0;
  std::string className;
  std::string location;
  std::string objectId;
  std::string title;
  std::string setup;
  bool operator==(const StoredObject&) const = default;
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

// The host path of the store's database.
std::string store_path();

// Every object of the store in the order of their handles; empty when there
// is no store, nothing when it cannot be read. Why it cannot goes into `why`
// when given (for a caller with its own way of saying it), else one line on
// standard error.
std::optional<std::vector<StoredObject>> load_store(std::string* why = nullptr);

// True when there is no store or the database passes SQLite's integrity check.
bool store_is_whole();

// The value of `key` (compared without case) in a setup string of
// KEY=VALUE pairs separated by ';'; the last one when the key repeats.
std::optional<std::string> setup_value(std::string_view setup, std::string_view key);

// Creates (or replaces or updates) an object and answers its handle, 0 when
// it fails: an unknown class, a location that is no existing folder's
// identifier, a shadow whose SHADOWID names nothing, an object bearing the
// OBJECTID with IfExists::Fail, or a store that cannot be used. A new object
// takes the handle next above the highest stored. An update keeps the
// object's handle and class and takes the new title, location and setup
// string; a replacement removes the object and makes a new one.
HOBJECT create_object(const CreateRequest& request);

// Removes the objects of `handles` in one transaction: all of them or, when
// the store cannot be used or one is not there, none (false). No store and
// no handles is nothing to do.
bool remove_objects(const std::vector<HOBJECT>& handles);

// A removal whose other effects (files deleted on the host) must keep in
// step with the store: the write transaction is taken (BEGIN IMMEDIATE)
// before `choose` reads the objects, so no other process changes them until
// the commit. `choose` sees every object, may act on the host meanwhile, and
// answers the handles to remove (each must be there). False, with `why`,
// when the store cannot be written (`choose` is then never called) or the
// removal or the commit fails (nothing is removed). Without a store `choose`
// sees no objects and nothing is written.
using RemovalChoice = std::function<std::vector<HOBJECT>(const std::vector<StoredObject>&)>;
bool remove_chosen_objects(const RemovalChoice& choose, std::string& why);

// The handle of the object bearing `objectId`, 0 when none does. The
// store's write lock stays taken for the creation behind the look-up.
HOBJECT query_object(std::string_view objectId);

}  // namespace object_store
