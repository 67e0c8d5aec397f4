// What an installer file installed, compared with what the machine holds:
// each file decoded and compared byte for byte with the file at its name,
// and an entry's desktop object changed since the installer made it.
// Shared by `remove` (which takes back what is still as installed) and
// `verify` (which only says so).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "korvpack/decoded_files.h"
#include "korvpack/entry_decoder.h"
#include "korvpack/installer_file.h"
#include "platform/desktop/object_store.h"

namespace korvpack {

// True when the file at `host` holds exactly the bytes decoded at `entry`'s
// name.
bool same_as_decoded(EntryDecoder& decoder, const DecodedFiles& decoded, const FileEntry& entry,
                     const std::filesystem::path& host);

// An object not in `taken`, in the folder `folderId`, that bears `entry`'s
// identifier (as formed or a variant) and whose setup names the file in
// `targetPath`, but that is not as the installer made it (entry_object_in
// finds none): changed since.
const object_store::StoredObject* changed_entry_object_in(
    const std::vector<object_store::StoredObject>& objects, const std::vector<HOBJECT>& taken,
    const FileEntry& entry, const std::string& folderId, const std::string& targetPath);

}  // namespace korvpack
