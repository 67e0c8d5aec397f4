// Interrupted installations: killed (SIGKILL, by KORVI_FAIL) in the middle
// of a file, then run again; killed at every point of the object store's
// creations, after which the store must be a whole database that holds
// everything an earlier installation and the creations committed before the
// kill put there. The runs are child processes of the test;
// one kill goes to the real program.
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hardening_fixture.h"
#include "korvpack/installer_writer.h"
#include "platform/desktop/object_store.h"
#include "platform/harness/fault_injection.h"
#include "support/host_file.h"
#include "support/in_process_run.h"
#include "support/installer_session.h"

namespace korvi_test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t TIME_STAMP = 0x40000000;
constexpr std::size_t BIG_SIZE = 1 << 20;

// Bytes that do not compress, so that the big file takes many windows.
std::string noise(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 12345;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

class Interruptions : public ::testing::Test {
 protected:
  void SetUp() override {
    // Extracted last file first: BIG.DAT, then SMALL.TXT.
    const korvpack::PackManifest m = hardening_product(
        {korvpack::file_from_contents("SMALL.TXT", 'T', "Notes", small_, TIME_STAMP),
         korvpack::file_from_contents("BIG.DAT", 'P', "Data", big_, TIME_STAMP)});
    korvpack::BuildOptions options;
    options.stubBytes = "stub";
    ASSERT_FALSE(korvpack::build_installer(m, options, installer_).problem);
    options.stubBytes.reset();
    options.stubPath = KORVINST_PATH;
    ASSERT_FALSE(korvpack::build_installer(m, options, realInstaller_).problem);
  }

  InstallerRun install(const std::string& fail = "") {
    return run_installer_in_child(machine_.root(), installer_, {install_script(), fail});
  }

  void expect_installed_whole() const {
    EXPECT_EQ(read_host_file(machine_.target() / "BIG.DAT"), big_);
    EXPECT_EQ(read_host_file(machine_.target() / "SMALL.TXT"), small_);
    EXPECT_EQ(modified_time(machine_.target() / "BIG.DAT"), static_cast<long>(TIME_STAMP));
    EXPECT_EQ(modified_time(machine_.target() / "SMALL.TXT"), static_cast<long>(TIME_STAMP));
  }

  HardeningMachine machine_;
  fs::path installer_ = machine_.host_file("tool-setup.exe");
  fs::path realInstaller_ = machine_.host_file("real-setup.exe");
  std::string big_ = noise(BIG_SIZE);
  std::string small_ = "small notes\r\n";
};

TEST_F(Interruptions, KilledInTheMiddleOfAFileThenRunAgain) {
  struct Case {
    const char* what;
    std::size_t killAfter;  // bytes written to installed files before the kill
  } cases[] = {
      {"at the first byte", 1},
      {"in the middle of the big file", BIG_SIZE / 3 + 5},
      {"at the big file's last byte, before it is closed", BIG_SIZE},
      {"in the middle of the second file", BIG_SIZE + 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    machine_.clear_installation();
    const InstallerRun killed = install("kill-after-write:" + std::to_string(c.killAfter));
    EXPECT_EQ(killed.signal, SIGKILL);
    // The file in progress holds exactly the bytes written before the kill.
    const std::string partial =
        read_host_file(machine_.target() / (c.killAfter <= BIG_SIZE ? "BIG.DAT" : "SMALL.TXT"));
    const std::string& whole = c.killAfter <= BIG_SIZE ? big_ : small_;
    const std::size_t expected = c.killAfter <= BIG_SIZE ? c.killAfter : c.killAfter - BIG_SIZE;
    EXPECT_EQ(partial, whole.substr(0, expected));

    const InstallerRun again = install();
    EXPECT_EQ(again.signal, 0);
    EXPECT_EQ(again.exitCode, 0) << again.errors;
    EXPECT_EQ(last_prompt(again), CLEAN_PROMPT);
    expect_installed_whole();
    EXPECT_TRUE(machine_.written_outside_target().empty());
  }
}

TEST_F(Interruptions, TheRealProgramKilledInAFileIsReplacedByTheNextRun) {
  const std::string killAfter = "kill-after-write:" + std::to_string(BIG_SIZE / 2);
  const InstallerRun killed =
      run_installer_file(machine_.root(), realInstaller_, {install_script(), killAfter});
  EXPECT_EQ(killed.signal, SIGKILL);
  EXPECT_EQ(fs::file_size(machine_.target() / "BIG.DAT"), BIG_SIZE / 2);
  const InstallerRun again =
      run_installer_file(machine_.root(), realInstaller_, {install_script(), ""});
  EXPECT_EQ(again.exitCode, 0) << again.errors;
  expect_installed_whole();
}

using object_store::StoredObject;

// The objects of the store, which must be a whole database that opens.
std::vector<StoredObject> whole_store() {
  EXPECT_TRUE(object_store::store_is_whole());
  const std::optional<std::vector<StoredObject>> objects = object_store::load_store();
  EXPECT_TRUE(objects);
  return objects.value_or(std::vector<StoredObject>{});
}

bool holds(const std::vector<StoredObject>& objects, const StoredObject& object) {
  for (const auto& o : objects) {
    if (o.handle == object.handle && o.objectId == object.objectId && o.setup == object.setup)
      return true;
  }
  return false;
}

TEST_F(Interruptions, StoreIsWholeAfterAKillAtEveryPointOfItsCreations) {
  ASSERT_EQ(install().exitCode, 0);
  const std::vector<StoredObject> first = whole_store();
  ASSERT_EQ(first.size(), 3u);  // the folder and the two files' objects
  const std::string firstDatabase = read_host_file(object_store::store_path());

  // A second installation makes three creations: the folder (an update),
  // then one new object per file.
  constexpr int CREATIONS = 3;
  constexpr int POINTS = fault_injection::STORE_KILL_POINTS;
  std::vector<std::vector<StoredObject>> committed(
      1, first);  // committed[k]: the store after k creations
  for (int point = 1; point <= CREATIONS * POINTS; ++point) {
    SCOPED_TRACE("killed at store point " + std::to_string(point));
    remove_store();
    korvpack::write_host_file(object_store::store_path(), firstDatabase);
    const InstallerRun killed = install("kill-in-store:" + std::to_string(point));
    EXPECT_EQ(killed.signal, SIGKILL);
    const std::vector<StoredObject> state = whole_store();
    for (const auto& object : first) EXPECT_TRUE(holds(state, object)) << object.objectId;
    const auto creation = static_cast<std::size_t>((point - 1) / POINTS);
    if (point % POINTS != static_cast<int>(fault_injection::StoreKillPoint::Committed) % POINTS) {
      // Until its commit a creation leaves the store as the one before left it.
      EXPECT_EQ(state, committed[creation]);
    } else {
      EXPECT_EQ(state.size(), first.size() + creation);
      committed.push_back(state);
    }
  }

  // After the last kill a new run finishes cleanly beside what is there.
  const InstallerRun again = install();
  EXPECT_EQ(again.exitCode, 0) << again.errors;
  EXPECT_EQ(whole_store().size(), first.size() + 2 * (CREATIONS - 1));
  expect_installed_whole();
}

}  // namespace
}  // namespace korvi_test
