#include "platform/desktop/object_store.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "platform/host/text_case.h"
#include "platform/desktop/desktop_database.h"
#include "platform/desktop/store_session.h"
#include "platform/files/path_view.h"
#include "platform/harness/fault_injection.h"
// After the host headers, whose macros it undoes.
#include "platform/api/crt.h"

namespace object_store {
namespace {

using fault_injection::StoreKillPoint;

constexpr const char* kStoreFile = "desktop.db";
constexpr std::string_view kObjectIdKey = "OBJECTID";
constexpr std::string_view kShadowIdKey = "SHADOWID";
constexpr char kPairSeparator = ';';
constexpr char kKeyEnd = '=';
constexpr std::int64_t kLowestHandle = kDesktopHandle + 1;
constexpr std::int64_t kHighestHandle = std::numeric_limits<HOBJECT>::max();

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS objects(handle INTEGER PRIMARY KEY, class TEXT, location TEXT, "
    "object_id TEXT, title TEXT, setup TEXT)";
// Look-ups by identifier stay as quick in a store of thousands of objects as in an empty one.
constexpr const char* kCreateIndex =
    "CREATE INDEX IF NOT EXISTS objects_by_object_id ON objects(object_id)";
constexpr const char* kHasTable =
    "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'objects'";
// ?2 and ?3 bound to kLowestHandle and kHighestHandle: the rows that are objects.
constexpr const char* kFindById =
    "SELECT handle FROM objects WHERE object_id = ?1 AND handle BETWEEN ?2 AND ?3 ORDER BY handle "
    "LIMIT 1";
constexpr const char* kFindFolder =
    "SELECT 1 FROM objects WHERE object_id = ?1 AND handle BETWEEN ?2 AND ?3 AND class = ?4 LIMIT "
    "1";
constexpr const char* kHighest = "SELECT MAX(handle) FROM objects WHERE handle BETWEEN ?1 AND ?2";
constexpr const char* kInsert =
    "INSERT INTO objects(handle, class, location, object_id, title, setup) VALUES(?1, ?2, ?3, ?4, "
    "?5, ?6)";
constexpr const char* kUpdate =
    "UPDATE objects SET title = ?1, location = ?2, setup = ?3 WHERE handle = ?4";
constexpr const char* kDelete = "DELETE FROM objects WHERE handle = ?1";
constexpr const char* kLoadAll =
    "SELECT handle, class, location, object_id, title, setup FROM objects WHERE handle BETWEEN ?1 "
    "AND ?2 "
    "ORDER BY handle";

// The store's texts: PRAGMA user_version 0 (a store of an earlier version,
// and a new file) holds the platform's bytes as they stand, 1 holds UTF-8.
// The form is read in each transaction, since another process may convert
// the store in between; the first creation in a store of the bytes turns
// every row into UTF-8 in its own transaction.
constexpr const char* kTextVersion = "PRAGMA user_version";
constexpr const char* kSetUtf8Version = "PRAGMA user_version = 1";
constexpr std::int64_t kUtf8TextsVersion = 1;
constexpr const char* kLoadEveryRow =
    "SELECT handle, class, location, object_id, title, setup FROM objects";
constexpr const char* kRewriteTexts =
    "UPDATE objects SET class = ?1, location = ?2, object_id = ?3, title = ?4, setup = ?5 WHERE "
    "handle = ?6";

// A write transaction from the start: the look-ups, the identifier rule and
// the write then see no other process's creation in between.
constexpr const char* kBeginWrite = "BEGIN IMMEDIATE";
constexpr const char* kBeginRead = "BEGIN";
constexpr const char* kCommit = "COMMIT";

using korvi::platform::text::same_without_case;

bool is_known_class(std::string_view className) {
  return className == kFolderClass || className == kProgramClass || className == kShadowClass;
}

// A shadow stands for a file-system object that must exist (a file, or a
// directory, which is a file-system object too).
bool shadow_target_exists(std::string_view setup) {
  std::optional<std::string> target = setup_value(setup, kShadowIdKey);
  crt::Stat status{};
  return target && crt::stat(target->c_str(), &status) == 0;
}

std::string store_problem(const Database& database) {
  return "the desktop object store " + store_path() + " cannot be used: " + database.error();
}

// Says on standard error why the store failed; answers 0, the handle of a failure.
HOBJECT store_failed(const Database& database) {
  std::fprintf(stderr, "korvinst: %s\n", store_problem(database).c_str());
  return 0;
}

// Whether the one statement's query found a row; nothing when the store failed.
std::optional<bool> found_row(Database& database, const char* sql,
                              std::initializer_list<BoundValue> values) {
  Statement statement;
  if (!database.prepare(statement, sql, values)) return std::nullopt;
  const Statement::Step step = statement.step();
  if (step == Statement::Step::Failed) return std::nullopt;
  return step == Statement::Step::Row;
}

// The handle of the first object bearing `objectId`, 0 when none does.
std::optional<HOBJECT> find_by_id(Database& database, std::string_view objectId) {
  Statement statement;
  if (!database.prepare(statement, kFindById, {objectId, kLowestHandle, kHighestHandle}))
    return std::nullopt;
  switch (statement.step()) {
    case Statement::Step::Row: return static_cast<HOBJECT>(statement.integer(0));
    case Statement::Step::Done: return 0;
    case Statement::Step::Failed: break;
  }
  return std::nullopt;
}

std::optional<bool> is_existing_folder(Database& database, std::string_view location) {
  if (location == kDesktopId) return true;
  if (location.empty()) return false;
  return found_row(database, kFindFolder, {location, kLowestHandle, kHighestHandle, kFolderClass});
}

// The handle next above the highest, 0 when the handles are used up.
std::optional<HOBJECT> next_handle(Database& database) {
  Statement statement;
  if (!database.prepare(statement, kHighest, {kLowestHandle, kHighestHandle})) return std::nullopt;
  if (statement.step() != Statement::Step::Row) return std::nullopt;
  const std::int64_t highest = statement.is_null(0) ? kDesktopHandle : statement.integer(0);
  return highest == kHighestHandle ? 0 : static_cast<HOBJECT>(highest + 1);
}

bool insert(Database& database, HOBJECT handle, const CreateRequest& request,
            std::string_view objectId) {
  return database.execute(kInsert, {static_cast<std::int64_t>(handle), request.className,
                                    request.location, objectId, request.title, request.setup});
}

// The look-ups, the identifier rule and the write of one creation inside its
// transaction: the handle made or updated, 0 when the platform refuses the
// creation, nothing when the store failed.
std::optional<HOBJECT> write_object(Database& database, const CreateRequest& request,
                                    std::string_view objectId) {
  const std::optional<bool> folder = is_existing_folder(database, request.location);
  if (!folder) return std::nullopt;
  if (!*folder) return 0;
  std::optional<HOBJECT> existing =
      objectId.empty() ? std::optional<HOBJECT>(0) : find_by_id(database, objectId);
  if (!existing) return std::nullopt;
  if (*existing != 0 && request.ifExists == IfExists::Fail) return 0;

  HOBJECT handle = *existing;
  if (*existing != 0 && request.ifExists == IfExists::Update) {
    if (!database.execute(kUpdate, {request.title, request.location, request.setup,
                                    static_cast<std::int64_t>(handle)})) {
      return std::nullopt;
    }
  } else {
    if (*existing != 0 && !database.execute(kDelete, {static_cast<std::int64_t>(*existing)}))
      return std::nullopt;
    const std::optional<HOBJECT> next = next_handle(database);
    if (!next) return std::nullopt;
    if (*next == 0) return 0;
    handle = *next;
    if (!insert(database, handle, request, objectId)) return std::nullopt;
  }
  fault_injection::pass_store_point(StoreKillPoint::Written);
  // One row written, or the store is not what it seems.
  if (database.changes() != 1) {
    database.note_damage();
    return std::nullopt;
  }
  return handle;
}

// Reads the store's text form, inside the transaction just begun.
bool learn_text_form(Database& database) {
  database.set_text_form(TextForm::PlatformBytes);
  Statement statement;
  if (!database.prepare(statement, kTextVersion) || statement.step() != Statement::Step::Row)
    return false;
  database.set_text_form(statement.integer(0) >= kUtf8TextsVersion ? TextForm::Utf8
                                                                   : TextForm::PlatformBytes);
  return true;
}

// Before a creation writes a text: a store of the platform's bytes has every
// row rewritten in UTF-8 and says so in its version, in the creation's
// transaction, so that no store holds both forms.
bool make_texts_utf8(Database& database) {
  if (database.text_form() == TextForm::Utf8) return true;
  std::vector<StoredObject> rows;
  Statement statement;
  if (!database.prepare(statement, kLoadEveryRow)) return false;
  Statement::Step step = statement.step();
  for (; step == Statement::Step::Row; step = statement.step()) {
    rows.push_back({static_cast<HOBJECT>(statement.integer(0)), statement.text(1),
                    statement.text(2), statement.text(3), statement.text(4), statement.text(5)});
  }
  if (step == Statement::Step::Failed) return false;
  database.set_text_form(TextForm::Utf8);
  for (const StoredObject& row : rows) {
    if (!database.execute(kRewriteTexts, {row.className, row.location, row.objectId, row.title,
                                          row.setup, static_cast<std::int64_t>(row.handle)}))
      return false;
  }
  return database.execute(kSetUtf8Version);
}

// The write lock that a look-up holds for the creation behind it (see
// store_session.h); a store that may not be written is read in a plain
// transaction instead, there being no creation to protect.
bool begin_look_up(Database& database) {
  return (database.execute(kBeginWrite) ||
          (database.read_only() && database.execute(kBeginRead))) &&
         learn_text_form(database);
}

bool create_schema(Database& database) {
  if (database.schema_known()) return true;
  return database.execute(kCreateTable) && database.execute(kCreateIndex);
}

// Opens an existing store to read it: false, with `absent` set, when there is none.
bool open_to_read(Database& database) {
  return database.open(store_path(), Database::Missing::Absent);
}

// Every object, inside the transaction begun; nothing when the store failed.
std::optional<std::vector<StoredObject>> read_objects(Database& database) {
  if (!learn_text_form(database)) return std::nullopt;
  const std::optional<bool> hasTable = found_row(database, kHasTable, {});
  if (!hasTable) return std::nullopt;
  std::vector<StoredObject> objects;
  if (!*hasTable) return objects;
  Statement statement;
  if (!database.prepare(statement, kLoadAll, {kLowestHandle, kHighestHandle})) return std::nullopt;
  Statement::Step step = statement.step();
  for (; step == Statement::Step::Row; step = statement.step()) {
    objects.push_back({static_cast<HOBJECT>(statement.integer(0)), statement.text(1),
                       statement.text(2), statement.text(3), statement.text(4), statement.text(5)});
  }
  if (step == Statement::Step::Failed) return std::nullopt;
  return objects;
}

// Every object, in one read transaction; nothing when the store failed.
std::optional<std::vector<StoredObject>> read_all(Database& database) {
  if (!database.execute(kBeginRead)) return std::nullopt;
  return read_objects(database);
}

bool delete_rows(Database& database, const std::vector<HOBJECT>& handles) {
  for (const HOBJECT handle : handles) {
    if (!database.execute(kDelete, {static_cast<std::int64_t>(handle)}) ||
        database.changes() != 1) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string store_path() { return path_view::machine_root() + "/" + kStoreFile; }

std::optional<std::string> setup_value(std::string_view setup, std::string_view key) {
  std::optional<std::string> value;
  while (true) {
    const std::size_t end = std::min(setup.find(kPairSeparator), setup.size());
    const std::string_view pair = setup.substr(0, end);
    const std::size_t equals = pair.find(kKeyEnd);
    if (equals != std::string_view::npos && same_without_case(pair.substr(0, equals), key)) {
      value = std::string(pair.substr(equals + 1));
    }
    if (end == setup.size()) return value;
    setup.remove_prefix(end + 1);
  }
}

HOBJECT create_object(const CreateRequest& request) {
  if (!is_known_class(request.className)) return 0;
  if (request.className == kShadowClass && !shadow_target_exists(request.setup)) return 0;
  const std::string objectId = setup_value(request.setup, kObjectIdKey).value_or(std::string());
  // The desktop's identifier belongs to the desktop.
  if (objectId == kDesktopId) return 0;

  // On the run's connection; inside the transaction of the process's last
  // look-ups when one is held.
  SessionCall call;
  if (!call.open(store_path(), Database::Missing::Create)) return store_failed(call.database());
  Database& database = call.database();
  fault_injection::pass_store_point(StoreKillPoint::BeforeBegin);
  if ((!call.in_held_transaction() && !database.execute(kBeginWrite)) || !create_schema(database) ||
      !learn_text_form(database) || !make_texts_utf8(database)) {
    return store_failed(database);
  }
  const std::optional<HOBJECT> handle = write_object(database, request, objectId);
  if (!handle) return store_failed(database);
  // A refused creation wrote nothing; the end of the call rolls its transaction back.
  if (*handle == 0) {
    call.succeeded();
    return 0;
  }
  fault_injection::pass_store_point(StoreKillPoint::BeforeCommit);
  if (!database.execute(kCommit)) return store_failed(database);
  fault_injection::pass_store_point(StoreKillPoint::Committed);
  // Made in a transaction now committed: the next creations need not ask.
  database.set_schema_known();
  call.succeeded();
  return *handle;
}

bool remove_objects(const std::vector<HOBJECT>& handles) {
  if (handles.empty()) return true;
  release_held();
  Database database;
  if (!open_to_read(database) || !database.execute(kBeginWrite)) {
    store_failed(database);
    return false;
  }
  // The close rolls the transaction back: nothing is removed.
  if (!delete_rows(database, handles)) return false;
  if (database.execute(kCommit)) return true;
  store_failed(database);
  return false;
}

bool remove_chosen_objects(const RemovalChoice& choose, std::string& why) {
  Database database;
  if (!open_to_read(database)) {
    if (!database.absent()) {
      why = store_problem(database);
      return false;
    }
    if (choose({}).empty()) return true;
    why = "the desktop object store " + store_path() + " does not exist";
    return false;
  }
  if (!database.execute(kBeginWrite)) {
    why = store_problem(database);
    return false;
  }
  const std::optional<std::vector<StoredObject>> objects = read_objects(database);
  if (!objects) {
    why = store_problem(database);
    return false;
  }
  const std::vector<HOBJECT> chosen = choose(*objects);
  if (delete_rows(database, chosen) && database.execute(kCommit)) return true;
  why = store_problem(database);
  return false;
}

HOBJECT query_object(std::string_view objectId) {
  if (objectId == kDesktopId) return kDesktopHandle;
  // No object is found by an empty identifier, not even one that has none.
  if (objectId.empty()) return 0;
  // Further look-ups and the creation behind them go on in the same
  // transaction. With no store there is nothing to hold: the creation that
  // makes one is the first.
  SessionCall call;
  if (!call.open(store_path(), Database::Missing::Absent)) {
    return call.database().absent() ? 0 : store_failed(call.database());
  }
  Database& database = call.database();
  if (!call.in_held_transaction() && !begin_look_up(database)) return store_failed(database);
  const std::optional<bool> hasTable = found_row(database, kHasTable, {});
  if (!hasTable) return store_failed(database);
  const std::optional<HOBJECT> handle =
      *hasTable ? find_by_id(database, objectId) : std::optional<HOBJECT>(0);
  if (!handle) return store_failed(database);
  call.succeeded();
  call.hold();
  return *handle;
}

std::optional<std::vector<StoredObject>> load_store(std::string* why) {
  release_held();
  Database database;
  const auto failed = [&]() -> std::optional<std::vector<StoredObject>> {
    if (why != nullptr) {
      *why = store_problem(database);
    } else {
      store_failed(database);
    }
    return std::nullopt;
  };
  if (!open_to_read(database)) {
    if (database.absent()) return std::vector<StoredObject>();
    return failed();
  }
  std::optional<std::vector<StoredObject>> objects = read_all(database);
  if (!objects) return failed();
  return objects;
}

bool store_is_whole() {
  release_held();
  Database database;
  if (!open_to_read(database)) return database.absent();
  Statement statement;
  return database.prepare(statement, "PRAGMA integrity_check") &&
         statement.step() == Statement::Step::Row && statement.text(0) == "ok";
}

}  // namespace object_store
