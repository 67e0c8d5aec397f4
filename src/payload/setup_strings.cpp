#include "payload/setup_strings.h"

#include "platform/api/pmwp.h"

namespace korvi {
namespace {

constexpr char SHADOW_LETTER = 'D';
constexpr char HELP_LETTER = 'H';
constexpr char TEXT_LETTER = 'T';
constexpr char COMMAND_LETTER = 'V';
constexpr char NO_OBJECT_LETTER = 'U';

constexpr const char* SHADOW_CLASS = WPSHADOW_CLASS;
constexpr const char* PROGRAM_CLASS = WPPROGRAM_CLASS;

std::string text_or_empty(const char* text) { return text != nullptr ? text : ""; }

// The setup strings: the target path and the name together are the
// installed file's full path, since the target path ends in a backslash.
std::string shadow_setup(const std::string& file, const std::string& id) {
  return "SHADOWID=" + file + ";OBJECTID=" + id + ";";
}

std::string viewer_setup(const char* viewer, const std::string& file, const std::string& id) {
  return std::string("PROGTYPE=PM;EXENAME=") + viewer + ";PARAMETERS=" + file + ";OBJECTID=" + id +
         ";";
}

std::string command_setup(const std::string& file, const std::string& id) {
  return "PROGTYPE=WINDOWABLEVIO;EXENAME=cmd.exe;PARAMETERS=/K " + file + ";OBJECTID=" + id + ";";
}

std::string program_setup(const std::string& file, const std::string& directory,
                          const std::string& id) {
  return "PROGTYPE=PM;EXENAME=" + file + ";STARTUPDIR=" + directory + ";OBJECTID=" + id + ";";
}

}  // namespace

bool makes_object(char typeLetter) { return typeLetter != NO_OBJECT_LETTER; }

std::optional<EntryObject> entry_object(const EntryTexts& entry) {
  const std::string directory = text_or_empty(entry.targetPath);
  const std::string file = directory + text_or_empty(entry.name);
  const std::string& id = entry.objectId;
  switch (entry.typeLetter) {
    case NO_OBJECT_LETTER: return std::nullopt;
    case SHADOW_LETTER:
      return EntryObject{SHADOW_CLASS, text_or_empty(entry.name), shadow_setup(file, id)};
    case HELP_LETTER:
      return EntryObject{PROGRAM_CLASS, text_or_empty(entry.title),
                         viewer_setup("view.exe", file, id)};
    case TEXT_LETTER:
      return EntryObject{PROGRAM_CLASS, text_or_empty(entry.title),
                         viewer_setup("e.exe", file, id)};
    case COMMAND_LETTER:
      return EntryObject{PROGRAM_CLASS, text_or_empty(entry.title), command_setup(file, id)};
    default:
      return EntryObject{PROGRAM_CLASS, text_or_empty(entry.title),
                         program_setup(file, directory, id)};
  }
}

}  // namespace korvi
