#include "payload/install_manifest.h"

#include <new>

namespace korvi {

InstallManifest* installManifest = nullptr;

InstallManifest* create_install_manifest() {
  destroy_install_manifest();
  installManifest = new (std::nothrow) InstallManifest;
  return installManifest;
}

void destroy_install_manifest() {
  delete installManifest;  // the members release the texts they own
  installManifest = nullptr;
}

}  // namespace korvi
