#include "payload/install_manifest.h"

namespace korvi {

InstallManifest* installManifest = nullptr;

}  // namespace korvi
