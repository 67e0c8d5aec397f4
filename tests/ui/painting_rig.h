// A stand-in for the wizard's procedure that wires only the painting, the
// placement, the system menu and the browser into a dialog, for testing
// those pieces before and apart from the wizard itself. Run on template 100
// (448 by 312 pixels) or any other registered template.
//
// Commands: Next (1) sets `progress` to the next of `steps` and marks the
// transcript with the prompt line "step N" (N from 1); Browse (118) runs the
// browser; Cancel (2) ends the dialog with 0.
#pragma once

#include <string>
#include <vector>

#include "platform/api/os2def.h"

namespace korvi::test {

inline constexpr ULONG PROGRESS_TIMER = 32765;
inline constexpr ULONG PROGRESS_PERIOD_MS = 500;
inline constexpr LONG INITIAL_PROGRESS = 10;
inline constexpr const char* MINIMIZED_MARKER = "minimized";
inline constexpr const char* RESTORED_MARKER = "restored";

struct RigRecord {
  std::vector<LONG> steps;         // in: the progress values Next sets
  std::vector<USHORT> menuBefore;  // the system menu before and after the trim
  std::vector<USHORT> menuAfter;
  SWP placement{};  // after centring
  // in: while minimized, each timer tick first sends the dialog a WM_PAINT,
  // as the platform may for a minimized frame (the core sends none then)
  bool paintWhileMinimized = false;
  int paintsWhileMinimized = 0;                // WM_PAINT messages that arrived while minimized
  std::vector<int> browseResults;              // each browse_target_directory result
  std::vector<std::string> fieldAfterBrowse;   // field 117 after each browse
  std::vector<std::string> targetAfterBrowse;  // targetPath after each browse
  // in: before the second browse, fill the record with leftovers of a use
  bool scribbleBeforeSecondBrowse = false;
};

// Runs dialog `templateId` with the rig's procedure until it ends; answers
// WinDlgBox's result.
ULONG run_rig(HAB anchor, USHORT templateId, RigRecord& record);

inline std::string step_marker(std::size_t step) { return "step " + std::to_string(step); }

}  // namespace korvi::test
