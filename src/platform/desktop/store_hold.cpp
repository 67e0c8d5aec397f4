#include "platform/desktop/store_hold.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <pthread.h>

namespace object_store {
namespace {

using Clock = std::chrono::steady_clock;

struct HoldState {
  std::mutex lock;
  std::condition_variable changed;
  std::optional<Database> held;
  std::string path;
  Clock::time_point deadline;
  bool watching = false;
  // The parent's record after a fork: kept reachable, since it cannot be
  // destroyed here (its lock may be taken) and a leak check would count it.
  HoldState* parents = nullptr;
};

// The process's one record. Never destroyed: the watching thread may still
// wait on it while the process exits, and a child made by fork gets a new
// one instead of its parent's (whose lock the fork may have caught taken).
HoldState*& state_record() {
  static HoldState* state = nullptr;
  return state;
}

void before_fork() { state_record()->lock.lock(); }
void in_parent_after_fork() { state_record()->lock.unlock(); }
void in_child_after_fork() {
  // The parent's connection and its locks stay the parent's: neither closed
  // nor used here.
  if (state_record()->held) state_record()->held->abandon();
  auto* fresh = new HoldState;
  fresh->parents = state_record();
  state_record() = fresh;
}

HoldState& state() {
  static const bool registered = [] {
    state_record() = new HoldState;
    return ::pthread_atfork(before_fork, in_parent_after_fork, in_child_after_fork) == 0;
  }();
  (void)registered;
  return *state_record();
}

// Ends a hold that outlived its bound; waits otherwise.
void watch(HoldState& s) {
  std::unique_lock guard(s.lock);
  while (true) {
    if (!s.held) {
      s.changed.wait(guard);
    } else if (Clock::now() >= s.deadline) {
      s.held.reset();
    } else {
      s.changed.wait_until(guard, s.deadline);
    }
  }
}

}  // namespace

std::optional<Database> take_held(const std::string& path) {
  HoldState& s = state();
  std::optional<Database> taken;
  std::optional<Database> ended;
  {
    std::lock_guard guard(s.lock);
    (s.path == path ? taken : ended).swap(s.held);
  }
  // Ended outside the lock: the close may wait for the file system.
  return taken;
}

void hold(const std::string& path, Database database) {
  HoldState& s = state();
  std::optional<Database> ended;
  {
    std::lock_guard guard(s.lock);
    ended.swap(s.held);
    s.held.emplace(std::move(database));
    s.path = path;
    s.deadline = Clock::now() + kHoldBound;
    if (!s.watching) {
      try {
        std::thread(watch, std::ref(s)).detach();
        s.watching = true;
      } catch (const std::system_error&) {
        // No thread to be had: the hold still ends at the other points.
      }
    }
  }
  s.changed.notify_one();
}

void release_held() {
  HoldState& s = state();
  std::optional<Database> ended;
  {
    std::lock_guard guard(s.lock);
    ended.swap(s.held);
  }
}

}  // namespace object_store
