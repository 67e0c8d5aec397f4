#include "payload/object_identifiers.h"

#include <algorithm>
#include <string_view>

#include "core/compiler_quirks.h"

namespace korvi {
namespace {

constexpr std::size_t FOLDER_TITLE_PART = 8;
constexpr const char* FOLDER_ID_END = "_FOLDER>";
constexpr const char* SHORTCUT_ID_END = "_SHORTCUT>";
constexpr const char* FOLDER_SETUP_START = "MINWIN=DESKTOP;OBJECTID=";
constexpr char SETUP_KEY_SEPARATOR = ';';
constexpr char SEPARATOR_STAND_IN = '_';
constexpr std::size_t VARIANT_POSITION_FROM_END = 3;
constexpr char FIRST_VARIANT = 'A';
// Taken when every checked variant is: the one after the last checked (X).
constexpr char UNCHECKED_VARIANT = 'Y';

const char* text_or_empty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

std::string folder_object_id(const char* titleText) {
  const std::string_view title(text_or_empty(titleText));
  std::string part(title.substr(0, FOLDER_TITLE_PART));
  std::replace(part.begin(), part.end(), SETUP_KEY_SEPARATOR, SEPARATOR_STAND_IN);
  return "<" + part + FOLDER_ID_END;
}

std::string folder_setup_string(const std::string& folderId) {
  return FOLDER_SETUP_START + folderId;
}

std::string shortcut_object_id(const char* name) {
  KORVI_GCC_FALSE_POSITIVE_BEGIN("-Wrestrict")  // GCC bug 105329: "x" + std::string at -O3
  std::string id = "<" + std::string(text_or_empty(name)) + SHORTCUT_ID_END;
  KORVI_GCC_FALSE_POSITIVE_END
  const std::size_t dot = id.find('.');
  if (dot != std::string::npos) id[dot] = '_';
  return id;
}

std::string object_id_variant(const std::string& objectId, char letter) {
  std::string variant = objectId;
  if (variant.size() < VARIANT_POSITION_FROM_END) return variant;
  variant[variant.size() - VARIANT_POSITION_FROM_END] = letter;
  return variant;
}

std::string unique_object_id(const std::string& objectId, const ObjectLookUp& lookUp,
                             HOBJECT& lastFound) {
  std::string candidate = objectId;
  for (int lookUps = 0; lookUps < MAX_ID_LOOK_UPS; ++lookUps) {
    lastFound = lookUp(candidate.c_str());
    if (lastFound == NULLHANDLE) return candidate;
    candidate = object_id_variant(objectId, static_cast<char>(FIRST_VARIANT + lookUps));
  }
  return object_id_variant(objectId, UNCHECKED_VARIANT);
}

}  // namespace korvi
