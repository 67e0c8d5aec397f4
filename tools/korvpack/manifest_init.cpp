/*
 * Writes a manifest for the files of one folder and collects a warning for each entry it leaves
 * out. manifest_for_folder lists and sorts the entries, passes each through a chain of checks and
 * appends a [file] section for each one that gets through; the header goes in front only at the
 * end. The type letter and the comment above it both come from guessed_type_letter, so they cannot
 * disagree. Names are judged by packed_name_problem and compared by folded_name, the same
 * functions that manifest_problem uses.
 */
#include "korvpack/manifest_init.h"

#include <algorithm>
#include <map>
#include <optional>

#include "core/layout.h"
#include "core/limits.h"
#include "korvpack/pack_manifest.h"
#include "platform/host/host_text.h"
#include "platform/host/problem.h"

namespace korvpack {

namespace fs = std::filesystem;

namespace {

// The default directory goes behind the boot drive and its colon into the
// path the user may type.
constexpr std::size_t DRIVE_PREFIX_LENGTH = 2;
constexpr std::size_t MAX_DEFAULT_DIR_LENGTH = korvi::MAX_TYPED_PATH_LENGTH - DRIVE_PREFIX_LENGTH;
constexpr std::string_view APPS_FOLDER = "\\APPS\\";

// Only the last dot counts: "a.tar.exe" gives "EXE". "README" and "NAME." both give an empty
// string, which is no key of the letter table.
std::string upper_extension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : folded_name(name.substr(dot + 1));
}

// A manifest value is the rest of its line without blanks around it: a
// text with a line break, a control byte or blanks at its ends cannot be
// written as one.
bool writable_value(std::string_view text) {
  // The test for an empty text must stay first: front() and back() are undefined on one.
  if (text.empty() || text.front() == ' ' || text.back() == ' ' || text.front() == '\t' ||
      text.back() == '\t')
    return false;
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and every name
  // with an accented UTF-8 letter would be refused.
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

// "tool.v2.exe" becomes "tool.v2". A name whose only dot comes first, such as ".profile", stays
// whole, so that its stem is not empty.
std::string stem(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == 0 || dot == std::string::npos ? name : name.substr(0, dot);
}

// The letter of a known extension.
std::optional<char> letter_of_extension(const std::string& name) {
  static const std::map<std::string, char> LETTERS = {
      {"EXE", 'P'}, {"COM", 'P'}, {"CMD", 'V'}, {"BAT", 'V'}, {"TXT", 'T'}, {"DOC", 'T'},
      {"ME", 'T'},  {"1ST", 'T'}, {"INI", 'T'}, {"INF", 'H'}, {"HLP", 'H'},
  };
  const auto found = LETTERS.find(upper_extension(name));
  if (found == LETTERS.end()) return std::nullopt;
  return found->second;
}

// README, ReadMe.md, readme.first: a text to read first, whatever its extension.
bool is_readme(const std::string& name) { return folded_name(stem(name)) == "README"; }

// True when `path` (canonical) lies inside `folder` (canonical).
bool lies_inside(const fs::path& path, const fs::path& folder) {
  // Compares whole path components, not characters: /a/bc is not inside /a/b, though its text
  // starts the same way. The folder itself does not count as inside, since the path must have a
  // component left over.
  const auto [inFolder, inPath] =
      std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return inFolder == folder.end() && inPath != path.end();
}

// An empty manifest folder stands for the current one. Where no relative path exists, as between
// two drives, the absolute path is written. fs::relative resolves links first: a link a.txt to
// b.txt in the same folder gets b.txt as its source while its installed name stays a.txt.
std::string source_path(const fs::path& file, const fs::path& manifestFolder) {
  std::error_code error;
  const fs::path relative =
      fs::relative(file, manifestFolder.empty() ? fs::path(".") : manifestFolder, error);
  return error || relative.empty() ? fs::absolute(file).string() : relative.string();
}

}  // namespace

// The extension wins over the README rule: README.EXE is P and README.INF is H, while README.MD,
// with no known extension, falls through to T.
char guessed_type_letter(const std::string& name) {
  if (const std::optional<char> letter = letter_of_extension(name)) return *letter;
  return is_readme(name) ? 'T' : 'U';
}

// The README wording is right for each letter but U: without a known extension, only a README gets
// another letter. For U the reason is dropped and the choices are listed instead.
std::string type_letter_note(const std::string& name) {
  const char letter = guessed_type_letter(name);
  const std::string from = letter_of_extension(name) ? "the extension ." + upper_extension(name)
                                                     : std::string("its name, a README");
  std::string makes;
  switch (letter) {
    case 'P': makes = "a desktop object that runs it"; break;
    case 'V': makes = "a desktop object that runs it in a command window"; break;
    case 'T': makes = "a desktop object that opens it in the editor"; break;
    case 'H': makes = "a desktop object that opens it in the help viewer"; break;
    default:
      return "type U: no desktop object (P runs the file, V in a command window, T opens it in "
             "the editor, H in the help viewer, D makes a shadow of it)";
  }
  return std::string("type ") + letter + " from " + from + ": " + makes;
}

InitResult manifest_for_folder(const fs::path& folder, const fs::path& manifestFolder) {
  InitResult result;
  // Normalising lets the product be named after the real folder: "." in /work/tool becomes
  // /work/tool/, whose filename is empty, so the parent path supplies "tool". The root folder
  // yields no name at all and ends up as "Product".
  const fs::path absolute = fs::absolute(folder).lexically_normal();
  std::string product =
      (absolute.has_filename() ? absolute : absolute.parent_path()).filename().string();
  if (!writable_value(product)) product = "Product";

  // A directory iterator has no set order, so sorting is what gives the same folder the same
  // manifest each time. The iterator used here throws when the folder cannot be read; that does
  // not become a warning.
  std::vector<fs::directory_entry> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) entries.push_back(entry);
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });

  std::string files;
  std::map<std::string, std::string> taken;  // names in upper case, as written
  std::error_code unresolved;
  // Link targets are compared in canonical form, so the folder must be in that form too. If it
  // cannot be resolved, each link is left out.
  const fs::path inside = fs::weakly_canonical(absolute, unresolved);
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    const std::string shown = korvi::in_quotes(entry.path().string());
    std::error_code error;
    // A link is followed only inside the folder: one that leads out of it
    // would pack whatever it names (another user's file, /etc/shadow).
    if (entry.is_symlink(error)) {
      const fs::path target = fs::weakly_canonical(entry.path(), error);
      if (error || unresolved || !lies_inside(target, inside)) {
        result.warnings.push_back(shown + ": a link leading out of the folder (to \"" +
                                  target.string() + "\"), left out");
        continue;
      }
    }
    // This test and the next follow links, so a link that stays inside the folder is judged by its
    // target: one to a subfolder is left out as a folder. Hence the link check has to come before
    // them.
    if (entry.is_directory(error)) {
      result.warnings.push_back(
          shown + ": a folder, left out (the installer makes no folders below its target)");
      continue;
    }
    if (!entry.is_regular_file(error)) {
      result.warnings.push_back(shown + ": not a regular file, left out");
      continue;
    }
    // Only the first problem found is reported; each later check runs only while this text is
    // still empty.
    std::string problem = !writable_value(name)
                              ? "the name has blanks at its ends or a control byte"
                          : !korvi::platform::system_text(name)
                              ? "the name has a character that code page 850 lacks (or is no UTF-8)"
                              : packed_name_problem(name).text();
    if (problem.empty()) {
      // The first name in sorted order keeps its place. With "Tool.txt" and "tool.txt", both
      // folded to "TOOL.TXT", the second is left out and the warning quotes the first as it was
      // written.
      const auto [at, added] = taken.try_emplace(folded_name(name), name);
      if (!added) problem = "the name differs only in case from \"" + at->second + "\"";
    }
    // Counts the sections written so far, so entries left out for other reasons use up no place.
    if (problem.empty() && result.files == korvi::layout::MAX_FILES) {
      problem = "an installer holds at most " + std::to_string(korvi::layout::MAX_FILES) + " files";
    }
    // A good file name can still have an unwritable source, because the path may lead through
    // folders whose names hold control bytes or begin with a blank.
    const std::string source = source_path(entry.path(), manifestFolder);
    if (problem.empty() && !writable_value(source))
      problem = "its path cannot be written in a manifest";
    if (!problem.empty()) {
      result.warnings.push_back(shown + ": left out: " + problem);
      continue;
    }
    const char letter = guessed_type_letter(name);
    // For tool.exe this writes type P and the title "tool". A file of type U gets an empty title,
    // since it has no desktop object to carry one.
    files += "\n[file]\n# " + type_letter_note(name) + "\nsource = " + source +
             "\nname   = " + name + "\ntype   = " + std::string(1, letter) +
             "\ntitle  =" + (letter == 'U' ? std::string() : " " + stem(name)) + "\n";
    ++result.files;
  }

  // A ';' would split the desktop objects' setup strings: build refuses it
  // in the directory, so the folder's name has a '_' in its place there.
  std::string directory = std::string(APPS_FOLDER) + folded_name(product);
  // Only the directory is changed, not the title: a folder "Tools;v1" keeps that name as its title
  // and gets \APPS\TOOLS_V1.
  std::replace(directory.begin(), directory.end(), ';', '_');
  // Nor what the platform's file systems refuse in a name.
  std::replace_if(
      directory.begin(), directory.end(),
      [](char c) { return std::string_view("\"*:<>?|").find(c) != std::string_view::npos; }, '_');
  if (directory.size() > MAX_DEFAULT_DIR_LENGTH) directory.resize(MAX_DEFAULT_DIR_LENGTH);
  // The intro and licence keys are written as comments because no such files need exist; as live
  // settings they would have to name real ones.
  result.text = "# Written by korvpack init for " + absolute.string() +
                "\n"
                "# Texts are written in UTF-8; korvpack converts them to code page 850.\n"
                "encoding  = utf-8\n"
                "title     = " +
                product +
                "\n"
                "directory = " +
                directory +
                "\n"
                "# The introduction and the licence the wizard shows (UTF-8, any line ends):\n"
                "# intro   = intro.txt\n"
                "# licence = licence.txt\n" +
                files;
  return result;
}

}  // namespace korvpack
