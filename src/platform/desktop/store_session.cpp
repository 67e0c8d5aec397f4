#include "platform/desktop/store_session.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include <pthread.h>
#include <sys/stat.h>

namespace object_store {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kRollback = "ROLLBACK";

struct SessionState {
  std::mutex lock;
  std::optional<Database> database;
  std::string path;
  dev_t device = 0;  // the file it is open on
  ino_t inode = 0;
  bool held = false;
  Clock::time_point deadline;
  bool watching = false;
  // The parent's record after a fork: kept reachable, since it cannot be
  // destroyed here (its lock may be taken) and a leak check would count it.
  SessionState* parents = nullptr;
};

// How often the watching thread looks at the hold: a hold ends at most this
// long after its bound.
constexpr std::chrono::milliseconds kWatchPeriod{250};

// The process's one record. Never destroyed: the watching thread may still
// wait on it while the process exits, and a child made by fork gets a new
// one instead of its parent's (whose lock the fork may have caught taken).
SessionState*& state_record() {
  static SessionState* state = nullptr;
  return state;
}

void end_held(SessionState& s) {
  if (s.held && s.database) (void)s.database->execute(kRollback);
  s.held = false;
}

void close_connection(SessionState& s) {
  s.database.reset();
  s.held = false;
}

void before_fork() {
  SessionState& s = *state_record();
  s.lock.lock();
  if (!s.held) close_connection(s);
}
void in_parent_after_fork() { state_record()->lock.unlock(); }
void in_child_after_fork() {
  // The parent's connection and its locks stay the parent's: neither closed
  // nor used here.
  if (state_record()->database) state_record()->database->abandon();
  auto* fresh = new SessionState;
  fresh->parents = state_record();
  state_record() = fresh;
}

SessionState& state() {
  static const bool registered = [] {
    state_record() = new SessionState;
    // At the end of the process the log goes back into the database.
    std::atexit(close_store);
    return ::pthread_atfork(before_fork, in_parent_after_fork, in_child_after_fork) == 0;
  }();
  (void)registered;
  return *state_record();
}

// Ends a hold that outlived its bound. It looks now and then and never
// waits for a call of the store in progress, so that the calls, which
// neither wake nor wait for it, cost no system call for it.
[[noreturn]] void watch(SessionState& s) {
  while (true) {
    std::this_thread::sleep_for(kWatchPeriod);
    std::unique_lock guard(s.lock, std::try_to_lock);
    if (guard.owns_lock() && s.held && Clock::now() >= s.deadline) end_held(s);
  }
}

void start_watching(SessionState& s) {
  if (s.watching) return;
  try {
    std::thread(watch, std::ref(s)).detach();
    s.watching = true;
  } catch (const std::system_error&) {
    // No thread to be had: the hold still ends at the other points.
  }
}

bool same_file(const SessionState& s, const std::string& path) {
  struct ::stat status {};
  return s.database && s.path == path && ::lstat(path.c_str(), &status) == 0 &&
         !S_ISLNK(status.st_mode) && status.st_dev == s.device && status.st_ino == s.inode;
}

}  // namespace

SessionCall::SessionCall() {
  state().lock.lock();
  heldBefore_ = state().held;
}

SessionCall::~SessionCall() {
  SessionState& s = state();
  if (!succeeded_) {
    close_connection(s);
  } else if (hold_) {
    s.held = true;
    s.deadline = Clock::now() + kHoldBound;
    start_watching(s);
  } else {
    if (s.database && !s.database->in_autocommit()) (void)s.database->execute(kRollback);
    s.held = false;
  }
  s.lock.unlock();
}

bool SessionCall::open(const std::string& path, Database::Missing missing) {
  SessionState& s = state();
  if (same_file(s, path)) return missing == Database::Missing::Absent || s.database->make_writer();
  close_connection(s);
  heldBefore_ = false;
  s.database.emplace();
  s.path = path;
  if (!s.database->open(path, missing)) return false;
  struct ::stat status {};
  if (::lstat(path.c_str(), &status) != 0) return false;
  s.device = status.st_dev;
  s.inode = status.st_ino;
  return true;
}

Database& SessionCall::database() {
  SessionState& s = state();
  if (!s.database) s.database.emplace();
  return *s.database;
}

void release_held() {
  SessionState& s = state();
  std::lock_guard guard(s.lock);
  end_held(s);
}

void close_store() {
  SessionState& s = state();
  std::lock_guard guard(s.lock);
  close_connection(s);
}

}  // namespace object_store
