/*
 * Ties stored desktop objects to package entries by rebuilding what the installer would make for
 * an entry and comparing the result with what the store holds. The same comparison works in two
 * directions: with a known target path it finds an entry's object, and with an unknown one it
 * tests a path cut from an object's setup string. The target directory is settled first, from the
 * caller, the objects or the package default, since looking up an entry's object needs the path
 * formed from it.
 */
#include "korvpack/product_objects.h"

#include <algorithm>

#include "core/layout.h"
#include "payload/object_identifiers.h"
#include "payload/setup_strings.h"
#include "platform/host/text_case.h"
#include "platform/files/path_view.h"

namespace korvpack {

namespace {

using korvi::platform::text::same_without_case;
using object_store::StoredObject;

constexpr char PATH_SEPARATOR = '\\';
constexpr char FIRST_VARIANT = 'A';
constexpr char LAST_VARIANT = 'Y';  // the installer's last, unchecked variant
// The setup keys that hold an installed file's path; a command's is behind "/K ".
constexpr const char* PATH_KEYS[] = {"SHADOWID", "EXENAME", "PARAMETERS"};
constexpr std::string_view COMMAND_SWITCH = "/K ";

// Whether `object` is the one the installer makes for `entry` under the identifier `id`.
bool made_for(const StoredObject& object, const FileEntry& entry, const std::string& id,
              const std::string& folderId, const std::string& targetPath) {
  // No expected object means no match. Class, location, identifier and title must be equal
  // exactly; only the setup string is compared without case, so a path stored in other capitals
  // still matches.
  const std::optional<korvi::EntryObject> expected =
      korvi::entry_object({entry.typeLetter, entry.name->c_str(), entry.title.value_or("").c_str(),
                           targetPath.c_str(), id});
  return expected && object.className == expected->className && object.location == folderId &&
         object.objectId == id && object.title == expected->title &&
         same_without_case(object.setup, expected->setup);
}

// The identifier as formed and its variants, in the installer's order.
std::vector<std::string> entry_identifiers(const FileEntry& entry) {
  const std::string base = korvi::shortcut_object_id(entry.name->c_str());
  std::vector<std::string> ids = {base};
  // A to Y gives 25 variants, so with the plain identifier in front each entry has 26 candidates.
  for (char variant = FIRST_VARIANT; variant <= LAST_VARIANT; ++variant)
    ids.push_back(korvi::object_id_variant(base, variant));
  return ids;
}

// The target paths (ending in a backslash) that `object` could have been
// made with for `entry`: cut from the paths its setup string holds.
std::optional<std::string> target_path_of(const StoredObject& object, const FileEntry& entry,
                                          const std::string& folderId) {
  // The leading separator keeps TOOL.EXE from matching the end of MYTOOL.EXE. For
  // C:\APPS\TOOL\TOOL.EXE, 21 characters long, cutting the 8 of the name leaves the 13 of
  // C:\APPS\TOOL\, final backslash included.
  const std::string tail = PATH_SEPARATOR + *entry.name;
  for (const char* key : PATH_KEYS) {
    std::string path = object_store::setup_value(object.setup, key).value_or("");
    if (path.rfind(COMMAND_SWITCH, 0) == 0) path.erase(0, COMMAND_SWITCH.size());
    // The length test comes first because the unsigned subtraction after it would wrap for a
    // shorter path.
    if (path.size() <= tail.size() ||
        !same_without_case(std::string_view(path).substr(path.size() - tail.size()), tail))
      continue;
    const std::string targetPath = path.substr(0, path.size() - entry.name->size());
    // A fitting file name is not enough: the whole object is rebuilt under the cut path, and a
    // mismatch moves on to the next key.
    if (made_for(object, entry, object.objectId, folderId, targetPath)) return targetPath;
  }
  return std::nullopt;
}

bool is_variant_of(const std::string& id, const FileEntry& entry) {
  const std::vector<std::string> ids = entry_identifiers(entry);
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::string without_end_separator(std::string path) {
  while (path.size() > 1 && (path.back() == PATH_SEPARATOR || path.back() == '/')) path.pop_back();
  return path;
}

}  // namespace

const StoredObject* entry_object_in(const std::vector<StoredObject>& objects,
                                    const std::vector<HOBJECT>& taken, const FileEntry& entry,
                                    const std::string& folderId, const std::string& targetPath) {
  // Identifiers form the outer loop, so the plain one wins over variant A wherever the two stand
  // in the store. The pointer returned points into `objects` and lasts only as long as that vector
  // is unchanged.
  for (const std::string& id : entry_identifiers(entry)) {
    for (const StoredObject& object : objects) {
      if (made_for(object, entry, id, folderId, targetPath) &&
          std::find(taken.begin(), taken.end(), object.handle) == taken.end()) {
        return &object;
      }
    }
  }
  return nullptr;
}

bool is_product_folder(const StoredObject& object, const std::string& title) {
  const std::string folderId = korvi::folder_object_id(title.c_str());
  return object.className == object_store::kFolderClass &&
         object.location == object_store::kDesktopId && object.objectId == folderId &&
         object.title == title && object.setup == korvi::folder_setup_string(folderId);
}

InstalledTarget find_target(const std::optional<std::string>& given,
                            const std::vector<StoredObject>& objects,
                            const PayloadContents& contents) {
  if (given) return {without_end_separator(*given), TargetSource::Given};
  const std::string folderId = korvi::folder_object_id(contents.title.c_str());
  std::optional<std::string> named;
  bool disagree = false;
  for (const FileEntry& entry : contents.entries) {
    if (!entry.name || entry.name->empty() || !korvi::makes_object(entry.typeLetter)) continue;
    for (const StoredObject& object : objects) {
      if (object.location != folderId || !is_variant_of(object.objectId, entry)) continue;
      const std::optional<std::string> found = target_path_of(object, entry, folderId);
      if (!found) continue;
      if (named && !same_without_case(*named, *found)) disagree = true;
      if (!named) named = found;
    }
  }
  if (named && !disagree) return {without_end_separator(*named), TargetSource::Objects};
  return {
      without_end_separator(std::string(1, path_view::boot_drive()) + ":" + contents.defaultDir),
      named ? TargetSource::ObjectsDisagree : TargetSource::Default};
}

std::string target_path(const InstalledTarget& target) { return target.path + PATH_SEPARATOR; }

std::string describe_target(const InstalledTarget& target) {
  // A drive's root as "C:\", not "C:", which names the drive's current directory.
  const std::string shown = target.path + (target.path.size() == 2 ? "\\" : "");
  switch (target.source) {
    case TargetSource::Given: return shown + " (given)";
    case TargetSource::Objects: return shown + " (where the product's desktop objects point)";
    case TargetSource::Default:
      return shown +
             " (the package's default directory: no desktop object of the product names one)";
    case TargetSource::ObjectsDisagree:
      return shown +
             " (the package's default directory: the product's desktop objects name more than one)";
  }
  return shown;
}

}  // namespace korvpack
