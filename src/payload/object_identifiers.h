// Object identifiers of the desktop folder and of each entry's object, and the
// uniqueness rule that varies an entry's identifier until no object bears it.
// Texts are built to their full length: a long title or name is never cut
// beyond what the rules themselves cut.
#pragma once

#include <functional>
#include <string>

#include "platform/api/os2def.h"

namespace korvi {

// "<", at most the first 8 characters of the title, "_FOLDER>", with each ';'
// among them made a '_': the identifier stands in the folder's setup string,
// where a ';' would start a key of the title's choosing. A null title counts
// as empty: "<_FOLDER>".
std::string folder_object_id(const char* titleText);

// "MINWIN=DESKTOP;OBJECTID=" and the folder identifier.
std::string folder_setup_string(const std::string& folderId);

// "<", the name, "_SHORTCUT>", with the first "." replaced by "_". A null name
// counts as empty.
std::string shortcut_object_id(const char* name);

// Looks an identifier up: the handle of the object bearing it, 0 when none.
using ObjectLookUp = std::function<HOBJECT(const char* objectId)>;

// Look-ups made at most: the identifier as formed and its variants A to X.
inline constexpr int MAX_ID_LOOK_UPS = 25;

// The identifier with its third character from the end (the U of
// "_SHORTCUT>") replaced by `letter`.
std::string object_id_variant(const std::string& objectId, char letter);

// The first of the identifier and its variants A to X that the look-up finds
// free; the Y variant, unchecked, when all 25 are taken. `lastFound` receives
// the result of the last look-up made.
std::string unique_object_id(const std::string& objectId, const ObjectLookUp& lookUp,
                             HOBJECT& lastFound);

}  // namespace korvi
