// A line of the object store, as anything may have left it: reading it
// never crashes, and an object that was read writes back to the same line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/desktop/object_store.h"
#include "platform/harness/transcript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  if (auto object = object_store::parse_object(line)) {
    std::string again = object_store::format_object(*object);
    auto reread = object_store::parse_object(again);
    if (!reread || object_store::format_object(*reread) != again) std::abort();
  }
  if (auto text = transcript_unescape(line)) {
    if (transcript_unescape(transcript_escape(*text)) != *text) std::abort();
  }
  return 0;
}
