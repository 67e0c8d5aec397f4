#include "extract/target_path.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/limits.h"
#include "core/shared_state.h"
#include "core/wizard_view.h"
#include "platform/api/crt.h"
#include "platform/api/doscalls.h"

namespace korvi {
namespace {

constexpr char SEPARATOR = '\\';
constexpr char PROBE = '.';
constexpr char BLANK = ' ';
constexpr char SETTING_SEPARATOR = ';';

// Longest text targetPath holds, its terminator apart.
constexpr std::size_t MAX_TEXT_LENGTH = TARGET_PATH_SIZE - 1;

constexpr ULONG ERROR_BEEP_HIGH_HZ = 1000;
constexpr ULONG ERROR_BEEP_HIGH_MS = 100;
constexpr ULONG ERROR_BEEP_LOW_HZ = 300;
constexpr ULONG ERROR_BEEP_LOW_MS = 300;

constexpr const char* CREATE_QUESTION = "Path \n[%s] \ndoesn't exist ! Create it ?";
constexpr const char* UNABLE_TO_CREATE =
    "Unable to create path [%s] \nbe sure this not the name of a file \nretry or cancel";
constexpr const char* WILL_BE_INSTALLED = "The program will be installed in [%s] ";
constexpr const char* FILENAME_SELECTED =
    "You selected a filename instead of a path \nPlease retry";
constexpr const char* INSTALL_PROMPT = "The next step will install the software";
constexpr const char* PATH_TOO_LONG =
    "The path is too long, please enter a shorter path (at most 253 characters)";
static_assert(mentions(PATH_TOO_LONG, MAX_TYPED_PATH_LENGTH));

class MessageText {
 public:
  MessageText(const char* format, const char* path)
      : text_(std::make_unique<char[]>(MESSAGE_TEXT_SIZE)) {
    std::snprintf(text_.get(), MESSAGE_TEXT_SIZE, format, path);
  }
  const char* get() const { return text_.get(); }

 private:
  std::unique_ptr<char[]> text_;
};

void error_beep() {
  DosBeep(ERROR_BEEP_HIGH_HZ, ERROR_BEEP_HIGH_MS);
  DosBeep(ERROR_BEEP_LOW_HZ, ERROR_BEEP_LOW_MS);
}

void append_char(char* text, char c) {
  const std::size_t length = std::strlen(text);
  text[length] = c;
  text[length + 1] = '\0';
}

void remove_last_char(char* text) { text[std::strlen(text) - 1] = '\0'; }

bool needs_separator(const char* text) {
  const std::size_t length = std::strlen(text);
  return length == 0 || text[length - 1] != SEPARATOR;
}

// The probe text is the typed text, a backslash unless it has one, and the ".";
// all of it and the terminator must fit in targetPath.
bool leaves_room_for_probe(const char* text) {
  const std::size_t appended = needs_separator(text) ? 2 : 1;
  return std::strlen(text) + appended <= MAX_TEXT_LENGTH;
}

enum class Found { Nothing, RegularFile, Other };

// Status query of the path with the probe "." appended; the "." stays.
Found probe(char* path) {
  append_char(path, PROBE);
  crt::Stat status{};
  if (crt::stat(path, &status) == -1) return Found::Nothing;
  return (status.st_mode & crt::S_IFREG) != 0 ? Found::RegularFile : Found::Other;
}

void report_installed_in(const char* path) {
  const MessageText message(WILL_BE_INSTALLED, path);
  add_message_line(message.get());
}

PathOutcome accept_existing_directory(HWND wizard, char* path) {
  remove_last_char(path);
  hide_target_entry(wizard);
  set_prompt_line(wizard, INSTALL_PROMPT);
  report_installed_in(path);
  return PathOutcome::ExistingDirectory;
}

PathOutcome refuse_regular_file() {
  // The probe text stays in targetPath until the next validation.
  error_beep();
  add_message_text(FILENAME_SELECTED);
  return PathOutcome::RegularFile;
}

// The path that cannot be made: the beep and the lines, and the wizard stays.
PathOutcome report_not_created(const char* path) {
  error_beep();
  const MessageText message(UNABLE_TO_CREATE, path);
  add_message_text(message.get());
  return PathOutcome::NotCreated;
}

// Every setup string of the installation names files under the target path,
// and a ';' there would end the setting early and start another of the
// package's or the typist's choosing (a second EXENAME, a SHADOWID): such a
// path is one that cannot be made, whatever stands on the disk. Nobody is
// asked whether to create it.
bool holds_setting_separator(const char* path) { return std::strchr(path, SETTING_SEPARATOR); }

PathOutcome offer_creation(HWND wizard, char* path) {
  remove_last_char(path);
  {
    const MessageText question(CREATE_QUESTION, path);
    const ULONG answer = ask_confirmation(wizard, question.get());
    if (!was_answered(answer)) return PathOutcome::Unanswered;
    if (answer == ANSWER_NO) return PathOutcome::Declined;
  }
  create_directory_chain(path);  // only the second status query judges
  const Found found = probe(path);
  remove_last_char(path);
  if (found == Found::Nothing) return report_not_created(path);
  report_installed_in(path);
  return PathOutcome::Created;
}

// Where the walk of the chain starts, or null when the path has neither the
// drive form (x:\) nor the network form (\\server).
char* walk_start(char* proper) {
  if (proper[0] == '\0') return nullptr;
  if (proper[1] == ':' && proper[2] == SEPARATOR) return proper + 2;
  if (proper[0] == SEPARATOR && proper[1] == SEPARATOR) return proper + 2;
  return nullptr;
}

}  // namespace

PathOutcome run_path_step(HWND wizard) {
  char* path = sharedState->targetPath;
  query_target_field(wizard, TARGET_PATH_SIZE, path);
  if (!leaves_room_for_probe(path)) {
    // Appending would run past targetPath: keep the text and let the user shorten it.
    add_message_line(PATH_TOO_LONG);
    return PathOutcome::Refused;
  }
  if (needs_separator(path)) append_char(path, SEPARATOR);
  if (holds_setting_separator(path)) return report_not_created(path);
  switch (probe(path)) {
    case Found::Nothing: return offer_creation(wizard, path);
    case Found::RegularFile: return refuse_regular_file();
    case Found::Other: break;
  }
  return accept_existing_directory(wizard, path);
}

int create_directory_chain(char* path) { return create_directory_chain(path, crt::mkdir); }

int create_directory_chain(char* path, const MakeDirectory& makeDirectory) {
  char* proper = path;
  while (*proper == BLANK) ++proper;  // the blanks stay in every attempt
  char* walk = walk_start(proper);
  if (walk == nullptr) return 0;
  int result = 0;
  const auto attempt = [&] {
    if (makeDirectory(path) != 0) result = CHAIN_ATTEMPT_FAILED;
  };
  while (*walk != '\0') {
    char* separator = std::strchr(walk, SEPARATOR);
    if (separator == nullptr) {
      attempt();
      break;
    }
    *separator = '\0';
    attempt();
    *separator = SEPARATOR;
    walk = separator + 1;
  }
  return result;
}

}  // namespace korvi
