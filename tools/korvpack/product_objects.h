// The desktop objects the installer made for a product, found again in the
// store: each entry's object by class, folder, identifier (as formed or one
// of its uniqueness variants), title and setup string; the product's
// folder; and the target directory those objects name, since each names
// its installed file's path (SHADOWID, EXENAME with STARTUPDIR, PARAMETERS).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "korvpack/installer_file.h"
#include "platform/desktop/object_store.h"

namespace korvpack {

// The stored object the installer made for `entry` in the folder
// `folderId` with the target path `targetPath` (ending in a backslash),
// among `objects` not in `taken`; null when none is.
const object_store::StoredObject* entry_object_in(
    const std::vector<object_store::StoredObject>& objects, const std::vector<HOBJECT>& taken,
    const FileEntry& entry, const std::string& folderId, const std::string& targetPath);

// True for the desktop folder the installer makes for the product `title`.
bool is_product_folder(const object_store::StoredObject& object, const std::string& title);

enum class TargetSource {
  Given,            // --target
  Objects,          // the one directory the product's objects name
  Default,          // no object of the product names one: the default directory
  ObjectsDisagree,  // they name more than one: the default directory
};

struct InstalledTarget {
  std::string path;  // the platform path, without a separator at its end ("C:" for a root)
  TargetSource source = TargetSource::Default;
};

// The target of the product of `contents`: `given`, else the directory its
// objects agree on, else the boot drive and the default directory.
InstalledTarget find_target(const std::optional<std::string>& given,
                            const std::vector<object_store::StoredObject>& objects,
                            const PayloadContents& contents);

// "PATH (why it is the target)", for the first line of a removal.
std::string describe_target(const InstalledTarget& target);

// The target path as the installer holds it, ending in a backslash.
std::string target_path(const InstalledTarget& target);

}  // namespace korvpack
