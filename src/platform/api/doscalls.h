// Base services of the emulated platform.
#pragma once

#include "platform/api/os2def.h"

inline constexpr ULONG EXIT_THREAD = 0;
inline constexpr ULONG EXIT_PROCESS = 1;
inline constexpr ULONG QSV_BOOT_DRIVE = 5;

// Ends the process with `result` (written to the transcript as `exit`).
[[noreturn]] void DosExit(ULONG action, ULONG result);
// Sounds a tone (the transcript's `beep`, the terminal's bell).
APIRET DosBeep(ULONG frequencyHz, ULONG durationMs);
// Fills ULONGs for the indexes first..last (QSV_BOOT_DRIVE: 1 = A, 3 = C).
APIRET DosQuerySysInfo(ULONG first, ULONG last, void* buffer, ULONG bufferSize);
