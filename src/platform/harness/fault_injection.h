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
//   utime:N           the Nth utime of the process fails and sets no time;
//                     may be given several times
//   kill-after-write:BYTES
//                     the process is killed (SIGKILL) once BYTES bytes have been
//                     written to files opened "wb", counted over all of them from
//                     the start of the process: the write that reaches the count
//                     transfers the bytes up to it, they are flushed to the file,
//                     and the kill follows, so a file is cut at a known byte
//   kill-in-store:N   the process is killed (SIGKILL) at the Nth point of the
//                     object store's creations, counted from 1 over the
//                     process: a creation passes the first of its
//                     STORE_KILL_POINTS points (see StoreKillPoint) once the
//                     store is open and the others when it writes an object,
//                     so when every creation writes, N = 4 * k + p kills the
//                     (k+1)th at point p
//
// An entry that is not understood is reported once on standard error and
// otherwise ignored. The variable is read at every query; when its value
// changes, the counts start again, so a test may set it per case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace fault_injection {

// Counts one WinCreateObject call; true when this call must fail.
bool next_create_object_fails();

// Counts one status query; true when this one must report a regular file.
bool next_stat_reports_file();

// Counts one utime call; true when this call must fail.
bool next_utime_fails();

// The most bytes a file opened "wb" may take; nothing when writes do not fail.
std::optional<std::uint64_t> write_limit();

// The points of one creation in the object store at which kill-in-store can strike.
enum class StoreKillPoint : int {
  BeforeBegin = 1,   // the store is open, its transaction not yet begun
  Written = 2,       // the object is written inside the transaction
  BeforeCommit = 3,  // the write is checked, the commit not yet asked
  Committed = 4,     // committed, the store not yet closed
};
inline constexpr int STORE_KILL_POINTS = 4;

// How many of `bytes`, about to be written to a "wb" file, may go before the
// kill of kill-after-write is due; all of them when no kill is asked.
std::size_t bytes_before_kill(std::size_t bytes);

// Counts `bytes` written to "wb" files; true when the kill is now due (the
// caller flushes what it wrote, then calls kill_process).
bool count_written_bytes(std::size_t bytes);

// Passes one point of a store creation; kills the process when it is the one
// that kill-in-store names.
void pass_store_point(StoreKillPoint point);

// Ends the process at once with SIGKILL, as a power cut or `kill -9` would.
[[noreturn]] void kill_process();

// Starts the counts again (for tests that set the same value twice).
void reset();

}  // namespace fault_injection
