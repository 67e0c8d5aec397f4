// The host's reason for a failed call, as a line for a person names it.
#pragma once

#include <string>

namespace korvi::platform {

// The C library's English text for the error number, its first letter small:
// "permission denied", "no space left on device". Not the locale's
// translation: the lines it goes into are English throughout.
std::string host_reason(int error);

}  // namespace korvi::platform
