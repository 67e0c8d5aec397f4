// The line that names a file of the package that was not installed whole,
// and why, for the list of failures at the end of the installation.
#pragma once

#include <string>

#include "extract/file_extraction.h"
#include "payload/install_manifest.h"

namespace korvi {

// `targetPath` ends in its backslash. Empty when nothing failed.
std::string failure_line(const ManifestEntry& entry, const ExtractionOutcome& outcome,
                         const char* targetPath);

}  // namespace korvi
