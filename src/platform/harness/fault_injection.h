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
//   kill-after-write:BYTES
//                     the process is killed (SIGKILL) once BYTES bytes have been
//                     written to files opened "wb", counted over all of them from
//                     the start of the process: the write that reaches the count
//                     transfers the bytes up to it, they are flushed to the file,
//                     and the kill follows, so a file is cut at a known byte
//   kill-in-store:N   the process is killed (SIGKILL) at the Nth point of the
//                     object store's rewrites, counted from 1 over the process;
//                     each rewrite passes STORE_KILL_POINTS points (see
//                     StoreKillPoint), so N = 5 * k + p kills the (k+1)th
//                     rewrite at point p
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

// The most bytes a file opened "wb" may take; nothing when writes do not fail.
std::optional<std::uint64_t> write_limit();

// The points of one object store rewrite at which kill-in-store can strike.
enum class StoreKillPoint : int {
  TemporaryOpened = 1,  // the file beside the store exists, nothing written
  HalfWritten = 2,      // half of the new text is written
  AllWritten = 3,       // all of it is written, not yet flushed to the disk
  Closed = 4,           // flushed and closed, not yet renamed over the store
  Renamed = 5,          // renamed over the store, its folder not yet flushed
};
inline constexpr int STORE_KILL_POINTS = 5;

// How many of `bytes`, about to be written to a "wb" file, may go before the
// kill of kill-after-write is due; all of them when no kill is asked.
std::size_t bytes_before_kill(std::size_t bytes);

// Counts `bytes` written to "wb" files; true when the kill is now due (the
// caller flushes what it wrote, then calls kill_process).
bool count_written_bytes(std::size_t bytes);

// Passes one point of a store rewrite; kills the process when it is the one
// that kill-in-store names.
void pass_store_point(StoreKillPoint point);

// Ends the process at once with SIGKILL, as a power cut or `kill -9` would.
[[noreturn]] void kill_process();

// Starts the counts again (for tests that set the same value twice).
void reset();

}  // namespace fault_injection
