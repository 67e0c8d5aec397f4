// Faults on purpose: KORVI_FAIL makes chosen platform calls fail so that the
// installer's failure paths can be tested end to end. A comma-separated list
// of NAME:NUMBER entries:
//
//   create-object:N   the Nth WinCreateObject of the process (counted from 1)
//                     returns 0; may be given several times for several calls
//   write:BYTES       every file opened "wb" takes at most BYTES bytes, as on a
//                     full disk: the write that reaches the limit transfers only
//                     the bytes up to it, and later writes transfer nothing
//   stat-file:N       the Nth status query (crt::stat) of the process reports
//                     a regular file of 0 bytes, whatever the path names, as a
//                     platform does that reports a file's own entry for
//                     FILE\.; may be given several times
//
// An entry that is not understood is reported once on standard error and
// otherwise ignored. The variable is read at every query; when its value
// changes, the counts start again, so a test may set it per case.
#pragma once

#include <cstdint>
#include <optional>

namespace fault_injection {

// Counts one WinCreateObject call; true when this call must fail.
bool next_create_object_fails();

// Counts one status query; true when this one must report a regular file.
bool next_stat_reports_file();

// The most bytes a file opened "wb" may take; nothing when writes do not fail.
std::optional<std::uint64_t> write_limit();

// Starts the counts again (for tests that set the same value twice).
void reset();

}  // namespace fault_injection
