// What the payload walk and the trailer check found, in the words of
// korvpack's listings and messages.
#pragma once

#include <string>

#include "korvpack/installer_file.h"
#include "payload/trailer_check.h"

namespace korvpack {

// A record's kind as the listings name it ("title", "file-data", ...).
const char* kind_name(std::uint32_t tag);

// Why the walk ended before the payload head; empty when it reached it.
std::string walk_stop_reason(const PayloadContents& contents);

// The trailer's verdict in one line for the user.
std::string trailer_reason(const korvi::payload::TrailerReport& report);

}  // namespace korvpack
