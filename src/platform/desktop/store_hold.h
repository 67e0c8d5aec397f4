// The write transaction a process's WinQueryObject leaves open on the object
// store, so that its look-ups and the WinCreateObject that follows them are
// one step against every other process.
//
// The installer looks an identifier up, picks a free variant and then
// creates the object with CO_UPDATEIFEXISTS. Each call alone is atomic; the
// pair is not, and two processes that look the same identifier up at once
// both find it free, the second then updating the first's object into its
// own folder. So a look-up takes the store's write lock (BEGIN IMMEDIATE)
// and keeps it: the next creation of the process runs inside that
// transaction and its commit releases it. The hold ends too, with nothing
// written, at the next wait for input, at DosExit, at any other call of the
// store, and after kHoldBound without a creation (a thread of the process
// watches the time), so a look-up with no creation behind it blocks other
// installers for no longer than that. A killed holder's lock goes with its
// process.
//
// Only one transaction is held, on one store (the store path of its time);
// the calls are safe from any thread, and a child made by fork starts with
// none held (its parent's transaction is the parent's).
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/desktop/desktop_database.h"

namespace object_store {

inline constexpr std::chrono::milliseconds kHoldBound{2000};

// Takes the held transaction on the store at `path` out of the hold: the
// caller goes on inside it. Nothing when none is held there; a transaction
// held on another store ends.
std::optional<Database> take_held(const std::string& path);

// Holds `database`, inside its write transaction on the store at `path`,
// until the next take_held or release_held, for at most kHoldBound.
void hold(const std::string& path, Database database);

// Ends the held transaction, if any, writing nothing.
void release_held();

}  // namespace object_store
