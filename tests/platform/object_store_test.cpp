/*
 * Drives WinCreateObject and WinQueryObject against a store kept as a text file, one object a
 * line, and checks the handles returned, the lines stored and the transcript of the calls. Most
 * tests first make a folder, which gets handle 2, and then a program inside it, which gets 3; that
 * order matters, because a location has to exist already. The fixture gives each test its own root
 * folder, so the store starts out empty. Other tests damage the store, block it or make a creation
 * fail, to see that what was there survives.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/harness/fault_injection.h"
#include "platform/desktop/object_store.h"
#include "platform/api/pmwp.h"
#include "platform/harness/transcript.h"
#include "support/scoped_env.h"
#include "support/temp_root.h"

namespace {

using korvi_test::ScopedEnv;
using korvi_test::TempRoot;

// A file that cannot be opened gives no lines. Binary mode leaves the bytes as written, so a stray
// carriage return would show up in a comparison.
std::vector<std::string> read_lines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

constexpr const char* kFolderSetup = "MINWIN=DESKTOP;OBJECTID=<Sample t_FOLDER>";
constexpr const char* kFolderId = "<Sample t_FOLDER>";

class ObjectStoreTest : public testing::Test {
 protected:
  // Runs after the members are built, so KORVI_TRANSCRIPT already names this test's file. Both
  // calls drop state that outlives a test: the count of creations and an open transcript.
  void SetUp() override {
    fault_injection::reset();
    transcript_close();
  }
  void TearDown() override { transcript_close(); }

  std::filesystem::path store() const { return root_.path() / "objects.tsv"; }
  std::vector<std::string> transcript() const { return read_lines(transcriptFile_); }
  HOBJECT make_folder() const {
    return WinCreateObject("WPFolder", "Sample tools", kFolderSetup, "<WP_DESKTOP>", CO_UPDATEIFEXISTS);
  }
  // The program goes into kFolderId, so make_folder has to come first. Calling again with the same
  // identifier updates the object and does not add another.
  HOBJECT make_program(const char* title, const char* id) const {
    std::string setup = std::string("PROGTYPE=PM;EXENAME=C:\\APPS\\APP.EXE;OBJECTID=") + id + ";";
    return WinCreateObject("WPProgram", title, setup.c_str(), kFolderId, CO_UPDATEIFEXISTS);
  }

  TempRoot root_;
  // The path is built from root_ and the variable below from the path, so these three members
  // depend on their order of declaration.
  std::filesystem::path transcriptFile_ = root_.path() / "transcript.txt";
  ScopedEnv transcriptEnv_{"KORVI_TRANSCRIPT", transcriptFile_.string()};
};

TEST_F(ObjectStoreTest, CreatesObjectsInTheStoreAndTheTranscript) {
  EXPECT_EQ(make_folder(), 2u);
  EXPECT_EQ(make_program("App\tone", "<APP_EXE_SHORTCUT>"), 3u);
  // The columns are handle, class, location, identifier, title and setup, escaped as in the
  // transcript: a tab in the title becomes \t and each backslash is doubled. The transcript line
  // begins with "object" and leaves out the identifier column, which the setup text holds anyway.
  EXPECT_EQ(read_lines(store()),
            (std::vector<std::string>{
                "2\tWPFolder\t<WP_DESKTOP>\t<Sample t_FOLDER>\tSample tools\t" + std::string(kFolderSetup),
                "3\tWPProgram\t<Sample t_FOLDER>\t<APP_EXE_SHORTCUT>\tApp\\tone\t"
                "PROGTYPE=PM;EXENAME=C:\\\\APPS\\\\APP.EXE;OBJECTID=<APP_EXE_SHORTCUT>;",
            }));
  EXPECT_EQ(transcript(), (std::vector<std::string>{
                              "object\t2\tWPFolder\t<WP_DESKTOP>\tSample tools\t" + std::string(kFolderSetup),
                              "object\t3\tWPProgram\t<Sample t_FOLDER>\tApp\\tone\t"
                              "PROGTYPE=PM;EXENAME=C:\\\\APPS\\\\APP.EXE;OBJECTID=<APP_EXE_SHORTCUT>;",
                          }));
}

TEST_F(ObjectStoreTest, UpdateIfExistsKeepsTheHandleAndTakesTheNewSetup) {
  ASSERT_EQ(make_folder(), 2u);
  ASSERT_EQ(make_program("Old", "<APP_EXE_SHORTCUT>"), 3u);
  // This identifier differs from the other by one letter. It must get a handle of its own and be
  // left alone by the update of its neighbour.
  ASSERT_EQ(make_program("Other", "<APP_EXE_SHORTCAT>"), 4u);
  EXPECT_EQ(make_folder(), 2u);
  EXPECT_EQ(WinCreateObject("WPProgram", "New", "EXENAME=X.EXE;OBJECTID=<APP_EXE_SHORTCUT>", kFolderId,
                            CO_UPDATEIFEXISTS),
            3u);
  // An updated object keeps its place in the file as well as its handle: the program is still
  // second, with the new title and setup.
  auto contents = *object_store::load_store();
  ASSERT_EQ(contents.objects.size(), 3u);
  EXPECT_EQ(contents.objects[1].handle, 3u);
  EXPECT_EQ(contents.objects[1].title, "New");
  EXPECT_EQ(contents.objects[1].setup, "EXENAME=X.EXE;OBJECTID=<APP_EXE_SHORTCUT>");
  EXPECT_EQ(contents.objects[2].title, "Other");
  EXPECT_EQ(WinQueryObject("<APP_EXE_SHORTCUT>"), 3u);
  EXPECT_EQ(transcript().back(), "query\t<APP_EXE_SHORTCUT>\t3");
}

TEST_F(ObjectStoreTest, RefusesWhatThePlatformRefuses) {
  ASSERT_EQ(make_folder(), 2u);
  ASSERT_EQ(make_program("App", "<APP_EXE_SHORTCUT>"), 3u);
  // The target of the one shadow that is made below. The case names it in small letters, so the
  // lookup has to ignore case as DOS-style paths do.
  root_.write_file(root_.drive('c') / "APPS" / "README.TXT", "x");
  struct Case {
    const char* className;
    const char* setup;
    const char* location;
    ULONG flags;
    bool made;
  };
  // The refusals cover a location that is unknown or no folder, a class that is not accepted, a
  // shadow whose target is gone or not given, an identifier already taken under CO_FAILIFEXISTS or
  // belonging to the desktop, and an unknown flag value.
  const Case cases[] = {
      {"WPProgram", "OBJECTID=<A>", "<NO_SUCH_FOLDER>", CO_UPDATEIFEXISTS, false},
      {"WPProgram", "OBJECTID=<B>", "<APP_EXE_SHORTCUT>", CO_UPDATEIFEXISTS, false},  // not a folder
      {"WPDataFile", "OBJECTID=<C>", kFolderId, CO_UPDATEIFEXISTS, false},
      {"WPShadow", "SHADOWID=C:\\APPS\\GONE.TXT;OBJECTID=<D>", kFolderId, CO_UPDATEIFEXISTS, false},
      {"WPShadow", "OBJECTID=<E>", kFolderId, CO_UPDATEIFEXISTS, false},
      {"WPProgram", "OBJECTID=<APP_EXE_SHORTCUT>", kFolderId, CO_FAILIFEXISTS, false},
      {"WPProgram", "OBJECTID=<WP_DESKTOP>", kFolderId, CO_UPDATEIFEXISTS, false},
      {"WPProgram", "OBJECTID=<F>", kFolderId, 7, false},
      {"WPShadow", "SHADOWID=c:\\apps\\readme.txt;OBJECTID=<G>", kFolderId, CO_UPDATEIFEXISTS, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup);
    HOBJECT handle = WinCreateObject(c.className, "T", c.setup, c.location, c.flags);
    EXPECT_EQ(handle != 0, c.made);
    // rfind with position 0 tests for a prefix. Refused calls are written down too, with handle 0.
    // The shadow gets 4, right after the folder's 2 and the program's 3, so the eight refusals
    // before it used up no handles.
    EXPECT_EQ(transcript().back().rfind(std::string("object\t") + (c.made ? "4" : "0") + "\t", 0), 0u);
  }
  EXPECT_EQ(WinCreateObject(nullptr, "T", "", kFolderId, CO_UPDATEIFEXISTS), 0u);
  EXPECT_EQ(object_store::load_store()->objects.size(), 3u);
}

TEST_F(ObjectStoreTest, QueryFindsTheDesktopAndStoredIdentifiersOnly) {
  ASSERT_EQ(make_folder(), 2u);
  EXPECT_EQ(WinQueryObject("<WP_DESKTOP>"), object_store::kDesktopHandle);
  EXPECT_EQ(WinQueryObject(kFolderId), 2u);
  // Unlike the keys of a setup text, identifiers are matched with case.
  EXPECT_EQ(WinQueryObject("<sample t_folder>"), 0u);
  EXPECT_EQ(WinQueryObject(""), 0u);
  EXPECT_EQ(WinQueryObject(nullptr), 0u);
  // Index 0 is the folder's creation and 1 the query for the desktop, so the two queries for the
  // folder are at 2 and 3.
  EXPECT_EQ(transcript()[2], "query\t<Sample t_FOLDER>\t2");
  EXPECT_EQ(transcript()[3], "query\t<sample t_folder>\t0");
}

TEST_F(ObjectStoreTest, ReplacesTheFileAsAWholeBesideTheOld) {
  ASSERT_EQ(make_folder(), 2u);
  const auto oldCopy = root_.path() / "before.tsv";
  // A second name for the same file. Writing into the store in place would change what this name
  // shows, while a rename over the store leaves it on the old contents.
  std::filesystem::create_hard_link(store(), oldCopy);
  const auto before = read_lines(oldCopy);
  ASSERT_EQ(make_program("App", "<APP_EXE_SHORTCUT>"), 3u);
  // The old file was never written into: the new one was renamed over it.
  EXPECT_EQ(read_lines(oldCopy), before);
  EXPECT_EQ(read_lines(store()).size(), 2u);
  // No temporary file may be left beside the store once the new one has taken its name.
  for (const auto& entry : std::filesystem::directory_iterator(root_.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos) << entry.path();
  }
}

TEST_F(ObjectStoreTest, SkipsDamagedLinesAndKeepsThem) {
  // In order: no columns, a handle that is no number, the handle 1, a broken escape in the title,
  // an empty class, and a handle too large for 32 bits.
  const std::vector<std::string> damaged = {
      "not a line", "x\tWPFolder\t<WP_DESKTOP>\t<X>\tT\tS", "1\tWPFolder\t<WP_DESKTOP>\t<X>\tT\tS",
      "9\tWPFolder\t<WP_DESKTOP>\t<X>\tbad\\q\tS", "9\t\t<WP_DESKTOP>\t<X>\tT\tS", "99999999999\tWPFolder\ta\tb\tc\td",
  };
  {
    std::ofstream out(store(), std::ios::binary);
    out << "7\tWPFolder\t<WP_DESKTOP>\t<Sample t_FOLDER>\tSample tools\tOBJECTID=<Sample t_FOLDER>\n";
    for (const auto& line : damaged) out << line << "\n";
    out << "\n";
  }
  EXPECT_EQ(WinQueryObject(kFolderId), 7u);
  EXPECT_EQ(WinQueryObject("<X>"), 0u);
  // The next handle is one above the highest that was read, 7. The damaged lines carrying 9 do not
  // count, or this would be 10.
  EXPECT_EQ(make_program("App", "<APP_EXE_SHORTCUT>"), 8u);
  auto lines = read_lines(store());
  for (const auto& line : damaged) {
    // Damaged lines are written back as they were, so saving a new object does not destroy what
    // the reader could not understand.
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  }
}

TEST_F(ObjectStoreTest, AStoreThatCannotBeReadIsNeverReplaced) {
  // A folder stands where the store's file should be, so reading fails. That must not pass for an
  // empty store: creation returns 0 and the folder keeps its contents.
  std::filesystem::create_directories(store() / "keep");
  EXPECT_EQ(make_folder(), 0u);
  EXPECT_EQ(WinQueryObject(kFolderId), 0u);
  EXPECT_TRUE(std::filesystem::is_directory(store() / "keep"));
}

TEST_F(ObjectStoreTest, FailsTheNthCreationOnRequest) {
  ScopedEnv fail("KORVI_FAIL", "create-object:2");
  EXPECT_EQ(make_folder(), 2u);
  EXPECT_EQ(make_program("App", "<APP_EXE_SHORTCUT>"), 0u);
  // The folder was call 1 and the failed program call 2, so this repeat is call 3 and goes
  // through. It gets handle 3, as the failed call took none and left its trace only in the
  // transcript.
  EXPECT_EQ(make_program("App", "<APP_EXE_SHORTCUT>"), 3u);
  EXPECT_EQ(transcript()[1].rfind("object\t0\tWPProgram\t<Sample t_FOLDER>\tApp\t", 0), 0u);
  EXPECT_EQ(object_store::load_store()->objects.size(), 2u);
}

// A key has to match as a whole, so OBJECTIDS is not taken for OBJECTID, and the last pair needs
// no semicolon after it. A key that is not there gives nullopt, not an empty text.
TEST(SetupValue, FindsKeysWithoutCaseTheLastOneWinning) {
  EXPECT_EQ(object_store::setup_value("A=1;objectid=<X>;B=2", "OBJECTID"), "<X>");
  EXPECT_EQ(object_store::setup_value("OBJECTID=<X>;OBJECTID=<Y>;", "OBJECTID"), "<Y>");
  EXPECT_EQ(object_store::setup_value("OBJECTIDS=<X>;", "OBJECTID"), std::nullopt);
  EXPECT_EQ(object_store::setup_value("", "OBJECTID"), std::nullopt);
}

}  // namespace
