/*
 * Turns an errno value into a lower-case phrase that can stand inside a sentence.
 */
#include "platform/host/host_reason.h"

#include <cctype>
#include <cstring>

namespace korvi::platform {

std::string host_reason(int error) {
  const char* text = ::strerrordesc_np(error);
  // A number the C library does not know gives no text, so 99999 becomes "error 99999".
  std::string reason = text != nullptr ? text : "error " + std::to_string(error);
  // An acronym at the start ("RPC ...") keeps its case.
  if (!reason.empty() && std::isupper(static_cast<unsigned char>(reason[0])) &&
      (reason.size() < 2 || !std::isupper(static_cast<unsigned char>(reason[1])))) {
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  }
  return reason;
}

}  // namespace korvi::platform
