#include "headless_session.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "platform/pmwin.h"
#include "platform/transcript.h"
#include "platform/window_core.h"
#include "ui/res/resources.h"

namespace korvi::test {
namespace {

std::filesystem::path make_temporary_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvi-ui-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
  return pattern;
}

}  // namespace

HeadlessSession::HeadlessSession(const std::string& script)
    : folder_(make_temporary_folder()),
      root_(folder_ / "machine"),
      transcriptFile_(folder_ / "transcript.tsv"),
      previousState_(sharedState) {
  std::filesystem::create_directories(root_ / "drive_c");
  const auto scriptFile = folder_ / "script.txt";
  std::ofstream(scriptFile) << script;
  setenv("KORVI_UI", "headless", 1);
  setenv("KORVI_ROOT", root_.c_str(), 1);
  setenv("KORVI_SCRIPT", scriptFile.c_str(), 1);
  setenv("KORVI_TRANSCRIPT", transcriptFile_.c_str(), 1);
  transcript_close();
  platform::platform_reset_for_tests();
  anchor_ = WinInitialize(0);
  register_installer_resources();
  sharedState = &state_;
}

HeadlessSession::~HeadlessSession() {
  sharedState = previousState_;
  platform::platform_reset_for_tests();
  transcript_close();
  for (const char* name : {"KORVI_SCRIPT", "KORVI_TRANSCRIPT", "KORVI_ROOT", "KORVI_UI"}) {
    unsetenv(name);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void HeadlessSession::make_folder(const std::string& relative) const {
  std::filesystem::create_directories(root_ / relative);
}

std::vector<TranscriptLine> HeadlessSession::transcript() const {
  return korvi_test::parse_transcript_file(transcriptFile_);
}

}  // namespace korvi::test
