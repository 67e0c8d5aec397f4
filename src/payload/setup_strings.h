// The desktop object of one manifest entry, chosen by its type letter (upper
// case letters only; any other value, 0 included, makes a program object that
// runs the installed file): class, title and setup string.
#pragma once

#include <optional>
#include <string>

namespace korvi {

struct EntryObject {
  const char* className;  // "WPShadow" or "WPProgram"
  std::string title;      // the file name for a shadow, else the entry's title
  std::string setup;      // the whole setup string, however long the path
};

struct EntryTexts {
  char typeLetter;
  const char* name;        // null counts as empty
  const char* title;       // null counts as empty
  const char* targetPath;  // ends in a backslash
  const std::string& objectId;
};

// Empty for the letter U, which makes no object.
std::optional<EntryObject> entry_object(const EntryTexts& entry);

// False for the letter U alone.
bool makes_object(char typeLetter);

}  // namespace korvi
