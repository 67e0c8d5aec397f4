// The target-directory browser: the standard file dialog in its save-as form
// with template 256, reduced to drives and directories.
#pragma once

#include "platform/api/os2def.h"

namespace korvi {

inline constexpr ULONG BROWSER_DIALOG_ID = 256;
inline constexpr int BROWSE_CHOSEN = 0;
inline constexpr int BROWSE_NOTHING = 2;

// Clears and fills the shared state block's fileDialog, runs the dialog; on
// OK the chosen directory is in field 117 and in targetPath (cut to its size).
int browse_target_directory();

MRESULT browse_dialog_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace korvi
