// The temporary output being written, removed when SIGINT or SIGTERM ends
// korvpack, so that no half-written file stays beside OUT. The signal's
// default action then ends the process as it would have.
#pragma once

#include <filesystem>

namespace korvpack {

class SignalCleanup {
 public:
  // Removes `path` on SIGINT or SIGTERM until destroyed; one at a time.
  explicit SignalCleanup(const std::filesystem::path& path);
  ~SignalCleanup();
  SignalCleanup(const SignalCleanup&) = delete;
  SignalCleanup& operator=(const SignalCleanup&) = delete;
};

}  // namespace korvpack
