// A variable of the process's environment as text.
#pragma once

#include <cstdlib>
#include <string>

namespace korvi::platform {

// The value of the variable `name`; empty when it is unset.
inline std::string environment_text(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace korvi::platform
