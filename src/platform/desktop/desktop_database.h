// The SQLite connection under the object store: opened with the store's
// settings, statements with bound values, and the text of the last error.
// Every call answers whether it worked; on failure error() says why, until
// the next call on the connection.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace object_store {

// A value bound to a statement's `?`: an integer or a text (the platform's
// bytes, code page 850).
using BoundValue = std::variant<std::int64_t, std::string_view>;

// How the store holds its texts: as the platform's bytes (a store of an
// earlier version), or as UTF-8, converted at this edge both ways so that
// the callers see and compare the same bytes either way.
enum class TextForm { PlatformBytes, Utf8 };

class Statement {
 public:
  enum class Step { Row, Done, Failed };

  Statement() = default;
  ~Statement() { release(); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Step step();
  // A column of the current row; a NULL reads as "" or 0. A text is given
  // as the platform's bytes whatever the store's text form.
  std::string text(int column) const;
  std::int64_t integer(int column) const;
  bool is_null(int column) const;

 private:
  friend class Database;
  TextForm textForm_ = TextForm::PlatformBytes;
  // Finalizes a statement of its own; resets a connection's prepared one
  // and gives it back.
  void release();
  sqlite3_stmt* statement_ = nullptr;
  bool* inUse_ = nullptr;  // the flag of the connection's prepared statement
};

// A connection prepares each statement once (by the address of its text,
// which the store's statements keep for the whole run) and reuses it.
class Database {
 public:
  enum class Missing { Create, Absent };

  Database() = default;
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens the database at `path` with the store's settings (see the source).
  // With Missing::Absent a file that does not exist is not made: the open
  // fails with absent() true.
  bool open(const std::string& path, Missing missing);
  bool absent() const { return absent_; }

  // Runs a statement that answers no rows.
  bool execute(const char* sql, std::initializer_list<BoundValue> values = {});
  // Prepares a statement and binds its values; false when it cannot.
  bool prepare(Statement& statement, const char* sql,
               std::initializer_list<BoundValue> values = {});
  // The form the statements' texts take in the store, PlatformBytes until set.
  void set_text_form(TextForm form) { textForm_ = form; }
  TextForm text_form() const { return textForm_; }

  // Rows changed by the last statement.
  std::int64_t changes() const;
  // Whether no transaction is open.
  bool in_autocommit() const;
  // Whether a commit on this connection has made the store's table and
  // index (or found them made): until the file changes they are there.
  bool schema_known() const { return schemaKnown_; }
  void set_schema_known() { schemaKnown_ = true; }
  // Sets the store's journal mode on a connection opened to read (as it is
  // when opened to create); false when it cannot.
  bool make_writer();

  std::string error() const;
  // Whether the last failure was SQLite's refusal to write a read-only file.
  bool read_only() const;

  // Records that the database did not do what its statements said (a row
  // that its index names is not there): error() then gives SQLite's word
  // for a damaged database and the first fault its integrity check finds.
  void note_damage();

  // Forgets the connection without closing it: for a child made by fork,
  // whose parent's connection it is.
  void abandon();

 private:
  bool set_journal_mode();
  struct Prepared {
    sqlite3_stmt* statement = nullptr;
    bool inUse = false;
  };
  std::map<const char*, Prepared> prepared_;
  struct Closer {
    void operator()(sqlite3* connection) const;
  };
  std::unique_ptr<sqlite3, Closer> connection_;
  TextForm textForm_ = TextForm::PlatformBytes;
  bool absent_ = false;
  bool notDatabase_ = false;
  bool linked_ = false;
  bool writer_ = false;
  bool schemaKnown_ = false;
  sqlite3* abandoned_ = nullptr;
  std::string damage_;
};

}  // namespace object_store
