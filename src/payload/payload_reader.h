// The payload directory reader: one backward walk over the payload chain,
// from the last record's length field in front of the trailer to the
// payload head, filling the install manifest. On its way it shows the
// introduction (static 103, prompt 104) and puts the licence into the
// message list, on the dialog of wizardDialog, and sets `progress` of the
// shared state block to 10 when it meets the introduction.
//
// The walk reads only what lies inside the installer file and never more
// than a record holds. A walk that ends anywhere but at the payload head (a
// record length under 8 or one that would start the record in front of the
// file's first bytes, an unknown tag, which is also what a length into the
// program's bytes meets, a record too short for its kind, a failed read)
// has not read the package: one message line says so. Texts are terminated even when their body
// lacks the terminator, and cut at the bounds of layout.h (MAX_SHORT_TEXT for the title and a
// file-name record, MAX_DISPLAY_TEXT for the introduction and the licence), so that no record's
// length decides how much is held. File records beyond the manifest's 40 entries are skipped (the
// texts in front of them are still read) and one line says so.
#pragma once

#include <cstdio>

#include "core/limits.h"
#include "payload/install_manifest.h"

namespace korvi {

inline constexpr const char* PAYLOAD_DAMAGED_TEXT =
    "The installer file is damaged: part of its contents cannot be read";
inline constexpr const char* TOO_MANY_FILES_TEXT =
    "This package holds more than 40 files: only 40 of them can be installed";
static_assert(mentions(TOO_MANY_FILES_TEXT, MAX_FILES));

// Fills `manifest`, freshly constructed, from `installerFile`. Answers 0 in
// every case.
int read_payload_directory(InstallManifest& manifest, std::FILE* installerFile);

}  // namespace korvi
