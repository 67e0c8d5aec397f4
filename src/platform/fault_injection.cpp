/*
 * Decides from the text of KORVI_FAIL which counted calls fail, how many bytes a write may take
 * and when the process is killed. Each query locks one shared record, re-parses it if the variable
 * has changed, then advances or compares a counter. For the kill by bytes, a caller asks
 * bytes_before_kill, writes that much, reports the amount to count_written_bytes and calls
 * kill_process when the answer is true.
 */
#include "platform/fault_injection.h"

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

// The faults of the current KORVI_FAIL value: the process-wide record of this concept.
struct Faults {
  std::mutex lock;
  // The text last parsed; while the variable still equals it, the counters below carry on from
  // query to query.
  std::string source;
  bool parsed = false;
  std::vector<std::uint64_t> failingCreateCalls;
  std::optional<std::uint64_t> writeLimit;
  std::uint64_t createCalls = 0;
  std::vector<std::uint64_t> fileStatCalls;
  std::uint64_t statCalls = 0;
  std::optional<std::uint64_t> killAfterBytes;
  std::uint64_t bytesWritten = 0;
  std::optional<std::uint64_t> killAtStorePoint;
  std::uint64_t storePoints = 0;
};

Faults& faults() {
  static Faults record;
  return record;
}

std::optional<std::uint64_t> parse_number(std::string_view text) {
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits that fit 64 bits: "12x", "-1" and an overflowing number all give
  // nothing.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

void report_ignored(std::string_view entry) {
  // The entry is a slice of a longer text with no zero at its end, so its length is passed as the
  // precision.
  std::fprintf(stderr, "KORVI_FAIL: fault \"%.*s\" not understood, ignored\n", static_cast<int>(entry.size()),
               entry.data());
}

bool apply_entry(Faults& record, std::string_view entry) {
  std::size_t colon = entry.find(':');
  if (colon == std::string_view::npos) return false;
  std::string_view name = entry.substr(0, colon);
  std::optional<std::uint64_t> number = parse_number(entry.substr(colon + 1));
  if (!number) return false;
  // Zero is refused because counters are raised before they are compared, so the first call is
  // number 1.
  if (name == kCreateObject && *number > 0) {
    record.failingCreateCalls.push_back(*number);
    return true;
  }
  if (name == kStatFile && *number > 0) {
    record.fileStatCalls.push_back(*number);
    return true;
  }
  if (name == kKillAfterWrite) {
    // Repeated entries keep the smaller limit, whatever their order: 500 and 200 give 200.
    record.killAfterBytes = record.killAfterBytes ? std::min(*record.killAfterBytes, *number) : *number;
    return true;
  }
  if (name == kKillInStore && *number > 0) {
    // Here a repeated entry replaces the earlier one.
    record.killAtStorePoint = *number;
    return true;
  }
  if (name == kWrite) {
    record.writeLimit = record.writeLimit ? std::min(*record.writeLimit, *number) : *number;
    return true;
  }
  return false;
}

void parse_into(Faults& record, std::string_view text) {
  record.failingCreateCalls.clear();
  record.writeLimit.reset();
  record.createCalls = 0;
  record.fileStatCalls.clear();
  record.statCalls = 0;
  record.killAfterBytes.reset();
  record.bytesWritten = 0;
  record.killAtStorePoint.reset();
  record.storePoints = 0;
  std::size_t start = 0;
  // Empty entries, as in "write:5,,stat-file:1" or after a last comma, are skipped without a
  // report.
  while (start <= text.size()) {
    std::size_t end = std::min(text.find(',', start), text.size());
    std::string_view entry = text.substr(start, end - start);
    if (!entry.empty() && !apply_entry(record, entry)) report_ignored(entry);
    start = end + 1;
  }
}

// Brings the record up to date with the variable; the caller holds the lock.
Faults& current(Faults& record) {
  const char* value = std::getenv("KORVI_FAIL");
  std::string text = value == nullptr ? std::string() : std::string(value);
  if (!record.parsed || text != record.source) {
    record.source = text;
    record.parsed = true;
    parse_into(record, text);
  }
  return record;
}

}  // namespace

bool next_create_object_fails() {
  Faults& record = faults();
  std::lock_guard guard(record.lock);
  // Must come before the increment, since a changed value sets the counter back to zero. With
  // create-object:2, the first query answers false, the second true, the third false.
  current(record);
  ++record.createCalls;
  const auto& failing = record.failingCreateCalls;
  return std::find(failing.begin(), failing.end(), record.createCalls) != failing.end();
}

bool next_stat_reports_file() {
  Faults& record = faults();
  std::lock_guard guard(record.lock);
  current(record);
  ++record.statCalls;
  const auto& reporting = record.fileStatCalls;
  return std::find(reporting.begin(), reporting.end(), record.statCalls) != reporting.end();
}

std::optional<std::uint64_t> write_limit() {
  Faults& record = faults();
  std::lock_guard guard(record.lock);
  return current(record).writeLimit;
}

std::size_t bytes_before_kill(std::size_t bytes) {
  Faults& record = faults();
  std::lock_guard guard(record.lock);
  const auto& limit = current(record).killAfterBytes;
  if (!limit) return bytes;
  if (record.bytesWritten >= *limit) return 0;
  // With a limit of 100 and 70 bytes already counted, a request for 50 is cut to 30. Nothing is
  // counted here.
  return static_cast<std::size_t>(std::min<std::uint64_t>(bytes, *limit - record.bytesWritten));
}

bool count_written_bytes(std::size_t bytes) {
  Faults& record = faults();
  std::lock_guard guard(record.lock);
  const auto& limit = current(record).killAfterBytes;
  record.bytesWritten += bytes;
  // The total spans all callers, not one file. Continuing the example, 70 + 30 reaches 100 and
  // answers true; the kill itself is left to the caller.
  return limit && record.bytesWritten >= *limit;
}

void pass_store_point(StoreKillPoint /*point*/) {
  bool due = false;
  {
    Faults& record = faults();
    std::lock_guard guard(record.lock);
    const auto& killAt = current(record).killAtStorePoint;
    ++record.storePoints;
    // The argument plays no part: points of every kind share one count.
    due = killAt && record.storePoints == *killAt;
  }
  // Acts after the inner block has released the lock; kill_process does not return.
  if (due) kill_process();
}

void kill_process() {
  std::raise(SIGKILL);
  std::abort();  // not reached: SIGKILL cannot be caught
}

void reset() {
  Faults& record = faults();
  std::lock_guard guard(record.lock);
  // Clearing the flag is enough: the next query parses again, which zeroes the counters even if
  // the text is the same.
  record.parsed = false;
}

}  // namespace fault_injection
