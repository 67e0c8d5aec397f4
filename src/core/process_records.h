// The process-wide records: the only global state of the installer. Each is
// global because the design makes it the one record that every step of a run
// reaches, across window procedures that the platform calls with nothing but
// their window and message. Everything else that a run needs belongs to the
// object that owns the run and is passed by reference.
#pragma once

#include <cstdint>

#include "platform/api/os2def.h"

namespace korvi {

struct SharedState;
class InstallManifest;
enum class WizardState : std::int32_t;
struct FrameMetrics;

// The shared state block (core/shared_state.h): target path, the open files,
// the directory browser's record and `progress`, read by every step. Null
// until start-up creates it.
extern SharedState* sharedState;

// The compressed-input buffer (core/input_buffer.h): the decoder's input,
// allocated before the window services and released at shut-down.
extern unsigned char* compressedInput;

// The install manifest (payload/install_manifest.h): filled by the reader in
// the wizard's initialisation, read by the wizard, the extraction and the
// desktop objects, destroyed at shut-down.
extern InstallManifest* installManifest;

// The wizard dialog: every piece that writes into it (message lines, the
// introduction) reaches it here; set first thing in its initialisation.
extern HWND wizardDialog;

// The program icon (pointer resource 100): loaded by the wizard's
// initialisation, destroyed just before the dialog ends.
extern HPOINTER appIcon;

// The wizard state (ui/wizard_dialog.h): Licence when the process starts;
// the wizard's initialisation does not reset it.
extern WizardState wizardState;

// The frame metrics (ui/frame_painting.h): computed once in the wizard's
// initialisation, used by every painting of the frame and the bar.
extern FrameMetrics frameMetrics;

}  // namespace korvi
