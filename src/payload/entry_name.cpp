#include "payload/entry_name.h"

#include <cstring>

#include "core/text.h"

namespace korvi {
namespace {

// Separates the keys of a desktop object's setup string.
constexpr char SETUP_KEY_SEPARATOR = ';';

}  // namespace

EntryNameProblem entry_name_problem(std::string_view name) {
  if (name.empty()) return EntryNameProblem::Empty;
  const char first = static_cast<char>(name[0] & ~0x20);  // upper case for letters
  if (first >= 'A' && first <= 'Z' && name.size() > 1 && name[1] == ':') {
    return EntryNameProblem::Drive;
  }
  if (name.find(SETUP_KEY_SEPARATOR) != std::string_view::npos) {
    return EntryNameProblem::SetupKeySeparator;
  }
  if (text::is_path_separator(name[0])) return EntryNameProblem::LeadingSeparator;
  if (text::has_parent_part(name)) return EntryNameProblem::ParentPart;
  return EntryNameProblem::None;
}

bool is_safe_entry_name(const char* name) {
  return entry_name_problem(name) == EntryNameProblem::None;
}

bool is_installable_entry(const char* name, const char* targetPath) {
  return name != nullptr && is_safe_entry_name(name) &&
         std::strlen(targetPath) + std::strlen(name) <= MAX_OUTPUT_PATH_LENGTH;
}

}  // namespace korvi
