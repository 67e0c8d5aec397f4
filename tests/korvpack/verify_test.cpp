// korvpack verify after a real install: intact, a file changed or gone, a
// desktop object gone, nothing installed, another target; and it writes
// nothing, whatever it finds.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "korvpack_fixture.h"
#include "platform/desktop/object_store.h"
#include "support/installer_session.h"
#include "support/temp_root.h"
#include "support/tool_product.h"

namespace korvpack_test {
namespace {

using ::testing::HasSubstr;

// The two scripts differ in one step: here a Yes comes between the third and the fourth Next,
// because the target directory does not exist yet. A second install finds the directory and needs
// EXISTING_DIRECTORY_SCRIPT.
const std::string NEW_DIRECTORY_SCRIPT =
    "press Next>>\npress Next>>\npress Next>>\npress Yes\npress Next>>\npress END\n";
const std::string EXISTING_DIRECTORY_SCRIPT =
    "press Next>>\npress Next>>\npress Next>>\npress Next>>\npress END\n";

class Verify : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so each starts on a machine of its own with
  // nothing installed. The 3000 belongs together with the 3001 characters that the "a byte more"
  // case writes over TOOL.EXE.
  Verify() {
    installer_ = korvi_test::pack_installer(
        root_, korvi_test::tool_with_readme("Use it well\r\n", 3000), "tool-setup.exe");
  }

  void install(const std::string& script = NEW_DIRECTORY_SCRIPT) {
    const korvi_test::InstallerRun run =
        korvi_test::run_installer_file(root_, installer_, {script, ""});
    // A failed ASSERT leaves this helper, not the test that called it: the test runs on and its
    // later checks fail too.
    ASSERT_EQ(run.exitCode, 0) << run.errors;
  }

  // The extra arguments go behind the fixed ones, as in verify({"--json"}). The exit code is left
  // to the caller, since damage is an expected outcome here.
  ProgramRun verify(const std::vector<std::string>& more = {}) const {
    std::vector<std::string> args = {"verify", installer_.string(), "--root",
                                     root_.path().string()};
    args.insert(args.end(), more.begin(), more.end());
    return run_korvpack(args);
  }

  // Every host file of the machine with its bytes: what a write would change.
  std::vector<std::string> machine() const {
    std::vector<std::string> state;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root_.path())) {
      if (entry.is_regular_file())
        state.push_back(entry.path().string() + " = " + read_text(entry.path()));
    }
    // A directory iterator gives no fixed order, so two snapshots can be compared with == once
    // they are sorted.
    std::sort(state.begin(), state.end());
    return state;
  }

  fs::path target() const { return root_.drive('C') / "APPS" / "TOOL"; }

  korvi_test::TempRoot root_;
  fs::path installer_;
};

// The exit codes checked in these tests: 0 for intact, 1 for changed or missing in part, 2 for a
// root that does not exist, 3 for not installed.
TEST_F(Verify, NothingInstalledThenIntactThenEachDamageNamed) {
  const ProgramRun none = verify();
  EXPECT_EQ(none.exitCode, 3) << none.output;
  EXPECT_THAT(none.output, HasSubstr("\"Tool\" in C:\\APPS\\TOOL: not installed"));

  install();
  const ProgramRun intact = verify();
  EXPECT_EQ(intact.exitCode, 0) << intact.output;
  for (const char* line :
       {"intact C:\\APPS\\TOOL\\TOOL.EXE\n", "intact C:\\APPS\\TOOL\\README.TXT\n",
        "present folder C:\\APPS\\TOOL\n", "present desktop folder ", ": intact\n"})
    EXPECT_THAT(intact.output, HasSubstr(line));

  struct Case {
    const char* damage;
    std::function<void()> make;
    const char* says;
  };
  // The cases share one machine and run in order. Each starts from an intact installation because
  // the one before it ended with a repair.
  for (const Case& c : std::vector<Case>{
           {"a file changed", [&] { root_.write_file(target() / "README.TXT", "mine\r\n"); },
            "changed C:\\APPS\\TOOL\\README.TXT\n"},
           {"a byte more", [&] { root_.write_file(target() / "TOOL.EXE", std::string(3001, 't')); },
            "changed C:\\APPS\\TOOL\\TOOL.EXE\n"},
           {"a file gone", [&] { fs::remove(target() / "TOOL.EXE"); },
            "missing C:\\APPS\\TOOL\\TOOL.EXE\n"},
           {"an object gone",
            [&] {
              // Every set of them: each install again adds one.
              std::vector<HOBJECT> readMes;
              // A store that cannot be loaded becomes an empty list, which the ASSERT_FALSE below
              // then reports. The handles are gathered first and removed in one call after the
              // loop.
              for (const auto& object :
                   object_store::load_store().value_or(std::vector<object_store::StoredObject>{})) {
                if (object.title == "Read me") readMes.push_back(object.handle);
              }
              ASSERT_FALSE(readMes.empty());
              ASSERT_TRUE(object_store::remove_objects(readMes));
            },
            "missing desktop object \"Read me\" of C:\\APPS\\TOOL\\README.TXT\n"},
       }) {
    SCOPED_TRACE(c.damage);
    c.make();
    // Taken after the damage and before verify runs, so a difference afterwards can come from
    // verify alone.
    const std::vector<std::string> before = machine();
    const ProgramRun damaged = verify();
    EXPECT_EQ(damaged.exitCode, 1) << damaged.output;
    EXPECT_THAT(damaged.output, HasSubstr(c.says));
    EXPECT_THAT(damaged.output, HasSubstr(": changed or missing in part\n"));
    EXPECT_EQ(machine(), before) << "verify writes nothing";
    install(EXISTING_DIRECTORY_SCRIPT);  // installing again repairs it
    EXPECT_EQ(verify().exitCode, 0);
  }
}

TEST_F(Verify, JsonGivesEachFileAndObjectWithItsState) {
  install();
  root_.write_file(target() / "README.TXT", "mine\r\n");
  const ProgramRun run = verify({"--json"});
  EXPECT_EQ(run.exitCode, 1);
  const nlohmann::json document = nlohmann::json::parse(run.output);
  EXPECT_EQ(document.at("state"), "damaged");
  EXPECT_EQ(document.at("target"), "C:\\APPS\\TOOL");
  // The arrays are compared whole, so the order counts as well: README.TXT is listed before
  // TOOL.EXE.
  EXPECT_EQ(document.at("files"),
            nlohmann::json::parse(R"([{"path": "C:\\APPS\\TOOL\\README.TXT", "state": "changed"},
                                      {"path": "C:\\APPS\\TOOL\\TOOL.EXE", "state": "intact"}])"));
  ASSERT_EQ(document.at("objects").size(), 2u);
  // The changed file leaves its desktop object alone: files and objects have separate states.
  for (const auto& object : document.at("objects")) EXPECT_EQ(object.at("state"), "present");
  EXPECT_EQ(document.at("desktop_folder").at("state"), "present");
}

TEST_F(Verify, AnotherTargetIsNotThisInstallation) {
  install();
  // Drive D exists but holds no files, so the files are what is missing, not the drive.
  fs::create_directories(root_.drive('D'));
  const ProgramRun elsewhere = verify({"--target", "D:\\TOOL"});
  EXPECT_EQ(elsewhere.exitCode, 1) << elsewhere.output;  // the desktop folder is shared
  EXPECT_THAT(elsewhere.output, HasSubstr("missing D:\\TOOL\\TOOL.EXE\n"));
  const ProgramRun badRoot =
      run_korvpack({"verify", installer_.string(), "--root", (root_.path() / "no-such").string()});
  EXPECT_EQ(badRoot.exitCode, 2);
}

}  // namespace
}  // namespace korvpack_test
