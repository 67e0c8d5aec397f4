#include "platform/desktop/desktop_database.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <sqlite3.h>
#include <sys/stat.h>

#include "platform/host/host_text.h"

namespace object_store {
namespace {

// Parallel installers wait for each other's creations this long before one gives up.
constexpr int kBusyTimeoutMs = 30'000;

// A write-ahead log lets look-ups read while another process writes, and a
// killed process at any point leaves the last committed state.
// synchronous=NORMAL under WAL keeps that promise for a crash of the process
// and flushes only at checkpoints; FULL would flush at every creation (about
// three flushes per object, most of a 40-file install on a busy disk) to
// survive a power cut as well, which the installed files themselves, not
// flushed either, would not.
constexpr const char* kJournalMode = "PRAGMA journal_mode=WAL";
constexpr const char* kSynchronous = "PRAGMA synchronous=NORMAL";
constexpr int kJournalRetryMs = 5;

}  // namespace

void Statement::release() {
  if (statement_ == nullptr) return;
  if (inUse_ != nullptr) {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    *inUse_ = false;
  } else {
    sqlite3_finalize(statement_);
  }
  statement_ = nullptr;
  inUse_ = nullptr;
}

Statement::Step Statement::step() {
  switch (sqlite3_step(statement_)) {
    case SQLITE_ROW: return Step::Row;
    case SQLITE_DONE: return Step::Done;
    default: return Step::Failed;
  }
}

std::string Statement::text(int column) const {
  const unsigned char* bytes = sqlite3_column_text(statement_, column);
  if (bytes == nullptr) return std::string();
  const int size = sqlite3_column_bytes(statement_, column);
  std::string stored(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
  if (textForm_ == TextForm::PlatformBytes) return stored;
  // A text that some other program put there and that is no code page 850
  // stays as it is: it matches nothing the platform asks for.
  std::optional<std::string> platform = korvi::platform::system_text(stored);
  return platform ? std::move(*platform) : stored;
}

std::int64_t Statement::integer(int column) const {
  return sqlite3_column_int64(statement_, column);
}

bool Statement::is_null(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

void Database::Closer::operator()(sqlite3* connection) const {
  // A transaction still open is rolled back by the close. The last
  // connection to close copies the log back into the database and removes
  // it, so that at rest the store is the one file.
  sqlite3_close_v2(connection);
}

Database::~Database() {
  if (abandoned_ != nullptr) return;
  for (const auto& entry : prepared_) sqlite3_finalize(entry.second.statement);
}

bool Database::open(const std::string& path, Missing missing) {
  for (const auto& entry : prepared_) sqlite3_finalize(entry.second.statement);
  prepared_.clear();
  writer_ = false;
  schemaKnown_ = false;
  absent_ = false;
  notDatabase_ = false;
  linked_ = false;
  damage_.clear();
  struct ::stat status {};
  const bool exists = ::lstat(path.c_str(), &status) == 0;
  if (missing == Missing::Absent && !exists && errno == ENOENT) {
    absent_ = true;
    return false;
  }
  // A link at the store's name would let the store write some other file
  // (or make one where a dangling link points): it is no store. The open
  // follows no link either, for one put there in between.
  if (exists && S_ISLNK(status.st_mode)) {
    linked_ = true;
    return false;
  }
  // SQLite takes a file of one byte for an empty database (a work-around of
  // its own for one file system) and would write over it. No database is
  // one byte long, so such a file is something else: left alone.
  if (exists && S_ISREG(status.st_mode) && status.st_size == 1) {
    notDatabase_ = true;
    return false;
  }
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW |
                    (missing == Missing::Create ? SQLITE_OPEN_CREATE : 0);
  sqlite3* connection = nullptr;
  const int opened = sqlite3_open_v2(path.c_str(), &connection, flags, nullptr);
  connection_.reset(connection);
  if (opened != SQLITE_OK) return false;
  sqlite3_busy_timeout(connection, kBusyTimeoutMs);
  if (!execute(kSynchronous)) return false;
  // Only a writer sets the journal mode (it lasts in the file); a reader
  // takes the file as it is and never writes to it.
  return missing == Missing::Absent || make_writer();
}

bool Database::make_writer() {
  if (!writer_) writer_ = set_journal_mode();
  return writer_;
}

// Turning a new store to WAL upgrades a read lock, which SQLite refuses at
// once, without its busy wait, while another process does the same: try
// again for as long as the busy timeout.
bool Database::set_journal_mode() {
  for (int waited = 0;; waited += kJournalRetryMs) {
    if (execute(kJournalMode)) return true;
    if (sqlite3_errcode(connection_.get()) != SQLITE_BUSY || waited >= kBusyTimeoutMs) return false;
    sqlite3_sleep(kJournalRetryMs);
  }
}

bool Database::prepare(Statement& statement, const char* sql,
                       std::initializer_list<BoundValue> values) {
  statement.release();
  statement.textForm_ = textForm_;
  Prepared& kept = prepared_[sql];
  // The same address with another text (a caller's own buffer) is another statement.
  if (kept.statement != nullptr && !kept.inUse &&
      std::strcmp(sqlite3_sql(kept.statement), sql) != 0) {
    sqlite3_finalize(kept.statement);
    kept.statement = nullptr;
  }
  if (kept.statement == nullptr &&
      sqlite3_prepare_v2(connection_.get(), sql, -1, &kept.statement, nullptr) != SQLITE_OK) {
    prepared_.erase(sql);
    return false;
  }
  sqlite3_stmt* prepared = kept.statement;
  if (kept.inUse) {
    // Already in use by a statement of the caller's: one of its own.
    if (sqlite3_prepare_v2(connection_.get(), sql, -1, &prepared, nullptr) != SQLITE_OK) {
      return false;
    }
    statement.statement_ = prepared;
  } else {
    kept.inUse = true;
    statement.statement_ = prepared;
    statement.inUse_ = &kept.inUse;
  }
  int index = 1;
  for (const BoundValue& value : values) {
    int bound = SQLITE_OK;
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
      bound = sqlite3_bind_int64(prepared, index, *number);
    } else {
      // "" rather than NULL for an empty text.
      const std::string_view given = std::get<std::string_view>(value);
      const std::string text =
          textForm_ == TextForm::Utf8 ? korvi::platform::host_text(given) : std::string(given);
      bound = sqlite3_bind_text64(prepared, index, text.c_str(), text.size(), SQLITE_TRANSIENT,
                                  SQLITE_UTF8);
    }
    if (bound != SQLITE_OK) return false;
    ++index;
  }
  return true;
}

bool Database::execute(const char* sql, std::initializer_list<BoundValue> values) {
  Statement statement;
  if (!prepare(statement, sql, values)) return false;
  Statement::Step step = statement.step();
  while (step == Statement::Step::Row) step = statement.step();
  return step == Statement::Step::Done;
}

std::int64_t Database::changes() const { return sqlite3_changes64(connection_.get()); }

bool Database::read_only() const {
  return connection_ && sqlite3_errcode(connection_.get()) == SQLITE_READONLY;
}

void Database::note_damage() {
  damage_ = sqlite3_errstr(SQLITE_CORRUPT);
  Statement check;
  if (!prepare(check, "PRAGMA integrity_check(1)") || check.step() != Statement::Step::Row) return;
  std::string fault = check.text(0);
  // Its heading of the file's part, and line breaks, have no place in one line.
  constexpr std::string_view kHeading = "*** in database main ***\n";
  if (fault.starts_with(kHeading)) fault.erase(0, kHeading.size());
  std::replace(fault.begin(), fault.end(), '\n', ' ');
  if (fault != "ok") damage_ += " (" + fault + ")";
}

bool Database::in_autocommit() const {
  return !connection_ || sqlite3_get_autocommit(connection_.get()) != 0;
}

void Database::abandon() {
  // Kept reachable, with its statements, for a leak check: never closed.
  abandoned_ = connection_.release();
}

std::string Database::error() const {
  if (absent_) return "there is no such file";
  if (notDatabase_) return "file is not a database";
  if (linked_) return "it is a symbolic link";
  if (!damage_.empty()) return damage_;
  if (!connection_) return "out of memory";
  return sqlite3_errmsg(connection_.get());
}

}  // namespace object_store
