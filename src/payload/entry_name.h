// Which entry names the installer writes: a name from the payload may have
// inner directory parts, but never one that leads out of the target
// directory (a drive letter, a leading backslash or slash, which covers the
// network form, or any ".." part), and never an empty one.
#pragma once

namespace korvi {

bool is_safe_entry_name(const char* name);

}  // namespace korvi
