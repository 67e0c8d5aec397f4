// A text quoted for the POSIX shell: in single quotes, an inner quote as '\''.
#pragma once

#include <string>

namespace korvi_test {

std::string shell_quote(const std::string& text);

}  // namespace korvi_test
