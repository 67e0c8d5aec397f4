#include "platform/backend/answerer.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace korvi::platform {
namespace {

// Registered once by the process entry, like the exit handler.
AnswererMaker& registered_maker() {
  static AnswererMaker maker = nullptr;
  return maker;
}

}  // namespace

void set_answerer_maker(AnswererMaker maker) { registered_maker() = maker; }

AnswererMaker answerer_maker() { return registered_maker(); }

std::optional<bool> unattended_setting() {
  const char* value = std::getenv("KORVI_UNATTENDED");
  std::string word = value != nullptr ? value : "";
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* yes : {"1", "true", "yes", "on"}) {
    if (word == yes) return true;
  }
  for (const char* no : {"", "0", "false", "no", "off"}) {
    if (word == no) return false;
  }
  return std::nullopt;
}

bool unattended_run_requested() { return unattended_setting().value_or(false); }

}  // namespace korvi::platform
