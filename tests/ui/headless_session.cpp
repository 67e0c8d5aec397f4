/*
 * Sets up the environment, the platform and the sharedState pointer for one scripted run, and puts
 * them back afterwards. The variables are set by the members before the constructor's body resets
 * the platform and calls WinInitialize.
 */
#include "headless_session.h"

#include "platform/api/pmwin.h"
#include "platform/entry/test_reset.h"
#include "platform/harness/transcript.h"
#include "platform/window/window_core.h"
#include "ui/res/resources.h"

namespace korvi::test {

HeadlessSession::HeadlessSession(const std::string& script)
    : transcriptFile_(root_.path() / "transcript.tsv"),
      uiEnv_("KORVI_UI", "headless"),
      scriptEnv_("KORVI_SCRIPT", root_.write_file(root_.path() / "script.txt", script).string()),
      transcriptEnv_("KORVI_TRANSCRIPT", transcriptFile_.string()),
      previousState_(sharedState) {
  transcript_close();
  platform::platform_reset_for_tests();
  anchor_ = WinInitialize(0);
  register_installer_resources();
  sharedState = &state_;
}

// This body runs before the members are destroyed, so the transcript is closed while its folder
// and the environment variables still exist.
HeadlessSession::~HeadlessSession() {
  sharedState = previousState_;
  platform::platform_reset_for_tests();
  transcript_close();
}

void HeadlessSession::make_folder(const std::string& relative) const {
  std::filesystem::create_directories(root_.path() / relative);
}

std::vector<TranscriptLine> HeadlessSession::transcript() const {
  return korvi_test::parse_transcript_file(transcriptFile_);
}

}  // namespace korvi::test
