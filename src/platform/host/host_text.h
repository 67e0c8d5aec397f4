// The program's texts (8-bit code page 850) as the host's text files and
// logs hold them: UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace korvi::platform {

// Each byte as the character it stands for in code page 850, in UTF-8.
std::string host_text(std::string_view systemText);

}  // namespace korvi::platform
