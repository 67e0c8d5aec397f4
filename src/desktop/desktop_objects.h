// The desktop folder, titled with the product title, and one object per
// manifest entry, chosen by its type letter.
#pragma once

#include "payload/install_manifest.h"

namespace korvi {

// A failure's line is followed by one line for each file whose object was
// then not made ("Not installed: the desktop object of PATH").
enum class DesktopResult {
  Ok,            // the folder and every entry's object exist
  FolderFailed,  // "Error creating application folder on your desktop" was added
  ObjectFailed,  // "Error creating application incon in application folder" was added
};

DesktopResult create_desktop_objects(InstallManifest& manifest, const char* targetPath);

}  // namespace korvi
