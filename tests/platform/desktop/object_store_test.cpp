/*
 * Drives the desktop object store through the platform calls WinCreateObject and WinQueryObject
 * and compares three views of the result: the returned handle, the rows in the SQLite file and the
 * lines of the transcript. The fixture gives each test a root folder of its own, while the store's
 * connection, the transcript and the failure counters belong to the process and are closed or
 * reset around each test. Some tests open the database file directly to damage it, to build an
 * older one or to read its raw texts; others fork processes that share it. A test that replaces or
 * compares the file closes the store first.
 */
#include "platform/desktop/object_store.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/api/pmwp.h"
#include "platform/desktop/desktop_database.h"
#include "platform/desktop/store_session.h"
#include "platform/harness/fault_injection.h"
#include "platform/harness/transcript.h"
#include "support/host_file.h"
#include "support/scoped_env.h"
#include "support/temp_root.h"

namespace {

using korvi_test::ScopedEnv;
using korvi_test::TempRoot;
using object_store::StoredObject;

// Opened as binary so that control and high bytes arrive unchanged. A file that does not exist
// gives no lines.
std::vector<std::string> read_lines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The identifier in the setup must equal kFolderId, as the programs name their folder by it.
constexpr const char* kFolderSetup = "MINWIN=DESKTOP;OBJECTID=<Sample t_FOLDER>";
constexpr const char* kFolderId = "<Sample t_FOLDER>";

class ObjectStoreTest : public testing::Test {
 protected:
  // Counters and transcript outlive a single test in this process; a transcript still open would
  // go on in the file of the test before.
  void SetUp() override {
    fault_injection::reset();
    transcript_close();
  }
  // Runs before the members are destroyed, so transcript and database are closed while their
  // folder still exists.
  void TearDown() override {
    transcript_close();
    object_store::close_store();
  }
  // The store's file as it stands at rest: the run's connection closed, its log copied back.
  std::string store_at_rest() const {
    object_store::close_store();
    return korvi_test::read_host_file(store());
  }

  std::filesystem::path store() const { return root_.path() / "desktop.db"; }
  std::vector<std::string> transcript() const { return read_lines(transcriptFile_); }
  // A store that cannot be loaded looks like an empty one here, so tests compare against expected
  // objects or counts.
  std::vector<StoredObject> objects() const {
    return object_store::load_store().value_or(std::vector<StoredObject>{});
  }
  // With CO_UPDATEIFEXISTS a second call updates the folder and returns the same handle.
  HOBJECT make_folder() const {
    return WinCreateObject("WPFolder", "Sample tools", kFolderSetup, "<WP_DESKTOP>",
                           CO_UPDATEIFEXISTS);
  }
  // The folder must have been made before, otherwise the location is unknown and the handle is 0.
  HOBJECT make_program(const char* title, const char* id, ULONG flags = CO_UPDATEIFEXISTS) const {
    std::string setup = std::string("PROGTYPE=PM;EXENAME=C:\\APPS\\APP.EXE;OBJECTID=") + id + ";";
    return WinCreateObject("WPProgram", title, setup.c_str(), kFolderId, flags);
  }

  // The order of these members matters: the transcript's path is built from the root, and the
  // environment variable from that path.
  TempRoot root_;
  std::filesystem::path transcriptFile_ = root_.path() / "transcript.txt";
  ScopedEnv transcriptEnv_{"KORVI_TRANSCRIPT", transcriptFile_.string()};
};

TEST_F(ObjectStoreTest, CreatesObjectsInTheStoreAndTheTranscript) {
  // The first object of a new store gets handle 2, and each further one the next above the
  // highest.
  EXPECT_EQ(make_folder(), 2u);
  // Texts are kept as the platform's bytes, control and high bytes included.
  EXPECT_EQ(make_program("App\tone \x82\xff", "<APP_EXE_SHORTCUT>"), 3u);
  const std::string programSetup =
      "PROGTYPE=PM;EXENAME=C:\\APPS\\APP.EXE;OBJECTID=<APP_EXE_SHORTCUT>;";
  EXPECT_EQ(
      objects(),
      (std::vector<StoredObject>{
          {2, "WPFolder", "<WP_DESKTOP>", kFolderId, "Sample tools", kFolderSetup},
          {3, "WPProgram", kFolderId, "<APP_EXE_SHORTCUT>", "App\tone \x82\xff", programSetup},
      }));
  // Tabs separate the fields of a line, so a tab inside a title is written as a backslash and t,
  // and a backslash is doubled. High bytes stay as they are, and the store itself holds the text
  // without these escapes.
  EXPECT_EQ(transcript(),
            (std::vector<std::string>{
                "object\t2\tWPFolder\t<WP_DESKTOP>\tSample tools\t" + std::string(kFolderSetup),
                "object\t3\tWPProgram\t<Sample t_FOLDER>\tApp\\tone \x82\xff\t"
                "PROGTYPE=PM;EXENAME=C:\\\\APPS\\\\APP.EXE;OBJECTID=<APP_EXE_SHORTCUT>;",
            }));
}

TEST_F(ObjectStoreTest, UpdateKeepsTheHandleAndReplaceTakesTheNextAboveTheHighest) {
  ASSERT_EQ(make_folder(), 2u);
  ASSERT_EQ(make_program("Old", "<APP_EXE_SHORTCUT>"), 3u);
  ASSERT_EQ(make_program("Other", "<APP_EXE_SHORTCAT>"), 4u);
  EXPECT_EQ(make_folder(), 2u);
  // The update replaces title and setup in the row and keeps handle 3. The other program's
  // identifier differs in one letter and must stay untouched.
  EXPECT_EQ(WinCreateObject("WPProgram", "New", "EXENAME=X.EXE;OBJECTID=<APP_EXE_SHORTCUT>",
                            kFolderId, CO_UPDATEIFEXISTS),
            3u);
  std::vector<StoredObject> stored = objects();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[1], (StoredObject{3, "WPProgram", kFolderId, "<APP_EXE_SHORTCUT>", "New",
                                     "EXENAME=X.EXE;OBJECTID=<APP_EXE_SHORTCUT>"}));
  EXPECT_EQ(stored[2].title, "Other");
  EXPECT_EQ(WinQueryObject("<APP_EXE_SHORTCUT>"), 3u);
  EXPECT_EQ(transcript().back(), "query\t<APP_EXE_SHORTCUT>\t3");

  // Replacing removes the object with handle 3 and makes a new one: the highest handle is 4, so it
  // gets 5, and 3 is not used again. The rows come in order of handle, which moves the new object
  // to the end.
  EXPECT_EQ(make_program("Again", "<APP_EXE_SHORTCUT>", CO_REPLACEIFEXISTS), 5u);
  stored = objects();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[1].handle, 4u);
  EXPECT_EQ(stored[2].handle, 5u);
  EXPECT_EQ(stored[2].title, "Again");
  EXPECT_EQ(WinQueryObject("<APP_EXE_SHORTCUT>"), 5u);
}

TEST_F(ObjectStoreTest, RefusesWhatThePlatformRefuses) {
  ASSERT_EQ(make_folder(), 2u);
  ASSERT_EQ(make_program("App", "<APP_EXE_SHORTCUT>"), 3u);
  // The target of the one shadow that succeeds; its setup writes the path in small letters, so the
  // file must be found without regard to case.
  root_.write_file(root_.drive('c') / "APPS" / "README.TXT", "x");
  struct Case {
    const char* className;
    const char* setup;
    const char* location;
    ULONG flags;
    bool made;
  };
  // Refused in turn: an unknown location, a location that is no folder, a class that is not
  // supported, a shadow whose target is missing, one without a target, an identifier already taken
  // under CO_FAILIFEXISTS, the desktop's own identifier and an unknown flag.
  const Case cases[] = {
      {"WPProgram", "OBJECTID=<A>", "<NO_SUCH_FOLDER>", CO_UPDATEIFEXISTS, false},
      {"WPProgram", "OBJECTID=<B>", "<APP_EXE_SHORTCUT>", CO_UPDATEIFEXISTS,
       false},  // not a folder
      {"WPDataFile", "OBJECTID=<C>", kFolderId, CO_UPDATEIFEXISTS, false},
      {"WPShadow", "SHADOWID=C:\\APPS\\GONE.TXT;OBJECTID=<D>", kFolderId, CO_UPDATEIFEXISTS, false},
      {"WPShadow", "OBJECTID=<E>", kFolderId, CO_UPDATEIFEXISTS, false},
      {"WPProgram", "OBJECTID=<APP_EXE_SHORTCUT>", kFolderId, CO_FAILIFEXISTS, false},
      {"WPProgram", "OBJECTID=<WP_DESKTOP>", kFolderId, CO_UPDATEIFEXISTS, false},
      {"WPProgram", "OBJECTID=<F>", kFolderId, 7, false},
      {"WPShadow", "SHADOWID=c:\\apps\\readme.txt;OBJECTID=<G>", kFolderId, CO_UPDATEIFEXISTS,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup);
    HOBJECT handle = WinCreateObject(c.className, "T", c.setup, c.location, c.flags);
    EXPECT_EQ(handle != 0, c.made);
    // A refused creation is still written to the transcript, with handle 0. The last case gets 4,
    // the next after folder and program, so the refused ones have used up no handle.
    EXPECT_EQ(transcript().back().rfind(std::string("object\t") + (c.made ? "4" : "0") + "\t", 0),
              0u);
  }
  EXPECT_EQ(WinCreateObject(nullptr, "T", "", kFolderId, CO_UPDATEIFEXISTS), 0u);
  EXPECT_EQ(objects().size(), 3u);
}

TEST_F(ObjectStoreTest, QueryFindsTheDesktopAndStoredIdentifiersOnly) {
  ASSERT_EQ(make_folder(), 2u);
  EXPECT_EQ(WinQueryObject("<WP_DESKTOP>"), object_store::kDesktopHandle);
  EXPECT_EQ(WinQueryObject(kFolderId), 2u);
  // Identifiers are compared with case, unlike the keys of a setup string.
  EXPECT_EQ(WinQueryObject("<sample t_folder>"), 0u);
  EXPECT_EQ(WinQueryObject(""), 0u);
  EXPECT_EQ(WinQueryObject(nullptr), 0u);
  EXPECT_EQ(transcript()[2], "query\t<Sample t_FOLDER>\t2");
  EXPECT_EQ(transcript()[3], "query\t<sample t_folder>\t0");
}

TEST_F(ObjectStoreTest, AStoreThatCannotBeUsedFailsAndIsNeverWritten) {
  ASSERT_EQ(make_folder(), 2u);
  // Enough objects for pages beyond the first, which are then damaged.
  for (int i = 0; i < 100; ++i) {
    const std::string id = "<PROGRAM_" + std::to_string(i) + "_WITH_A_LONG_IDENTIFIER>";
    ASSERT_NE(make_program("App", id.c_str()), 0u);
  }
  // Closing matters twice: the bytes are complete only when the log is copied back, and a
  // connection left open would go on using the file that the loop removes.
  const std::string database = store_at_rest();
  std::string damagedHeader = database;
  // SQLite files begin with "SQLite format 3"; the capitals alone make the header invalid.
  damagedHeader.replace(0, 6, "SQLITE");
  constexpr std::size_t kPage = 4096;
  ASSERT_GT(database.size(), 3 * kPage);
  std::string damagedPages = database;
  // The first page stays whole, so the file still passes for a database and the damage shows only
  // when later pages are read. The check above makes sure that such pages exist.
  for (std::size_t i = kPage; i < damagedPages.size(); ++i) damagedPages[i] = '\x5a';
  const std::filesystem::path outside = root_.path() / "outside.db";
  // What stands at the store's name in a case. For the links, the file they point to is the one
  // that must stay unchanged.
  enum class Stands { File, Folder, LinkToFile, DanglingLink };
  const struct Case {
    const char* what;
    Stands stands;
    std::string bytes;   // of the file at the store's name or where the link points
    const char* reason;  // the end of the line; any when empty
  } cases[] = {
      {"a folder", Stands::Folder, "", ""},
      {"a text file", Stands::File,
       "2\tWPFolder\t<WP_DESKTOP>\t<Sample t_FOLDER>\tSample tools\tOBJECTID=<Sample t_FOLDER>\n",
       ""},
      {"a database whose header is damaged", Stands::File, damagedHeader, ""},
      {"a file of one byte, which SQLite would take for an empty database", Stands::File, "S", ""},
      {"a database whose pages are damaged", Stands::File, damagedPages,
       "database disk image is malformed"},
      {"a link to an empty file", Stands::LinkToFile, "", "it is a symbolic link"},
      {"a link to another database", Stands::LinkToFile, database, "it is a symbolic link"},
      {"a link to nothing", Stands::DanglingLink, "", "it is a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the case before left, a folder with its content included. For a link this
    // removes the link and not its target, which the next line does.
    std::filesystem::remove_all(store());
    std::filesystem::remove(outside);
    if (c.stands == Stands::Folder) std::filesystem::create_directories(store() / "keep");
    if (c.stands == Stands::File) root_.write_file(store(), c.bytes);
    if (c.stands == Stands::LinkToFile) root_.write_file(outside, c.bytes);
    // For DanglingLink no file was written at the target, so the link leads nowhere.
    if (c.stands == Stands::LinkToFile || c.stands == Stands::DanglingLink)
      std::filesystem::create_symlink(outside, store());
    testing::internal::CaptureStderr();
    EXPECT_EQ(make_program("App", "<APP_EXE_SHORTCUT>"), 0u);
    const std::string errors = testing::internal::GetCapturedStderr();
    const std::string start =
        "korvinst: the desktop object store " + store().string() + " cannot be used: ";
    EXPECT_EQ(errors.rfind(start, 0), 0u) << errors;
    if (*c.reason != '\0') {
      EXPECT_EQ(errors, start + c.reason + "\n");
    }
    // Exactly one line is expected for a failed call, whatever the cause.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    // The query gets a capture of its own, as it has to report the failure again and not rely on
    // the message of the creation.
    testing::internal::CaptureStderr();
    EXPECT_EQ(WinQueryObject(kFolderId), 0u);
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    // Whatever stood there must be as before. For the dangling link a file at the target would
    // mean that a database was created through the link.
    switch (c.stands) {
      case Stands::Folder: EXPECT_TRUE(std::filesystem::is_directory(store() / "keep")); break;
      case Stands::File: EXPECT_EQ(korvi_test::read_host_file(store()), c.bytes); break;
      case Stands::LinkToFile: EXPECT_EQ(korvi_test::read_host_file(outside), c.bytes); break;
      case Stands::DanglingLink: EXPECT_FALSE(std::filesystem::exists(outside)); break;
    }
  }
}

// A store whose index names an object that its table has lost: the update
// of that object changes nothing, and the line says what SQLite finds.
TEST_F(ObjectStoreTest, ADamagedStoreSaysWhatSQLiteFinds) {
  ASSERT_EQ(make_folder(), 2u);
  object_store::close_store();
  {
    // The index of a copy with one object more takes the place of the store's own.
    object_store::Database database;
    ASSERT_TRUE(database.open(store().string(), object_store::Database::Missing::Absent));
    // The index of the copy lists handle 9 for the program's identifier, while objects holds only
    // the folder. The two root pages are swapped in sqlite_master, which writable_schema permits.
    // They are first saved in the table pages, because the second update needs the value that the
    // first one has overwritten.
    for (const char* sql : {
             "CREATE TABLE copy(handle INTEGER PRIMARY KEY, class TEXT, location TEXT, "
             "object_id TEXT, title TEXT, setup TEXT)",
             "INSERT INTO copy SELECT * FROM objects",
             "INSERT INTO copy VALUES(9, 'WPProgram', '<Sample t_FOLDER>', '<APP_EXE_SHORTCUT>', "
             "'', '')",
             "CREATE INDEX copy_by_object_id ON copy(object_id)",
             "PRAGMA writable_schema=ON",
             "CREATE TABLE pages AS SELECT name, rootpage FROM sqlite_master",
             "UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM pages WHERE name = "
             "'copy_by_object_id') WHERE name = 'objects_by_object_id'",
             "UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM pages WHERE name = "
             "'objects_by_object_id') WHERE name = 'copy_by_object_id'",
         }) {
      ASSERT_TRUE(database.execute(sql)) << sql << ": " << database.error();
    }
  }
  // Taken after the damage is done and with the store closed, so that the comparison at the end
  // shows any byte the failed creation wrote.
  const std::string before = store_at_rest();
  testing::internal::CaptureStderr();
  EXPECT_EQ(make_program("App", "<APP_EXE_SHORTCUT>"), 0u);
  const std::string errors = testing::internal::GetCapturedStderr();
  // SQLite's word for the damage, then the first fault its check finds, in one line.
  const std::string start = "korvinst: the desktop object store " + store().string() +
                            " cannot be used: database disk image is malformed (";
  EXPECT_EQ(errors.rfind(start, 0), 0u) << errors;
  EXPECT_TRUE(errors.ends_with(")\n")) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_EQ(store_at_rest(), before);
}

// The texts of the store's rows as SQLite holds them, and its user_version.
struct StoredTexts {
  std::vector<std::string> titles;
  std::vector<std::string> setups;
  std::int64_t version = -1;
};
StoredTexts stored_texts(const std::filesystem::path& store) {
  object_store::Database database;  // reads the bytes as they stand
  StoredTexts texts;
  // Absent keeps this from creating a store that is missing. The checks are EXPECT because gtest's
  // ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(database.open(store.string(), object_store::Database::Missing::Absent));
  object_store::Statement rows;
  // Sorted by handle, so index 0 is the object created first.
  EXPECT_TRUE(database.prepare(rows, "SELECT title, setup FROM objects ORDER BY handle"));
  while (rows.step() == object_store::Statement::Step::Row) {
    texts.titles.push_back(rows.text(0));
    texts.setups.push_back(rows.text(1));
  }
  object_store::Statement version;
  EXPECT_TRUE(database.prepare(version, "PRAGMA user_version"));
  if (version.step() == object_store::Statement::Step::Row) texts.version = version.integer(0);
  return texts;
}

// The store keeps UTF-8 TEXT (sqlite3 and any tool read the titles), while
// the platform's calls see and compare code page 850 as before.
TEST_F(ObjectStoreTest, TextsAreUtf8InTheStoreAndCodePage850ToThePlatform) {
  // The title is split in two because a hex escape takes in every hex digit behind it: b and e of
  // the next letters would become part of \x9A. In code page 850, 82 is é, 90 is É and 9A is Ü.
  ASSERT_EQ(WinCreateObject("WPFolder",
                            "Caf\x82 \x9A"
                            "ber",
                            "OBJECTID=<CAF\x90>", "<WP_DESKTOP>", CO_UPDATEIFEXISTS),
            2u);
  // The location is given in the platform's bytes and must find the folder, whose identifier is
  // held as UTF-8.
  ASSERT_EQ(WinCreateObject("WPProgram", "R\x90sum\x82",
                            "EXENAME=C:\\APPS\\CAF\x90\\R\x90SUM\x90.EXE;OBJECTID=<R\x90SUM\x90>",
                            "<CAF\x90>", CO_UPDATEIFEXISTS),
            3u);
  EXPECT_EQ(WinQueryObject("<R\x90SUM\x90>"), 3u);
  const StoredTexts texts = stored_texts(store());
  EXPECT_EQ(texts.titles, (std::vector<std::string>{"Café Über", "RÉsumé"}));
  EXPECT_EQ(texts.setups[1], "EXENAME=C:\\APPS\\CAFÉ\\RÉSUMÉ.EXE;OBJECTID=<RÉSUMÉ>");
  EXPECT_EQ(texts.version, 1);
  // Reading through the store turns the texts back into the platform's bytes, so the caller gets
  // what it passed in.
  EXPECT_EQ(objects()[0].title,
            "Caf\x82 \x9A"
            "ber");
  EXPECT_EQ(objects()[1].location, "<CAF\x90>");
}

// A store of the earlier version holds the platform's bytes as they stand
// (user_version 0): it is read as it is, and the first creation turns every
// row into UTF-8 in its transaction, objects and handles unchanged.
TEST_F(ObjectStoreTest, AStoreOfTheEarlierVersionIsReadAndTurnedIntoUtf8) {
  {
    object_store::Database database;  // the earlier version's statements, its bytes
    // No user_version is set here, and SQLite gives a new database 0, which marks the earlier
    // version.
    ASSERT_TRUE(database.open(store().string(), object_store::Database::Missing::Create));
    for (const char* sql : {
             "CREATE TABLE objects(handle INTEGER PRIMARY KEY, class TEXT, location TEXT, "
             "object_id TEXT, title TEXT, setup TEXT)",
             "CREATE INDEX objects_by_object_id ON objects(object_id)",
             "INSERT INTO objects VALUES(2, 'WPFolder', '<WP_DESKTOP>', '<CAF\x90>', 'Caf\x82', "
             "'OBJECTID=<CAF\x90>')",
             "INSERT INTO objects VALUES(7, 'WPProgram', '<CAF\x90>', '<R\x90SUM\x90>', "
             "'R\x90sum\x82', 'EXENAME=C:\\CAF\x90\\R.EXE;OBJECTID=<R\x90SUM\x90>')",
         }) {
      ASSERT_TRUE(database.execute(sql)) << sql << ": " << database.error();
    }
  }
  // The gap between handles 2 and 7 is there to show that the conversion does not renumber.
  const std::vector<StoredObject> before = {
      {2, "WPFolder", "<WP_DESKTOP>", "<CAF\x90>", "Caf\x82", "OBJECTID=<CAF\x90>"},
      {7, "WPProgram", "<CAF\x90>", "<R\x90SUM\x90>", "R\x90sum\x82",
       "EXENAME=C:\\CAF\x90\\R.EXE;OBJECTID=<R\x90SUM\x90>"},
  };
  EXPECT_EQ(objects(), before);
  EXPECT_EQ(WinQueryObject("<R\x90SUM\x90>"), 7u);
  EXPECT_EQ(stored_texts(store()).version, 0) << "reading leaves the store as it was";

  EXPECT_EQ(make_program("App", "<APP_EXE>"), 0u) << "no such folder";
  // The first creation that succeeds: it gets 8, the next above 7, and the older rows are
  // converted along with it.
  EXPECT_EQ(WinCreateObject("WPProgram", "App", "EXENAME=C:\\A.EXE;OBJECTID=<APP>", "<CAF\x90>",
                            CO_UPDATEIFEXISTS),
            8u);
  std::vector<StoredObject> after = before;
  after.push_back(
      {8, "WPProgram", "<CAF\x90>", "<APP>", "App", "EXENAME=C:\\A.EXE;OBJECTID=<APP>"});
  EXPECT_EQ(objects(), after);
  const StoredTexts texts = stored_texts(store());
  EXPECT_EQ(texts.version, 1);
  EXPECT_EQ(texts.titles, (std::vector<std::string>{"Café", "RÉsumé", "App"}));
  // The same bytes find the object before and after the conversion.
  EXPECT_EQ(WinQueryObject("<R\x90SUM\x90>"), 7u);
}

// Processes that create objects at the same moment wait for each other:
// every object of every one is kept, each with a handle of its own.
TEST_F(ObjectStoreTest, ProcessesCreatingAtOnceKeepEveryObject) {
  constexpr int kProcesses = 4;
  constexpr int kObjectsEach = 20;
  // The gate holds the children back until all of them exist: each blocks in read until the last
  // write end of the pipe is closed. A child therefore closes its own copy of that end first, or
  // its read would not return.
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(gate[1]);
      char released = 0;
      (void)!::read(gate[0], &released, 1);  // returns when the parent closes the gate
      const std::string folder = "<P" + std::to_string(p) + "_FOLDER>";
      // Fail makes an identifier that is already there an error, so no object can be lost by an
      // update unnoticed.
      bool made = object_store::create_object({"WPFolder", "P", "OBJECTID=" + folder,
                                               "<WP_DESKTOP>", object_store::IfExists::Fail}) != 0;
      for (int i = 0; i < kObjectsEach; ++i) {
        const std::string setup =
            "EXENAME=A.EXE;OBJECTID=<P" + std::to_string(p) + "_" + std::to_string(i) + ">";
        // After the first failure the child creates nothing more and reports 1. It leaves by
        // _exit, so it runs neither the fixture's clean-up nor the remaining tests.
        made = made && object_store::create_object(
                           {"WPProgram", "A", setup, folder, object_store::IfExists::Fail}) != 0;
      }
      ::_exit(made ? 0 : 1);
    }
    children.push_back(child);
  }
  ::close(gate[0]);
  ::close(gate[1]);
  // The parent has closed the last write end, which releases all children at once.
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::vector<StoredObject> stored = objects();
  // 4 processes with 20 programs and a folder each make 84 objects, with handles 2 to 85.
  ASSERT_EQ(stored.size(), static_cast<std::size_t>(kProcesses * (kObjectsEach + 1)));
  std::set<std::string> ids;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    EXPECT_EQ(stored[i].handle, i + 2);  // unique and without gaps: each the next above the highest
    ids.insert(stored[i].objectId);
  }
  EXPECT_EQ(ids.size(), stored.size());
  EXPECT_TRUE(object_store::store_is_whole());
}

// A look-up holds the store for the creation behind it; one with no
// creation behind it lets another process create within the bound, long
// before that process's wait for the store would give up.
TEST_F(ObjectStoreTest, ALookUpWithNoCreationBehindItBlocksOthersOnlyForAWhile) {
  ASSERT_EQ(make_folder(), 2u);
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  // Output still waiting in the stdio buffers would be copied into the child and could be written
  // twice.
  std::fflush(nullptr);
  // Made while this process has no connection open, so that the child's is its own.
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(gate[1]);
    char released = 0;
    (void)!::read(gate[0], &released, 1);  // returns once the parent has looked up
    ::_exit(make_program("Other", "<APP_EXE_SHORTCUT>") == 3 ? 0 : 1);
  }
  ::close(gate[0]);
  // The look-up has to come before the gate is opened: it finds nothing and holds the store, so
  // the child begins its creation against a held store.
  EXPECT_EQ(WinQueryObject("<APP_EXE_SHORTCUT>"), 0u);
  ::close(gate[1]);
  int status = 0;
  // The child's exit code tells whether it got handle 3, the next after the folder, and so whether
  // its wait ended in time.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The holder's own creation after its hold ended sees the other's object.
  EXPECT_EQ(make_program("Mine", "<APP_EXE_SHORTCUT>", CO_FAILIFEXISTS), 0u);
  EXPECT_EQ(WinQueryObject("<APP_EXE_SHORTCUT>"), 3u);
}

TEST_F(ObjectStoreTest, FailsTheNthCreationOnRequest) {
  ScopedEnv fail("KORVI_FAIL", "create-object:2");
  // Only the second creation fails. The third gets handle 3, so the failed one has used no handle,
  // though it has its line in the transcript.
  EXPECT_EQ(make_folder(), 2u);
  EXPECT_EQ(make_program("App", "<APP_EXE_SHORTCUT>"), 0u);
  EXPECT_EQ(make_program("App", "<APP_EXE_SHORTCUT>"), 3u);
  EXPECT_EQ(transcript()[1].rfind("object\t0\tWPProgram\t<Sample t_FOLDER>\tApp\t", 0), 0u);
  EXPECT_EQ(objects().size(), 2u);
  // A failure on request leaves the store alone: no store is made for it.
  ScopedEnv failFirst("KORVI_FAIL", "create-object:1");
  // With the file gone, its absence afterwards shows that the failure came before the store was
  // opened. The count starts anew with the new value, as three creations have gone before.
  std::filesystem::remove(store());
  EXPECT_EQ(make_folder(), 0u);
  EXPECT_FALSE(std::filesystem::exists(store()));
}

TEST(SetupValue, FindsKeysWithoutCaseTheLastOneWinning) {
  // Keys are compared whole, so OBJECTIDS does not match OBJECTID, and the last pair needs no
  // semicolon. A key that is not there gives nullopt and not an empty text.
  EXPECT_EQ(object_store::setup_value("A=1;objectid=<X>;B=2", "OBJECTID"), "<X>");
  EXPECT_EQ(object_store::setup_value("OBJECTID=<X>;OBJECTID=<Y>;", "OBJECTID"), "<Y>");
  EXPECT_EQ(object_store::setup_value("OBJECTIDS=<X>;", "OBJECTID"), std::nullopt);
  EXPECT_EQ(object_store::setup_value("", "OBJECTID"), std::nullopt);
}

}  // namespace
