// Which entry names the installer writes: a name from the payload may have
// inner directory parts, but never one that leads out of the target
// directory (a drive letter, a leading backslash or slash, which covers the
// network form, or any ".." part), never an empty one, and never one with a
// ';': the name stands in its desktop object's setup string, where a ';'
// would start keys of the package's choosing (another object's OBJECTID).
#pragma once

#include <cstddef>
#include <string_view>

#include "core/limits.h"

namespace korvi {

// Why an entry name is not safe, the first that applies in this order.
enum class EntryNameProblem {
  None,
  Empty,              // names the target directory itself, not a file in it
  Drive,              // starts with a drive letter and a colon
  SetupKeySeparator,  // holds a ';'
  LeadingSeparator,   // starts with a backslash or slash
  ParentPart,         // has a ".." part
};

EntryNameProblem entry_name_problem(std::string_view name);

bool is_safe_entry_name(const char* name);

// True when the entry has a name that the installer writes into
// `targetPath`: a safe name whose output path fits. Files refused for their
// name get no desktop object either.
bool is_installable_entry(const char* name, const char* targetPath);

}  // namespace korvi
