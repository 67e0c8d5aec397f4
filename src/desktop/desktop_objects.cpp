#include "desktop/desktop_objects.h"

#include <algorithm>
#include <string>

#include "core/wizard_view.h"
#include "payload/object_identifiers.h"
#include "payload/setup_strings.h"
#include "payload/entry_name.h"
#include "platform/api/pmwp.h"

namespace korvi {
namespace {

constexpr const char* FOLDER_CLASS = WPFOLDER_CLASS;
constexpr const char* DESKTOP_LOCATION = DESKTOP_OBJECT_ID;
constexpr const char* FOLDER_FAILED = "Error creating application folder on your desktop";
constexpr const char* OBJECT_FAILED = "Error creating application incon in application folder";
constexpr const char* OBJECT_LEFT_OUT = "Not installed: the desktop object of ";

// A lastEntry of 255 or below 0 gives no entries; none beyond the manifest's room.
std::int32_t entries_in_use(const InstallManifest& manifest) {
  return std::min(manifest.entry_count(), InstallManifest::ENTRY_COUNT);
}

// A file refused for its name was not installed: no object may point at
// what that name leads to.
bool has_object(const ManifestEntry& entry, const char* targetPath) {
  return is_installable_entry(entry.name.get(), targetPath) && makes_object(entry.typeLetter);
}

// After a failed creation the remaining objects are not made: one line
// names each file, from entry `first` on, whose object is missing, so that
// the messages say what the failure cost.
void name_objects_left_out(const InstallManifest& manifest, std::int32_t first,
                           const char* targetPath) {
  for (std::int32_t i = first; i < entries_in_use(manifest); ++i) {
    const ManifestEntry& entry = manifest.entries[i];
    if (!has_object(entry, targetPath)) continue;
    add_message_line((OBJECT_LEFT_OUT + std::string(targetPath) + entry.name.get()).c_str());
  }
}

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
  manifest.createdObject =
      WinCreateObject(object->className, object->title.c_str(), object->setup.c_str(),
                      folderId.c_str(), CO_UPDATEIFEXISTS);
  return manifest.createdObject != NULLHANDLE;
}

}  // namespace

DesktopResult create_desktop_objects(InstallManifest& manifest, const char* targetPath) {
  const char* title = manifest.titleText ? manifest.titleText.get() : "";
  const std::string folderId = folder_object_id(title);
  const std::string folderSetup = folder_setup_string(folderId);
  manifest.createdObject = WinCreateObject(FOLDER_CLASS, title, folderSetup.c_str(),
                                           DESKTOP_LOCATION, CO_UPDATEIFEXISTS);
  if (manifest.createdObject == NULLHANDLE) {
    add_message_line(FOLDER_FAILED);
    name_objects_left_out(manifest, 0, targetPath);
    return DesktopResult::FolderFailed;
  }
  for (std::int32_t i = 0; i < entries_in_use(manifest); ++i) {
    if (!is_installable_entry(manifest.entries[i].name.get(), targetPath)) continue;
    if (!create_entry_object(manifest, manifest.entries[i], folderId, targetPath)) {
      add_message_line(OBJECT_FAILED);
      name_objects_left_out(manifest, i, targetPath);
      return DesktopResult::ObjectFailed;
    }
  }
  return DesktopResult::Ok;
}

}  // namespace korvi
