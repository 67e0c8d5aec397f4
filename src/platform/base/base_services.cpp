// DosQuerySysInfo. (DosBeep and DosExit live with the window services,
// because they reach the backends.)
#include <cstring>

#include "platform/api/doscalls.h"
#include "platform/files/path_view.h"

namespace {

constexpr APIRET NO_ERROR = 0;
constexpr APIRET ERROR_INVALID_PARAMETER = 87;
constexpr APIRET ERROR_BUFFER_OVERFLOW = 111;

// The drive number the platform reports: 1 = A, 3 = C.
ULONG drive_number(char letter) { return static_cast<ULONG>(letter - 'A' + 1); }

// Indexes this stand-in does not know are reported as 0.
ULONG system_value(ULONG index) {
  if (index == QSV_BOOT_DRIVE) return drive_number(path_view::boot_drive());
  return 0;
}

}  // namespace

APIRET DosQuerySysInfo(ULONG first, ULONG last, void* buffer, ULONG bufferSize) {
  if (buffer == nullptr || first == 0 || last < first) return ERROR_INVALID_PARAMETER;
  const ULONG count = last - first + 1;
  if (bufferSize / sizeof(ULONG) < count) return ERROR_BUFFER_OVERFLOW;
  auto* out = static_cast<unsigned char*>(buffer);
  for (ULONG i = 0; i < count; ++i) {
    const ULONG value = system_value(first + i);
    std::memcpy(out + i * sizeof(ULONG), &value, sizeof value);
  }
  return NO_ERROR;
}
