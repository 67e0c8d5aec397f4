/*
 * Makes chosen calls fail, or the process die, at points counted out by KORVI_FAIL, a
 * comma-separated list of name:number entries. The queries take one lock, fetch the plan through
 * current() and then count or compare. The counters live inside the plan, so a changed value
 * starts them again from zero. For a kill after a number of bytes, bytes_before_kill() tells what
 * is left of the budget and count_written_bytes() uses it up and tells when it is spent; neither
 * of them kills.
 */
#include "platform/harness/fault_injection.h"

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace fault_injection {
namespace {

constexpr std::string_view kCreateObject = "create-object";
constexpr std::string_view kWrite = "write";
constexpr std::string_view kStatFile = "stat-file";
constexpr std::string_view kKillAfterWrite = "kill-after-write";
constexpr std::string_view kKillInStore = "kill-in-store";
constexpr std::string_view kUtime = "utime";

// What one KORVI_FAIL value asks for, and the counts since it was read.
struct FaultPlan {
  // Call numbers start at 1, and repeated entries add up: "create-object:2,create-object:5" fails
  // the second and the fifth call.
  std::vector<std::uint64_t> failingCreateCalls;
  std::optional<std::uint64_t> writeLimit;
  std::uint64_t createCalls = 0;
  std::vector<std::uint64_t> fileStatCalls;
  std::uint64_t statCalls = 0;
  std::optional<std::uint64_t> killAfterBytes;
  std::uint64_t bytesWritten = 0;
  std::optional<std::uint64_t> killAtStorePoint;
  std::uint64_t storePoints = 0;
  std::vector<std::uint64_t> failingUtimeCalls;
  std::uint64_t utimeCalls = 0;
};

// The faults of the current KORVI_FAIL value: the process-wide record of this concept.
struct Faults {
  // Guards the fields below, the plan's counters included.
  std::mutex lock;
  std::string source;
  bool parsed = false;
  FaultPlan plan;
};

Faults& faults() {
  static Faults record;
  return record;
}

// The whole text must be decimal digits: "12x", "-1", an empty text and a number too large for 64
// bits give nothing.
std::optional<std::uint64_t> parse_number(std::string_view text) {
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

void report_ignored(std::string_view entry) {
  std::fprintf(stderr, "KORVI_FAIL: fault \"%.*s\" not understood, ignored\n",
               static_cast<int>(entry.size()), entry.data());
}

// Two limits of one kind: the lower one holds.
void lower_limit(std::optional<std::uint64_t>& limit, std::uint64_t value) {
  limit = limit ? std::min(*limit, value) : value;
}

// Counts a call; true when it is one of the numbered calls.
bool count_call(std::uint64_t& calls, const std::vector<std::uint64_t>& numbered) {
  // Counted before the comparison, so the first call is number 1 and a 0 could never match.
  ++calls;
  return std::find(numbered.begin(), numbered.end(), calls) != numbered.end();
}

// False sends the entry to report_ignored(). A 0 is refused where calls or points are numbered,
// but is a valid limit for the two byte counts.
bool apply_entry(FaultPlan& plan, std::string_view entry) {
  std::size_t colon = entry.find(':');
  if (colon == std::string_view::npos) return false;
  std::string_view name = entry.substr(0, colon);
  std::optional<std::uint64_t> number = parse_number(entry.substr(colon + 1));
  if (!number) return false;
  if (name == kCreateObject && *number > 0) {
    plan.failingCreateCalls.push_back(*number);
    return true;
  }
  if (name == kStatFile && *number > 0) {
    plan.fileStatCalls.push_back(*number);
    return true;
  }
  if (name == kUtime && *number > 0) {
    plan.failingUtimeCalls.push_back(*number);
    return true;
  }
  if (name == kKillAfterWrite) {
    lower_limit(plan.killAfterBytes, *number);
    return true;
  }
  if (name == kKillInStore && *number > 0) {
    // Unlike the byte limits, a later entry replaces an earlier one.
    plan.killAtStorePoint = *number;
    return true;
  }
  if (name == kWrite) {
    lower_limit(plan.writeLimit, *number);
    return true;
  }
  return false;
}

FaultPlan parse_plan(std::string_view text) {
  FaultPlan plan;
  std::size_t start = 0;
  // The bound includes size() so that the last entry, which no comma ends, leaves the loop by
  // itself. For "write:10,utime:2" (16 characters) start goes 0, 9, 17. An empty text makes one
  // pass with an empty entry, which is skipped without a report.
  while (start <= text.size()) {
    std::size_t end = std::min(text.find(',', start), text.size());
    std::string_view entry = text.substr(start, end - start);
    if (!entry.empty() && !apply_entry(plan, entry)) report_ignored(entry);
    start = end + 1;
  }
  return plan;
}

// The plan of the variable's current value, read again when the value
// changed; the caller holds the lock.
FaultPlan& current(Faults& record) {
  const char* value = std::getenv("KORVI_FAIL");
  std::string text = value == nullptr ? std::string() : std::string(value);
  // The flag is needed beside the text: an unset variable reads as empty, like the initial source,
  // and after reset() the same text must still give a fresh plan.
  if (!record.parsed || text != record.source) {
    record.source = text;
    record.parsed = true;
    record.plan = parse_plan(text);
  }
  return record.plan;
}

}  // namespace

bool next_create_object_fails() {
  Faults& record = faults();
  std::lock_guard guard(record.lock);
  FaultPlan& plan = current(record);
  return count_call(plan.createCalls, plan.failingCreateCalls);
}

bool next_stat_reports_file() {
  Faults& record = faults();
  std::lock_guard guard(record.lock);
  FaultPlan& plan = current(record);
  return count_call(plan.statCalls, plan.fileStatCalls);
}

bool next_utime_fails() {
  Faults& record = faults();
  std::lock_guard guard(record.lock);
  FaultPlan& plan = current(record);
  return count_call(plan.utimeCalls, plan.failingUtimeCalls);
}

std::optional<std::uint64_t> write_limit() {
  Faults& record = faults();
  std::lock_guard guard(record.lock);
  return current(record).writeLimit;
}

std::size_t bytes_before_kill(std::size_t bytes) {
  Faults& record = faults();
  std::lock_guard guard(record.lock);
  const FaultPlan& plan = current(record);
  if (!plan.killAfterBytes) return bytes;
  // Keeps the unsigned subtraction below from wrapping. Example: with a limit of 100 and 70 bytes
  // counted, a request for 50 gives 30; counting those 30 then makes count_written_bytes() return
  // true.
  if (plan.bytesWritten >= *plan.killAfterBytes) return 0;
  return static_cast<std::size_t>(
      std::min<std::uint64_t>(bytes, *plan.killAfterBytes - plan.bytesWritten));
}

bool count_written_bytes(std::size_t bytes) {
  Faults& record = faults();
  std::lock_guard guard(record.lock);
  FaultPlan& plan = current(record);
  plan.bytesWritten += bytes;
  return plan.killAfterBytes && plan.bytesWritten >= *plan.killAfterBytes;
}

// Points of every kind share one count, and only the point whose number equals the asked one
// kills.
void pass_store_point(StoreKillPoint /*point*/) {
  bool due = false;
  {
    Faults& record = faults();
    std::lock_guard guard(record.lock);
    FaultPlan& plan = current(record);
    ++plan.storePoints;
    due = plan.killAtStorePoint && plan.storePoints == *plan.killAtStorePoint;
  }
  if (due) kill_process();
}

void kill_process() {
  std::raise(SIGKILL);
  std::abort();  // not reached: SIGKILL cannot be caught
}

// Only marks the plan as stale; the next query parses the variable again and so zeroes the
// counters.
void reset() {
  Faults& record = faults();
  std::lock_guard guard(record.lock);
  record.parsed = false;
}

}  // namespace fault_injection
