#include "platform/backend/answerer.h"

#include <cstdlib>
#include <string_view>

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

bool unattended_run_requested() {
  const char* value = std::getenv("KORVI_UNATTENDED");
  return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

}  // namespace korvi::platform
