#include "desktop/desktop_objects.h"

#include <algorithm>
#include <string>

#include "core/wizard_view.h"
#include "desktop/object_identifiers.h"
#include "desktop/setup_strings.h"
#include "payload/entry_name.h"
#include "platform/api/pmwp.h"

namespace korvi {
namespace {

constexpr const char* FOLDER_CLASS = "WPFolder";
constexpr const char* DESKTOP_LOCATION = "<WP_DESKTOP>";
constexpr const char* FOLDER_FAILED = "Error creating application folder on your desktop";
constexpr const char* OBJECT_FAILED = "Error creating application incon in application folder";

HOBJECT look_up_object(const char* objectId) { return WinQueryObject(objectId); }

// Creates the entry's object in the folder; false when the creation failed.
// An entry of the letter U makes the look-ups only and counts as done.
bool create_entry_object(InstallManifest& manifest, const ManifestEntry& entry,
                         const std::string& folderId, const char* targetPath) {
  const std::string id =
      unique_object_id(shortcut_object_id(entry.name.get()), look_up_object, manifest.foundObject);
  const auto object = entry_object({.typeLetter = entry.typeLetter,
                                    .name = entry.name.get(),
                                    .title = entry.title.get(),
                                    .targetPath = targetPath,
                                    .objectId = id});
  if (!object) return true;
  manifest.createdObject = WinCreateObject(object->className, object->title.c_str(),
                                           object->setup.c_str(), folderId.c_str(), CO_UPDATEIFEXISTS);
  return manifest.createdObject != NULLHANDLE;
}

}  // namespace

DesktopResult create_desktop_objects(InstallManifest& manifest, const char* targetPath) {
  const char* title = manifest.titleText ? manifest.titleText.get() : "";
  const std::string folderId = folder_object_id(title);
  const std::string folderSetup = folder_setup_string(folderId);
  manifest.createdObject =
      WinCreateObject(FOLDER_CLASS, title, folderSetup.c_str(), DESKTOP_LOCATION, CO_UPDATEIFEXISTS);
  if (manifest.createdObject == NULLHANDLE) {
    add_message_line(FOLDER_FAILED);
    return DesktopResult::FolderFailed;
  }
  // A lastEntry of 255 or below 0 gives no entries; none beyond the manifest's room.
  const std::int32_t count = std::min(manifest.entry_count(), InstallManifest::ENTRY_COUNT);
  for (std::int32_t i = 0; i < count; ++i) {
    // A file refused for its name was not installed: no object may point at
    // what that name leads to.
    if (!is_installable_entry(manifest.entries[i].name.get(), targetPath)) continue;
    if (!create_entry_object(manifest, manifest.entries[i], folderId, targetPath)) {
      add_message_line(OBJECT_FAILED);
      return DesktopResult::ObjectFailed;
    }
  }
  return DesktopResult::Ok;
}

}  // namespace korvi
