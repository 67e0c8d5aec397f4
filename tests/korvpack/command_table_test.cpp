// The command table is what the help, each command's help and the README
// say: a command added to it is listed everywhere, with its options.
#include "korvpack/command_table.h"

#include <gtest/gtest.h>

#include "korvpack/commands.h"
#include "korvpack_fixture.h"
#include "support/host_file.h"

namespace korvpack_test {
namespace {

using korvpack::ExitStatus;

std::string usage_line(const korvpack::Command& command) {
  return "korvpack " + std::string(command.name) + " " + std::string(command.synopsis) + "\n";
}

TEST(CommandTable, EveryCommandIsInTheHelpInItsOwnHelpAndInTheReadme) {
  const std::string readme =
      korvi_test::read_host_file(std::string(KORVI_SOURCE_DIR) + "/README.md");
  const InProcess help = run_in_process({"--help"});
  ASSERT_EQ(help.status, ExitStatus::Ok);
  ASSERT_FALSE(korvpack::command_table().empty());
  for (const korvpack::Command& command : korvpack::command_table()) {
    SCOPED_TRACE(std::string(command.name));
    EXPECT_NE(help.out.find(usage_line(command)), std::string::npos) << help.out;
    EXPECT_NE(readme.find("\n" + usage_line(command)), std::string::npos)
        << "README.md lacks the line " << usage_line(command);
    const InProcess own = run_in_process({std::string(command.name), "--help"});
    EXPECT_EQ(own.status, ExitStatus::Ok);
    EXPECT_EQ(own.out.rfind("usage: " + usage_line(command), 0), 0u) << own.out;
    for (const korvpack::CommandOption& option : command.options) {
      const std::string& where =
          option.help.empty() ? own.out.substr(0, own.out.find('\n')) : own.out;
      EXPECT_NE(where.find(" " + std::string(option.name)), std::string::npos) << option.name;
      EXPECT_NE(help.out.find(std::string(option.name)), std::string::npos) << option.name;
    }
    // Its own help is its part of the whole help, word for word.
    const std::string part = own.out.substr(own.out.find("\n\n") + 2);
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  }
}

TEST(CommandTable, HelpIsAnsweredBeforeAnythingIsChecked) {
  struct Case {
    std::vector<std::string> args;
    std::string startsWith;
  };
  const Case cases[] = {
      {{"build", "--help"}, "usage: korvpack build MANIFEST"},
      {{"build", "a", "b", "-h"}, "usage: korvpack build MANIFEST"},  // two manifests: still help
      {{"remove", "x", "--help", "--nonsense"}, "usage: korvpack remove INSTALLER"},
      {{"help", "extract"}, "usage: korvpack extract INSTALLER DIR"},
      {{"help", "nonsense"}, "usage: korvpack build"},  // the whole help
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const InProcess r = run_in_process(c.args);
    EXPECT_EQ(r.status, ExitStatus::Ok);
    EXPECT_EQ(r.out.rfind(c.startsWith, 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
  }
  // A valued option takes the next word whatever it is, --help too.
  const InProcess value = run_in_process({"build", "m.kvp", "-o", "--help"});
  EXPECT_EQ(value.status, ExitStatus::Unusable);
  EXPECT_NE(value.err.find("m.kvp\": cannot be read"), std::string::npos) << value.err;
}

}  // namespace
}  // namespace korvpack_test
