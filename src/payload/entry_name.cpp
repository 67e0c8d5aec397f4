#include "payload/entry_name.h"

#include <cstring>

#include "core/text.h"

namespace korvi {
namespace {

// Separates the keys of a desktop object's setup string.
constexpr char SETUP_KEY_SEPARATOR = ';';

}  // namespace

bool is_safe_entry_name(const char* name) {
  // No characters name the target directory itself, not a file in it.
  if (name[0] == '\0') return false;
  const char first = static_cast<char>(name[0] & ~0x20);  // upper case for letters
  const bool driveLetter = first >= 'A' && first <= 'Z' && name[1] == ':';
  return !driveLetter && !text::is_path_separator(name[0]) && !text::has_parent_part(name) &&
         std::strchr(name, SETUP_KEY_SEPARATOR) == nullptr;
}

bool is_installable_entry(const char* name, const char* targetPath) {
  return name != nullptr && is_safe_entry_name(name) &&
         std::strlen(targetPath) + std::strlen(name) <= MAX_OUTPUT_PATH_LENGTH;
}

}  // namespace korvi
