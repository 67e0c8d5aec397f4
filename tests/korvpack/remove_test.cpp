// korvpack remove after real installs: the machine as it was before, a
// changed file kept, another product untouched, two installs of one
// product (the second with the identifiers' variants) taken back in turn.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/layout.h"
#include "korvpack/installer_writer.h"
#include "korvpack/records.h"
#include "korvpack_fixture.h"
#include "platform/desktop/desktop_database.h"
#include "platform/desktop/object_store.h"
#include "support/installer_session.h"
#include "support/temp_root.h"

namespace korvpack_test {
namespace {

// Answers for a target directory that does not exist yet: one more question comes up, answered
// with Yes. The script has to fit the state of the target, so a second install into the same
// directory needs the other one.
const std::string NEW_DIRECTORY_SCRIPT =
    "press Next>>\npress Next>>\npress Next>>\npress Yes\npress Next>>\npress END\n";
const std::string EXISTING_DIRECTORY_SCRIPT =
    "press Next>>\npress Next>>\npress Next>>\npress Next>>\npress END\n";

korvpack::PackManifest product(const std::string& title, const std::string& directory) {
  korvpack::PackManifest m;
  m.title = title;
  m.intro = "Intro\r\n";
  m.licence = "Licence\r\n";
  m.defaultDir = directory;
  m.files.push_back(
      korvpack::file_from_contents("TOOL.EXE", 'P', title + " tool", "tool of " + title, 1000));
  m.files.push_back(
      korvpack::file_from_contents("README.TXT", 'T', "Read me", "read me\r\n", 1000));
  m.files.push_back(korvpack::file_from_contents("GUIDE.INF", 'H', "Guide", "guide", 1000));
  m.files.push_back(korvpack::file_from_contents("NOTES.TXT", 'D', "Notes", "notes", 1000));
  m.files.push_back(korvpack::file_from_contents("DATA.DAT", 'U', "", "data", 1000));
  return m;
}

// Each test gets a new fixture and so a machine of its own. The usual path is pack, install, a
// snapshot or a change by hand, then remove, judged by its exit code, its output and what is left
// on the drives and in the object store.
class Remove : public ::testing::Test {
 protected:
  // Every folder and file of the machine's drives with its contents, then
  // every desktop object: what an installation changes.
  std::vector<std::string> machine() const {
    std::vector<std::string> state;
    for (const fs::directory_entry& drive : fs::directory_iterator(root_.path())) {
      // Only the drives count: whatever else lies in the root is left out of the comparison.
      if (drive.path().filename().string().rfind("drive_", 0) != 0) continue;
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(drive.path())) {
        const std::string path = fs::relative(entry.path(), root_.path()).string();
        // The slash keeps a folder apart from an empty file of the same name.
        state.push_back(entry.is_directory() ? path + "/" : path + " = " + read_text(entry.path()));
      }
    }
    // Directory iteration has no fixed order, so the paths are sorted before two snapshots can be
    // compared. The objects are added afterwards and keep the store's order.
    std::sort(state.begin(), state.end());
    const auto objects = object_store::load_store();
    // An ASSERT_ macro returns without a value and cannot stand in a function that returns one, so
    // a failed load is recorded here and the snapshot goes on with no objects.
    EXPECT_TRUE(objects.has_value());
    for (const auto& o : objects.value_or(std::vector<object_store::StoredObject>{})) {
      state.push_back(std::to_string(o.handle) + " " + o.className + " " + o.location + " " +
                      o.objectId + " " + o.title + " " + o.setup);
    }
    return state;
  }

  fs::path pack(const std::string& title, const std::string& directory, const std::string& name) {
    return korvi_test::pack_installer(root_, product(title, directory), name);
  }

  // A failed ASSERT_ leaves only this function; the calling test goes on.
  void install(const fs::path& installer, const std::string& script) {
    const korvi_test::InstallerRun run =
        korvi_test::run_installer_file(root_, installer, {script, ""});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
  }

  ProgramRun remove(const fs::path& installer, const std::vector<std::string>& more = {}) const {
    std::vector<std::string> args = {"remove", installer.string(), "--root", root_.path().string()};
    args.insert(args.end(), more.begin(), more.end());
    return run_korvpack(args);
  }

  // Counts the objects whose location is the given folder's identifier, which leaves out the
  // folder itself. A store that cannot be loaded counts as 0.
  std::size_t objects_in(const std::string& location) const {
    const auto objects =
        object_store::load_store().value_or(std::vector<object_store::StoredObject>{});
    return static_cast<std::size_t>(std::count_if(
        objects.begin(), objects.end(), [&](const auto& o) { return o.location == location; }));
  }

  korvi_test::TempRoot root_;
};

// Other is installed first, so the snapshot to return to already holds files, objects and the
// folder C:\APPS. Remove has to take C:\APPS\TOOL and stop there, since C:\APPS still holds the
// other product.
TEST_F(Remove, InstallThenRemoveLeavesTheMachineAsItWasAndAnotherProductUntouched) {
  install(pack("Other", "\\APPS\\OTHER", "other-setup.exe"), NEW_DIRECTORY_SCRIPT);
  const std::vector<std::string> before = machine();
  const fs::path tool = pack("Tool", "\\APPS\\TOOL", "tool-setup.exe");
  install(tool, NEW_DIRECTORY_SCRIPT);
  const std::vector<std::string> installed = machine();
  // Without this the comparison at the end would also pass if the install had done nothing.
  ASSERT_NE(installed, before);

  // The dry run comes between install and removal, so it is checked against a machine on which
  // there is something to remove.
  const ProgramRun dry = remove(tool, {"--dry-run"});
  EXPECT_EQ(dry.exitCode, 0) << dry.output;
  for (const std::string line :
       {"would remove C:\\APPS\\TOOL\\TOOL.EXE\n", "would remove C:\\APPS\\TOOL\\DATA.DAT\n",
        "would remove desktop folder ", "would remove folder C:\\APPS\\TOOL\n"}) {
    EXPECT_NE(dry.output.find(line), std::string::npos) << line << dry.output;
  }
  EXPECT_EQ(machine(), installed) << "a dry run changes nothing";

  const ProgramRun run = remove(tool);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("removed desktop object "), std::string::npos) << run.output;
  // Handles are part of the snapshot, so the other product's objects must keep theirs too.
  EXPECT_EQ(machine(), before);
}

TEST_F(Remove, AChangedFileIsKeptAndNamed) {
  const fs::path tool = pack("Tool", "\\APPS\\TOOL", "tool-setup.exe");
  install(tool, NEW_DIRECTORY_SCRIPT);
  const fs::path target = root_.drive('C') / "APPS" / "TOOL";
  // Same name, other contents: this alone makes the file the user's rather than the package's.
  root_.write_file(target / "README.TXT", "my own notes\r\n");

  const ProgramRun run = remove(tool);
  // Exit code 1 says that something was kept, although the rest was removed.
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find(
                "kept C:\\APPS\\TOOL\\README.TXT: it differs from the file the package installed"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("kept folder C:\\APPS\\TOOL: it is not empty"), std::string::npos)
      << run.output;
  std::vector<std::string> left;
  for (const fs::directory_entry& entry : fs::directory_iterator(target))
    left.push_back(entry.path().filename());
  // One kept file does not hold back the others: the remaining four are gone.
  EXPECT_EQ(left, std::vector<std::string>{"README.TXT"});
  EXPECT_EQ(read_text(target / "README.TXT"), "my own notes\r\n");
  // Its object stays with it, and the folder with the object.
  EXPECT_NE(run.output.find("kept desktop object "), std::string::npos) << run.output;
  const auto objects =
      object_store::load_store().value_or(std::vector<object_store::StoredObject>{});
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0].className, "WPFolder");
  // The identifier comes from the file name, with the dot turned into an underscore. The other
  // object left is the desktop folder, which cannot go while this one is in it.
  EXPECT_EQ(objects[1].objectId, "<README_TXT_SHORTCUT>");
}

// A second install of the product into the same directory gives its
// objects the identifiers' variants in the shared folder; each remove
// takes one installation's objects, the last one the folder too.
TEST_F(Remove, JsonSaysWhatTheLinesSayDryRunIncluded) {
  const fs::path tool = pack("Tool", "\\APPS\\TOOL", "tool-setup.exe");
  install(tool, NEW_DIRECTORY_SCRIPT);
  root_.write_file(root_.drive('C') / "APPS" / "TOOL" / "README.TXT", "mine\r\n");
  const std::vector<std::string> installed = machine();
  const ProgramRun dry = remove(tool, {"--dry-run", "--json"});
  // A dry run returns the code the removal itself would: README.TXT would be kept, so 1 and not 0.
  EXPECT_EQ(dry.exitCode, 1) << dry.output;
  const nlohmann::json document = nlohmann::json::parse(dry.output);
  EXPECT_EQ(document.at("dry_run"), true);
  EXPECT_EQ(document.at("outcome"), "something-kept");
  EXPECT_EQ(document.at("target"), "C:\\APPS\\TOOL");
  const auto& items = document.at("items");
  // True if some item has all the wanted fields with these values; further fields of the item do
  // not matter. A field the item lacks reads as null, which equals none of the strings asked for,
  // so it counts as a mismatch and does not throw.
  const auto has = [&](const nlohmann::json& wanted) {
    return std::any_of(items.begin(), items.end(), [&](const nlohmann::json& item) {
      return std::all_of(wanted.items().begin(), wanted.items().end(), [&](const auto& field) {
        return item.value(field.key(), nlohmann::json()) == field.value();
      });
    });
  };
  EXPECT_TRUE(
      has({{"action", "would-remove"}, {"kind", "file"}, {"path", "C:\\APPS\\TOOL\\TOOL.EXE"}}))
      << items.dump(2);
  EXPECT_TRUE(has({{"action", "kept"}, {"kind", "file"}, {"path", "C:\\APPS\\TOOL\\README.TXT"}}))
      << items.dump(2);
  // The object is kept because its file is, even though nobody touched the object.
  EXPECT_TRUE(has({{"action", "kept"}, {"kind", "desktop-object"}, {"title", "Read me"}}))
      << items.dump(2);
  EXPECT_TRUE(has({{"action", "would-remove"}, {"kind", "desktop-object"}, {"title", "Tool tool"}}))
      << items.dump(2);
  EXPECT_EQ(machine(), installed) << "a dry run changes nothing";
}

TEST_F(Remove, TwoInstallsOfOneProductAreRemovedOneAtATime) {
  const fs::path tool = pack("Tool", "\\APPS\\TOOL", "tool-setup.exe");
  install(tool, NEW_DIRECTORY_SCRIPT);
  install(tool, EXISTING_DIRECTORY_SCRIPT);
  // Two installs of four objects each, in one shared folder.
  ASSERT_EQ(objects_in("<Tool_FOLDER>"), 8u);

  const ProgramRun first = remove(tool);
  EXPECT_EQ(first.exitCode, 0) << first.output;
  // The first removal takes one installation's four objects and leaves the folder to the other
  // four.
  EXPECT_EQ(objects_in("<Tool_FOLDER>"), 4u);
  EXPECT_NE(first.output.find("kept desktop folder "), std::string::npos) << first.output;
  EXPECT_NE(first.output.find("(<TOOL_EXE_SHORTCUT>)"), std::string::npos) << first.output;

  const ProgramRun second = remove(tool);
  EXPECT_EQ(second.exitCode, 0) << second.output;
  // The files were shared and went with the first removal. The second finds them missing, reports
  // that, and still ends with 0 because nothing had to be kept.
  EXPECT_NE(second.output.find("not there C:\\APPS\\TOOL\\TOOL.EXE"), std::string::npos)
      << second.output;
  // The second install's identifier differs in its last word, SHORTCAT for SHORTCUT, which is how
  // the two sets are told apart.
  EXPECT_NE(second.output.find("(<TOOL_EXE_SHORTCAT>)"), std::string::npos) << second.output;
  EXPECT_NE(second.output.find("removed desktop folder "), std::string::npos) << second.output;
  // The fallback holds one element, so a store that cannot be loaded fails the check; an empty
  // fallback would let it pass.
  EXPECT_TRUE(
      object_store::load_store().value_or(std::vector<object_store::StoredObject>{1}).empty());
}

// A product whose default directory is a drive's root: its files go, the
// drive itself stays (with what else it holds) whether or not it is empty.
TEST_F(Remove, ADriveRootTargetStays) {
  // A drive's root is already there when the installer runs, hence the script for an existing
  // directory below.
  const fs::path tool = pack("Tool", "\\", "tool-setup.exe");
  // The second round uses the same machine and relies on the first having taken its files and
  // objects back.
  for (const bool otherFile : {false, true}) {
    SCOPED_TRACE(otherFile ? "another file on the drive" : "the drive left empty");
    if (otherFile) root_.write_file(root_.drive('C') / "KEEP.TXT", "mine");
    install(tool, EXISTING_DIRECTORY_SCRIPT);
    const ProgramRun run = remove(tool);
    // A drive that stays is no kept item: the code is 0 even with KEEP.TXT on it, whereas an
    // ordinary target folder that is not empty gives 1.
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("removed C:\\TOOL.EXE\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("folder C:\n"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::is_directory(root_.drive('C')));
    EXPECT_EQ(fs::exists(root_.drive('C') / "KEEP.TXT"), otherFile);
    EXPECT_FALSE(fs::exists(root_.drive('C') / "TOOL.EXE"));
  }
}

// An installer korvpack would not build names a file in a folder below the
// target (SUB\ONE.TXT): the file the installer put there is the package's
// and goes.
TEST_F(Remove, AFileInAFolderBelowTheTargetIsComparedWhereItWasDecoded) {
  // The package is built with a harmless name of the same length and then patched, so the record's
  // length field stays right.
  korvpack::PackManifest m = product("Tool", "\\T");
  m.files = {korvpack::file_from_contents("SUBXONE.TXT", 'U', "", "one\r\n", 1000)};
  const fs::path packed = korvi_test::pack_installer(root_, m, "packed.exe");
  std::string bytes = read_text(packed);
  // In a file name record the exclamation mark follows the name, so searching with it finds the
  // record.
  const std::size_t name = bytes.find("SUBXONE.TXT!");
  ASSERT_NE(name, std::string::npos);
  // Index 3 is the X after SUB, so SUBXONE.TXT becomes SUB\ONE.TXT.
  bytes[name + 3] = '\\';
  // The trailer's checksum covers the bytes just changed, so the old trailer is cut off and a new
  // one is made for the patched contents.
  korvpack::Bytes file(bytes.begin(), bytes.end() - korvi::layout::TRAILER_SIZE);
  korvpack::append_trailer(file);
  const fs::path tool = root_.path() / "tool-setup.exe";
  ASSERT_TRUE(korvpack::write_host_file(tool, file));
  // The file is put in place by hand; no installer runs in this test.
  root_.write_file(root_.drive('C') / "T" / "SUB" / "ONE.TXT", "one\r\n");

  const ProgramRun run = remove(tool);
  // The emptied folder SUB is no file of the package's: it keeps the target.
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("removed C:\\T\\SUB\\ONE.TXT\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("kept folder C:\\T: it is not empty\n"), std::string::npos)
      << run.output;
  EXPECT_FALSE(fs::exists(root_.drive('C') / "T" / "SUB" / "ONE.TXT"));
}

// A file goes only when it holds every decoded byte and no more: files of
// several decoder windows changed in their last byte, one short or long
// by a byte, empty files, a stream that fails to decode. Entries are
// decoded in turn: of a name given twice the file is the last one's; a file
// whose name is a folder by then is none, and one that failed to decode
// leaves its name free for a folder.
TEST_F(Remove, AFileGoesOnlyWhenItIsEveryDecodedByteAndNoMore) {
  // 100000 bytes are a little more than three windows of 32 KiB, so the comparison has to carry on
  // across window borders and still notice a difference in the last byte.
  const std::string big = korvi_test::random_bytes(100000, 3);
  const std::string damaged = "\x07";  // a final block of type 3
  std::string lastByte = big;
  // Flipping the lowest bit changes the byte whatever its value.
  lastByte.back() = static_cast<char>(lastByte.back() ^ 1);
  struct Case {
    std::string name;
    std::string data;  // decoded, or the damaged stream itself
    std::string installed;
    bool removed;
  };
  // SHORTER.DAT and LONGER.DAT agree with the decoded bytes as far as both go, so only the length
  // gives them away; NOTEMPTY.DAT is the same case with nothing decoded.
  const std::vector<Case> cases = {
      {"SAME.DAT", big, big, true},
      {"LASTBYTE.DAT", big, lastByte, false},
      {"SHORTER.DAT", big, big.substr(0, big.size() - 1), false},
      {"LONGER.DAT", big, big + "x", false},
      {"EMPTY.DAT", "", "", true},
      {"NOTEMPTY.DAT", "", "x", false},
      {"BAD.DAT", damaged, "x", false},
  };
  // The package is put together record by record to get entries in an order and a state chosen
  // here. The trailer must be appended last, as it covers everything before it.
  korvpack::Bytes file = {'s', 't', 'u', 'b'};
  korvpack::append(file, korvpack::payload_head());
  korvpack::append(file, korvpack::make_text_record(korvi::layout::TAG_DEFAULT_DIR, "\\T"));
  // In file order: the installer reads the entries, and decodes them, last first.
  const auto add = [&](const std::string& name, const std::string& data) {
    korvpack::append(file, korvpack::make_file_name_record(7, name, 'U', ""));
    // The damaged stream goes in as it is; compressing it would turn it into a valid stream of one
    // byte.
    const std::string packed = data == damaged ? data : as_text(korvpack::compress_raw(data));
    korvpack::append(file, korvpack::make_record(korvi::layout::TAG_FILE_DATA, packed));
  };
  for (const Case& c : cases) add(c.name, c.data);
  // Read from the end: H fails to decode, so its name is free and H\I.DAT can make it a folder.
  // F\G.DAT then makes F a folder, so the entry F that follows yields no file. Of the two
  // TWICE.DAT entries the one added first is decoded last and its contents stand.
  add("TWICE.DAT", "decoded last");
  add("TWICE.DAT", "decoded first");
  add("F", "f");
  add("F\\G.DAT", "g");
  add("H\\I.DAT", "i");
  add("H", damaged);
  korvpack::append_trailer(file);
  const fs::path tool = root_.path() / "tool-setup.exe";
  ASSERT_TRUE(korvpack::write_host_file(tool, file));
  const fs::path target = root_.drive('C') / "T";
  for (const Case& c : cases) root_.write_file(target / c.name, c.installed);
  // The drive holds what the last decoding leaves, so this file matches. F below holds the very
  // bytes of its entry and must stay all the same, since that entry yields no file.
  root_.write_file(target / "TWICE.DAT", "decoded last");
  root_.write_file(target / "F", "f");
  root_.write_file(target / "H" / "I.DAT", "i");

  const ProgramRun run = remove(tool);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shown = "C:\\T\\" + c.name;
    EXPECT_NE(run.output.find(c.removed ? "removed " + shown + "\n"
                                        : "kept " + shown +
                                              ": it differs from the file the package installed\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(fs::exists(target / c.name), !c.removed);
    if (!c.removed) {
      EXPECT_EQ(read_text(target / c.name), c.installed);
    }
  }
  // Both entries named TWICE.DAT get a line: the first finds and removes the file, the second
  // finds it gone.
  for (const std::string line : {"removed C:\\T\\TWICE.DAT\nnot there C:\\T\\TWICE.DAT\n",
                                 "kept C:\\T\\F: it differs from the file the package installed\n",
                                 "removed C:\\T\\H\\I.DAT\n"}) {
    EXPECT_NE(run.output.find(line), std::string::npos) << line << run.output;
  }
}

TEST_F(Remove, AStoreThatCannotBeReadLeavesEverything) {
  const fs::path tool = pack("Tool", "\\APPS\\TOOL", "tool-setup.exe");
  install(tool, NEW_DIRECTORY_SCRIPT);
  const fs::path target = root_.drive('C') / "APPS" / "TOOL";
  // Replaces the store with bytes that are no database.
  root_.write_file(root_.path() / "desktop.db", std::string(4096, 'x'));

  const ProgramRun run = remove(tool);
  // Exit code 2 stands for a refusal, unlike 1, with which the rest may have been removed.
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_NE(run.output.find("korvpack: the desktop object store "), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("; nothing was removed"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("korvinst:"), std::string::npos) << run.output;
  // All five files are unchanged by the package's measure and would go if the store could be read.
  // That they stay shows that the store is consulted before the first file is deleted.
  for (const char* name : {"TOOL.EXE", "README.TXT", "GUIDE.INF", "NOTES.TXT", "DATA.DAT"})
    EXPECT_TRUE(fs::exists(target / name)) << name;
}

// Another process holds the store's write transaction while remove runs:
// remove waits for it, and decides what goes on the store as it is then.
class StoreWriter {
 public:
  // BEGIN IMMEDIATE takes SQLite's write lock at once instead of at the first write, so the store
  // is held from the moment the constructor returns until commit().
  StoreWriter() {
    EXPECT_TRUE(
        database_.open(object_store::store_path(), object_store::Database::Missing::Absent));
    EXPECT_TRUE(database_.execute("BEGIN IMMEDIATE")) << database_.error();
  }
  // Other connections see the row only after commit(). The handle is the caller's choice and must
  // not be in use yet.
  void add_object(std::int64_t handle, const std::string& location, const std::string& id) {
    EXPECT_TRUE(database_.execute(
        "INSERT INTO objects(handle, class, location, object_id, title, setup) VALUES(?1, "
        "'WPProgram', ?2, ?3, 'B', ?4)",
        {handle, location, id, "PROGTYPE=PM;EXENAME=C:\\B\\B.EXE;OBJECTID=" + id + ";"}))
        << database_.error();
  }
  void commit() { EXPECT_TRUE(database_.execute("COMMIT")) << database_.error(); }

 private:
  object_store::Database database_;
};

TEST_F(Remove, AStoreHeldByAnotherWriterPastTheWaitLeavesEverything) {
  const fs::path tool = pack("Tool", "\\APPS\\TOOL", "tool-setup.exe");
  install(tool, NEW_DIRECTORY_SCRIPT);
  const std::vector<std::string> installed = machine();
  StoreWriter writer;
  // This call returns only when remove has ended, so the lock outlasts any wait and remove has to
  // give up.
  const ProgramRun run = remove(tool);
  // The writer changed no row, so ending its transaction leaves the store as the snapshot has it.
  writer.commit();
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_NE(run.output.find("; nothing was removed\n"), std::string::npos) << run.output;
  EXPECT_EQ(machine(), installed);
}

// Product B of the same title adds its object to the shared folder while
// A's remove waits for the store: the folder stays with B's object in it.
TEST_F(Remove, TheFolderGoesOnlyWhenEmptyInTheRemovalsOwnTransaction) {
  const fs::path tool = pack("Tool", "\\APPS\\TOOL", "tool-setup.exe");
  install(tool, NEW_DIRECTORY_SCRIPT);
  StoreWriter writer;
  // launch::async puts remove on another thread at once; a deferred call would start only at
  // get(), after the commit, and never meet the lock. The lambda refers to local variables, so
  // get() must come before the test ends.
  std::future<ProgramRun> run = std::async(std::launch::async, [&] { return remove(tool); });
  // Gives remove time to reach the locked store. On a slow machine it may come later and find B's
  // object already there: the test still passes, but without having tried the wait.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  writer.add_object(1000, "<Tool_FOLDER>", "<B_EXE_SHORTCUT>");
  writer.commit();
  const ProgramRun done = run.get();
  // A desktop folder left to another product's object does not count as something kept, so the
  // code is 0.
  EXPECT_EQ(done.exitCode, 0) << done.output;
  EXPECT_NE(done.output.find("kept desktop folder "), std::string::npos) << done.output;
  const auto objects =
      object_store::load_store().value_or(std::vector<object_store::StoredObject>{});
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0].className, "WPFolder");
  EXPECT_EQ(objects[1].objectId, "<B_EXE_SHORTCUT>");
}

// A target where nothing of the product is (files or objects): one line,
// nothing removed, not even the desktop folder of the real install of a
// product that makes no objects.
TEST_F(Remove, NothingOfTheProductAtTheTargetRemovesNothing) {
  for (const bool objects : {true, false}) {
    SCOPED_TRACE(objects ? "a product with objects" : "a product without objects");
    // A separate machine for each round, so that the objects of the first cannot be found in the
    // second. For the same reason the fixture's helpers, which work on root_, are not used here.
    korvi_test::TempRoot machineRoot;
    korvpack::PackManifest m = product("Tool", "\\APPS\\TOOL");
    if (!objects) {
      // With type U for all files the install makes no objects but still the desktop folder, so
      // the store is not empty before the removal.
      for (korvpack::PackFile& f : m.files) f.typeLetter = 'U';
    }
    const fs::path tool = korvi_test::pack_installer(machineRoot, m, "tool-setup.exe");
    const korvi_test::InstallerRun installRun =
        korvi_test::run_installer_file(machineRoot, tool, {NEW_DIRECTORY_SCRIPT, ""});
    ASSERT_EQ(installRun.exitCode, 0) << installRun.errors;
    const auto before = object_store::load_store();
    ASSERT_TRUE(before && !before->empty());
    const ProgramRun run = run_korvpack(
        {"remove", tool.string(), "--root", machineRoot.path().string(), "--target", "C:\\ELSE"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    // The whole output is compared, so no further line may appear. The word given says that the
    // target came from the command line.
    EXPECT_EQ(run.output,
              "korvpack: nothing of \"Tool\" is installed at C:\\ELSE (given); nothing was "
              "removed\n");
    EXPECT_EQ(object_store::load_store(), before);
    EXPECT_TRUE(fs::exists(machineRoot.drive('C') / "APPS" / "TOOL" / "TOOL.EXE"));
  }
}

// Installed elsewhere than its default directory (here by a build of the
// same product with another one): remove finds the target its objects name.
TEST_F(Remove, WithoutATargetTheProductsObjectsNameIt) {
  // Both packages have the same title and file names and so the same object identifiers; only
  // their default directories differ.
  install(pack("Tool", "\\ELSEWHERE\\TOOL", "elsewhere-setup.exe"), NEW_DIRECTORY_SCRIPT);
  const ProgramRun run = remove(pack("Tool", "\\APPS\\TOOL", "tool-setup.exe"));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // Searching backwards from position 0 finds the text only at the very start, so the target must
  // be announced before anything else.
  EXPECT_EQ(run.output.rfind("target C:\\ELSEWHERE\\TOOL (where the product's desktop objects "
                             "point)\n",
                             0),
            0u)
      << run.output;
  EXPECT_FALSE(fs::exists(root_.drive('C') / "ELSEWHERE" / "TOOL"));
  EXPECT_TRUE(
      object_store::load_store().value_or(std::vector<object_store::StoredObject>{1}).empty());
}

// The 1.0 installer while 1.1 is installed: the changed program stays, and
// its object with it, and so the folder; the files alike go with theirs.
TEST_F(Remove, AnObjectGoesOnlyWithItsFile) {
  korvpack::PackManifest newer = product("Tool", "\\APPS\\TOOL");
  // Entry 0 is TOOL.EXE in product(); it keeps its name and title, and only the contents change.
  newer.files[0] = korvpack::file_from_contents("TOOL.EXE", 'P', "Tool tool", "tool 1.1", 1000);
  install(korvi_test::pack_installer(root_, newer, "tool-1.1.exe"), NEW_DIRECTORY_SCRIPT);
  const ProgramRun run = remove(pack("Tool", "\\APPS\\TOOL", "tool-1.0.exe"));
  EXPECT_EQ(run.exitCode, 1) << run.output;
  for (const std::string line :
       {"kept C:\\APPS\\TOOL\\TOOL.EXE: it differs", "removed C:\\APPS\\TOOL\\README.TXT\n",
        "(<TOOL_EXE_SHORTCUT>): its file is kept\n", "(<README_TXT_SHORTCUT>)\n",
        "kept desktop folder "}) {
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  }
  const auto objects =
      object_store::load_store().value_or(std::vector<object_store::StoredObject>{});
  // What is left is the desktop folder and the program's object.
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[1].objectId, "<TOOL_EXE_SHORTCUT>");
  EXPECT_EQ(read_text(root_.drive('C') / "APPS" / "TOOL" / "TOOL.EXE"), "tool 1.1");
}

// Installs follow a directory link; remove never deletes through one.
TEST_F(Remove, ATargetThatIsALinkIsRefused) {
  const fs::path tool = pack("Tool", "\\APPS\\TOOL", "tool-setup.exe");
  install(tool, NEW_DIRECTORY_SCRIPT);
  // The target itself a link to an outside folder, then a folder on the way.
  struct Case {
    fs::path link;
    std::string shown;
  };
  const fs::path outside = root_.path() / "outside";
  // The second case moves the whole of APPS aside, so the link is a parent of the target and the
  // target itself is a real folder.
  const Case cases[] = {{root_.drive('C') / "APPS" / "TOOL", "C:\\APPS\\TOOL"},
                        {root_.drive('C') / "APPS", "C:\\APPS"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // The real folder moves away and a link takes its place, so the installed files can still be
    // reached under the old path and a removal through the link would find them.
    fs::rename(c.link, outside);
    fs::create_directory_symlink(outside, c.link);
    // The second spelling names the same folder with a trailing dot and must not get round the
    // check.
    for (const std::string target : {"C:\\APPS\\TOOL", "C:\\APPS\\TOOL\\."}) {
      const ProgramRun run = remove(tool, {"--target", target});
      EXPECT_EQ(run.exitCode, 2) << run.output;
      // The message names the link, not the target: in the second case C:\APPS, although the
      // target is C:\APPS\TOOL.
      EXPECT_NE(run.output.find("korvpack: " + c.shown +
                                " is a link: remove does not delete through one"),
                std::string::npos)
          << run.output;
      EXPECT_TRUE(fs::is_symlink(c.link));
      EXPECT_TRUE(fs::exists(root_.drive('C') / "APPS" / "TOOL" / "TOOL.EXE"));
      EXPECT_EQ(objects_in("<Tool_FOLDER>"), 4u);
    }
    // Removing a symlink deletes the link and not what it points to. The folder then moves back,
    // so the next case starts from the installed state.
    fs::remove(c.link);
    fs::rename(outside, c.link);
  }
}

// Looking for the product must not create a store or a drive folder as a side effect. As nothing
// is installed there, the code is 1.
TEST_F(Remove, ADryRunOnAnEmptyMachineCreatesNothing) {
  const fs::path tool = pack("Tool", "\\APPS\\TOOL", "tool-setup.exe");
  const fs::path machineRoot = root_.path() / "empty";
  fs::create_directory(machineRoot);
  const ProgramRun run =
      run_korvpack({"remove", tool.string(), "--root", machineRoot.string(), "--dry-run"});
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_TRUE(fs::is_empty(machineRoot));
}

TEST_F(Remove, Refusals) {
  const fs::path notes = root_.write_file(root_.path() / "notes.txt", "not an installer");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string says;
  };
  // In the second case both the package and the root are bad, and the complaint about the root is
  // the one expected. The last two leave out one required argument each.
  const Case cases[] = {
      {{"remove", notes.string(), "--root", root_.path().string()},
       2,
       "notes.txt\": its payload cannot be read whole"},
      {{"remove", notes.string(), "--root", (root_.path() / "none").string()},
       2,
       "is not a machine's folder"},
      {{"remove", notes.string()}, 2, "remove needs --root KORVI_ROOT"},
      {{"remove", "--root", root_.path().string()}, 2, "remove needs an INSTALLER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ProgramRun run = run_korvpack(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  }
}

}  // namespace
}  // namespace korvpack_test
