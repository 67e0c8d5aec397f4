// The process's one connection to the object store, kept from its first use
// to the end of the run, and the write transaction a WinQueryObject leaves
// open on it, so that its look-ups and the WinCreateObject that follows
// them are one step against every other process.
//
// One connection: the store is opened once a run, its statements prepared
// once, and its write-ahead log stays between the calls; it is copied back
// into the database and removed when the connection closes, at DosExit or
// at the process's exit. A call that fails closes it: the next one opens
// the store afresh. So does a store that is no longer the file it was (a
// new file or a link at its name, another machine's root).
//
// The hold: the installer looks an identifier up, picks a free variant and
// then creates the object with CO_UPDATEIFEXISTS. Each call alone is atomic;
// the pair is not, and two processes that look the same identifier up at
// once both find it free, the second then updating the first's object into
// its own folder. So a look-up takes the store's write lock (BEGIN
// IMMEDIATE) and keeps it: the next creation of the process runs inside
// that transaction and its commit releases it. The hold ends too, with
// nothing written, at the next wait for input, at DosExit, at any other
// call of the store, and after kHoldBound without a creation (a thread of
// the process looks at the time four times a second), so a look-up with no
// creation behind it blocks other installers for no longer than that. A
// killed holder's lock goes with its process.
//
// The calls are safe from any thread. Before a fork an idle connection is
// closed, so that the child opens one of its own; a child never uses its
// parent's.
#pragma once

#include <chrono>
#include <string>

#include "platform/desktop/desktop_database.h"

namespace object_store {

inline constexpr std::chrono::milliseconds kHoldBound{2000};

// One call of the store on the process's connection, which it has to itself
// for its time. At its end a transaction left open is rolled back unless the
// call holds it; a call that did not succeed closes the connection.
class SessionCall {
 public:
  SessionCall();
  ~SessionCall();
  SessionCall(const SessionCall&) = delete;
  SessionCall& operator=(const SessionCall&) = delete;

  // The connection to the store at `path`, opened unless it is open on that
  // very file. False when it cannot be had; database() says why.
  bool open(const std::string& path, Database::Missing missing);
  Database& database();
  // Whether a look-up's transaction was held for this call.
  bool in_held_transaction() const { return heldBefore_; }
  // The call worked: the connection stays open.
  void succeeded() { succeeded_ = true; }
  // Keeps the write transaction open after the call, for at most kHoldBound.
  void hold() { hold_ = true; }

 private:
  bool heldBefore_ = false;
  bool succeeded_ = false;
  bool hold_ = false;
};

// Ends the held transaction, if any, writing nothing.
void release_held();

// Closes the connection (ending a held transaction).
void close_store();

}  // namespace object_store
