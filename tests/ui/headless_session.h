// An in-process run of the window services on the headless backend: a
// scripted user, a transcript to read back, an emulated machine in a
// temporary folder, the installer's resources registered and a shared state
// block of its own. One session at a time.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/shared_state.h"
#include "platform/api/os2def.h"
#include "support/scoped_env.h"
#include "support/temp_root.h"
#include "support/transcript_reader.h"

namespace korvi::test {

using TranscriptLine = korvi_test::TranscriptFields;  // the fields, unescaped

class HeadlessSession {
 public:
  // `script`: the user's actions, one a line.
  explicit HeadlessSession(const std::string& script);
  ~HeadlessSession();
  HeadlessSession(const HeadlessSession&) = delete;
  HeadlessSession& operator=(const HeadlessSession&) = delete;

  HAB anchor() const { return anchor_; }
  // The emulated machine's folder (KORVI_ROOT); drive C exists.
  const std::filesystem::path& root() const { return root_.path(); }
  // Makes host folder `relative` (e.g. "drive_c/APPS/TOOL") under the root.
  void make_folder(const std::string& relative) const;
  SharedState& state() { return state_; }

  // Every transcript line written so far, in order.
  std::vector<TranscriptLine> transcript() const;

 private:
  korvi_test::TempRoot root_;
  std::filesystem::path transcriptFile_;
  korvi_test::ScopedEnv uiEnv_;
  korvi_test::ScopedEnv scriptEnv_;
  korvi_test::ScopedEnv transcriptEnv_;
  SharedState state_;
  SharedState* previousState_;
  HAB anchor_ = NULLHANDLE;
};

using korvi_test::lines_of;

}  // namespace korvi::test
