/*
 * Decides whether a product's texts and files can be packed and words the reason when they cannot.
 * manifest_problem judges a whole manifest and stops at the first problem, in the order title,
 * directory, licence, files. The name rules are layered: packed_name_problem adds to
 * installed_name_problem, which adds to the installer's own entry_name_problem. A Problem tests
 * true when it holds a message, and the chains of `if (Problem problem = ...)` rest on that. No
 * state is kept between calls.
 */
#include "korvpack/pack_manifest.h"

#include <algorithm>
#include <cstdio>

#include "core/layout.h"
#include "core/text.h"
#include "payload/entry_name.h"

namespace korvpack {

namespace {

constexpr char END_OF_FILE_MARK = 0x1A;
constexpr char SETUP_KEY_SEPARATOR = ';';  // between the keys of a desktop object's setup

using korvi::in_quotes;

// The message quotes only what stands before the zero byte, which is the part that would be left
// of the text.
korvi::Problem zero_byte_problem(std::string_view what, std::string_view text) {
  if (text.find('\0') == std::string_view::npos) return {};
  return std::string(what) + " " + in_quotes(text.substr(0, text.find('\0'))) +
         " contains a zero byte, which would end its text early";
}

// What the platform's file systems refuse in a name besides the
// separators and the control bytes.
constexpr std::string_view REFUSED_IN_NAMES = "\"*:<>?|";
constexpr char TAB = '\t';
constexpr char LINE_FEED = '\n';
constexpr char CARRIAGE_RETURN = '\r';
constexpr unsigned char FIRST_PRINTABLE = 0x20;

// The cast keeps bytes from 0x80 up, such as accented letters in code page 850, from turning
// negative and passing for control bytes.
bool is_control_byte(char c) { return static_cast<unsigned char>(c) < FIRST_PRINTABLE; }

// The cast also matters here: a negative char would print as eight hex digits. As it is, the
// longest result, such as "0x1F", takes five of the eight bytes with its terminator.
std::string control_byte_text(char c) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned char>(c));
  return text;
}

// A character of `refused` or a control byte in a name or path, which the
// platform's file systems refuse; empty when there is none.
korvi::Problem refused_character_problem(std::string_view what, std::string_view text,
                                         std::string_view refused) {
  // The first offending byte decides the message. Control bytes are shown in hex, since they could
  // not be read between quotes.
  for (const char c : text) {
    if (is_control_byte(c)) {
      return std::string(what) + " " + in_quotes(text) + " holds the control byte " +
             control_byte_text(c) + ", which the platform's file systems refuse in a name";
    }
    if (refused.find(c) != std::string_view::npos) {
      return std::string(what) + " " + in_quotes(text) + " holds '" + std::string(1, c) +
             "', which the platform's file systems refuse in a name";
    }
  }
  return {};
}

// The message list drops the character in front of each line feed.
korvi::Problem licence_problem(std::string_view licence) {
  int line = 1;
  for (std::size_t i = 0; i < licence.size(); ++i) {
    if (licence[i] != '\n') continue;
    if (i == 0 || licence[i - 1] != '\r') {
      return "licence line " + std::to_string(line) +
             " ends with a line feed alone; lines must end with CR LF";
    }
    ++line;
  }
  return {};
}

// Sets `line` only for a problem in the title; otherwise it keeps what the caller put there, which
// is 0 in manifest_problem. The index counts from 0, the message from 1.
korvi::Problem file_problem(const PackFile& file, std::size_t index, int& line) {
  const std::string which = "file " + std::to_string(index + 1) + " (" + in_quotes(file.name) + ")";
  if (korvi::Problem problem = packed_name_problem(file.name)) {
    return which + ": " + problem.text();
  }
  if (file.typeLetter == '\0') return which + ": the type letter is missing";
  if (korvi::Problem problem = zero_byte_problem("title", file.title)) {
    line = file.titleLine;
    return which + ": " + problem.text();
  }
  // Asks whether contents were given, not whether they have any bytes: an empty file packed from
  // memory needs no source.
  if (!file.contents && file.source.empty()) return which + ": no source given";
  return {};
}

}  // namespace

PackFile file_from_source(std::string source, std::string name, char typeLetter, std::string title,
                          std::optional<std::uint32_t> timeStamp) {
  PackFile file;
  file.source = std::move(source);
  file.name = std::move(name);
  file.typeLetter = typeLetter;
  file.title = std::move(title);
  file.timeStamp = timeStamp;
  return file;
}

PackFile file_from_contents(std::string name, char typeLetter, std::string title,
                            std::string contents, std::optional<std::uint32_t> timeStamp) {
  PackFile file = file_from_source({}, std::move(name), typeLetter, std::move(title), timeStamp);
  file.contents = std::move(contents);
  return file;
}

korvi::Problem installed_name_problem(std::string_view name) {
  if (name.empty()) return "the installed name is empty";
  // Comes before the other rules, so that a name with a zero byte is reported as such and not for
  // whatever else it holds.
  if (korvi::Problem problem = zero_byte_problem("the installed name", name)) return problem;
  if (name.find(korvi::layout::NAME_TYPE_SEPARATOR) != std::string_view::npos) {
    return "the installed name contains '!', which separates it from its type letter";
  }
  // Stricter than the installer: a colon anywhere, not only after a leading
  // letter (a drive), is refused, as the platform's file systems refuse it in a name.
  if (name.find(':') != std::string_view::npos) {
    // A name with a colon is refused either way; this only picks the wording. "C:TOOL" is called a
    // drive, while "AB:C" gets the message about the character. The call below is sure to find
    // something, as the colon is there, but it names a control byte instead if one comes first.
    if (korvi::entry_name_problem(name) == korvi::EntryNameProblem::Drive)
      return "the installed name holds a drive";
    return refused_character_problem("the installed name", name, ":");
  }
  // Neither an empty name nor one with a colon gets this far.
  switch (korvi::entry_name_problem(name)) {
    case korvi::EntryNameProblem::Empty: return "the installed name is empty";
    case korvi::EntryNameProblem::Drive: return "the installed name holds a drive";
    case korvi::EntryNameProblem::SetupKeySeparator:
      return "the installed name contains ';', which would start a setting of its own in its "
             "desktop object";
    case korvi::EntryNameProblem::LeadingSeparator:
      return "the installed name starts with a separator and would leave the target directory";
    case korvi::EntryNameProblem::ParentPart:
      return "the installed name has a '..' part and would leave the target directory";
    case korvi::EntryNameProblem::None: break;
  }
  return {};
}

// Done by hand because toupper depends on the locale and could change bytes above 0x7F, making two
// different names look alike.
std::string folded_name(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

korvi::Problem packed_name_problem(std::string_view name) {
  if (korvi::Problem problem = installed_name_problem(name)) return problem;
  if (korvi::Problem problem =
          refused_character_problem("the installed name", name, REFUSED_IN_NAMES))
    return problem;
  // Catches what the rules above let through: "SUB\TOOL.EXE" stays inside the target but needs a
  // folder there. "..\TOOL.EXE" has already been refused for its '..' part.
  if (std::any_of(name.begin(), name.end(), korvi::text::is_path_separator)) {
    return "the installed name " + in_quotes(name) +
           " names a folder below the target directory; the installer writes files into the target "
           "directory "
           "itself";
  }
  return {};
}

// "C:\APPS" fails the first test, and "\APPS\C:" fails the last one for its colon. Backslashes
// within the path pass, so the directory may be several levels deep.
korvi::Problem default_dir_problem(std::string_view directory) {
  if (directory.empty() || directory.front() != '\\')
    return "the default directory " + in_quotes(directory) + " must start with a backslash";
  // The target path goes into every desktop object's setup string.
  if (directory.find(SETUP_KEY_SEPARATOR) != std::string_view::npos) {
    return "the default directory " + in_quotes(directory) +
           " contains ';', which would start a setting of its own in the desktop objects";
  }
  // A zero byte ends the text: said as such by manifest_problem.
  return refused_character_problem("the default directory",
                                   directory.substr(0, directory.find('\0')), REFUSED_IN_NAMES);
}

korvi::Problem manifest_problem(const PackManifest& manifest, int* line) {
  int ignored = 0;
  // Lets the code below set the line without testing for null each time. `at` is set before each
  // check, so that an early return leaves the line of the setting at fault.
  int& at = line != nullptr ? *line : ignored;
  at = 0;
  if (korvi::Problem problem = zero_byte_problem("the title", manifest.title)) {
    at = manifest.titleLine;
    return problem;
  }
  at = manifest.directoryLine;
  // Must run before default_dir_problem, which looks for refused characters only up to the first
  // zero byte and could pass a directory that holds one.
  if (korvi::Problem problem = zero_byte_problem("the default directory", manifest.defaultDir)) {
    return problem;
  }
  if (korvi::Problem problem = default_dir_problem(manifest.defaultDir)) return problem;
  at = manifest.licenceLine;
  if (korvi::Problem problem = licence_problem(manifest.licence)) return problem;
  // Too many files or two like names belong to no single line. It is also the value left when no
  // problem is found.
  at = 0;
  if (manifest.files.size() > korvi::layout::MAX_FILES) {
    return std::to_string(manifest.files.size()) + " files given; an installer holds at most " +
           std::to_string(korvi::layout::MAX_FILES);
  }
  for (std::size_t i = 0; i < manifest.files.size(); ++i) {
    if (korvi::Problem problem = file_problem(manifest.files[i], i, at)) return problem;
    // Each file is compared with those before it, so the later of a pair is the one reported:
    // "a.txt" as file 1 and "A.TXT" as file 3 give a message about file 3. Names that are exactly
    // equal are caught as well. The limit on the number of files, checked above, keeps this double
    // loop short.
    const std::string folded = folded_name(manifest.files[i].name);
    for (std::size_t j = 0; j < i; ++j) {
      if (folded != folded_name(manifest.files[j].name)) continue;
      return "file " + std::to_string(i + 1) + " (" + in_quotes(manifest.files[i].name) +
             ") differs only in case from file " + std::to_string(j + 1) + " (" +
             in_quotes(manifest.files[j].name) +
             "); the target's file system keeps one file of the two";
    }
  }
  return {};
}

korvi::Problem text_control_byte_problem(std::string_view what, std::string_view text,
                                         bool isDocument) {
  // Nothing from the end mark on is looked at. The zero byte allowed at the end is judged on the
  // shortened text, so one right before the mark passes too. In a title the mark gets no such
  // treatment and is reported like other control bytes.
  if (isDocument) text = text.substr(0, text.find(END_OF_FILE_MARK));
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!is_control_byte(c)) continue;
    if (isDocument && (c == TAB || c == LINE_FEED || c == CARRIAGE_RETURN)) continue;
    // A title's zero byte is manifest_problem's to name; a document's may end it.
    if (c == '\0' && (!isDocument || i + 1 == text.size())) continue;
    // Positions count from 0: in "AB" followed by 0x01 the message says byte 2.
    return std::string(what) + " holds the control byte " + control_byte_text(c) + " at byte " +
           std::to_string(i) +
           (isDocument ? "; only TAB, CR, LF and the end mark 0x1A may stand"
                       : "; a title holds none") +
           " in it";
  }
  return {};
}

std::string text_body(std::string_view text) {
  // "abc" gets a zero byte, without which the terminator would overwrite the 'c'. "abc\r\n" stays
  // as it is and gives up only its line feed. The test for an empty text comes first because
  // back() is undefined on one.
  std::string body(text);
  if (body.empty() ||
      (body.back() != '\n' && body.back() != END_OF_FILE_MARK && body.back() != '\0')) {
    body.push_back('\0');
  }
  return body;
}

}  // namespace korvpack
