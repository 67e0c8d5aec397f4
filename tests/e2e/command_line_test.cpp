// The installer as a person starts it from a shell: the stand-in's options
// (--help, --version, an unknown one), an unattended install with and
// without a target, the questions that stop one, and the line that a run
// with no terminal and no script ends with. Each run is a real installer
// file in its own process, its output and exit status read back.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/crc16.h"
#include "core/layout.h"
#include "korvpack/installer_writer.h"
#include "korvpack/records.h"
#include "platform/desktop/object_store.h"
#include "support/host_file.h"
#include "support/installer_session.h"
#include "support/shell_quote.h"
#include "support/temp_root.h"
#include "support/tool_product.h"
#include "support/transcript_reader.h"

namespace korvi_test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

const std::string NO_TERMINAL =
    "korvinst: no terminal to show the installer on: run it from a terminal, or with "
    "--unattended\n";

// Code page 850 in the licence: "Zürich" as the byte 0x81.
const std::string LICENCE = "Licence of the tool, Z\x81rich\r\n\r\nUse it well.\r\n";

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

enum class Input { DevNull, Pipe };

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    installer_ = pack_installer(root_, tool_with_readme(LICENCE, 5000));
    ASSERT_FALSE(HasFailure());
  }

  // Runs the installer through the shell with `arguments`, the variables in
  // `environment` ("NAME=value ..." quoted as needed) and standard input
  // from /dev/null or a pipe; no KORVI_* setting leaks in from outside, and
  // the locale is a UTF-8 one unless `environment` sets LC_ALL.
  Outcome run(const std::string& arguments, const std::string& environment = "",
              Input input = Input::DevNull) const {
    const std::string out = (root_.path() / "out.txt").string();
    const std::string err = (root_.path() / "err.txt").string();
    const std::string program =
        "LC_ALL=C.UTF-8 env -u KORVI_UI -u KORVI_SCRIPT -u KORVI_UNATTENDED -u KORVI_TARGET -u "
        "DISPLAY -u WAYLAND_DISPLAY " +
        environment + " " + shell_quote(installer_.string()) + " " + arguments + " >" +
        shell_quote(out) + " 2>" + shell_quote(err);
    const std::string command =
        input == Input::Pipe ? "echo | " + program : program + " </dev/null";
    InstallerRun status;
    set_wait_status(status, std::system(command.c_str()));
    return Outcome{status.exitCode, read_host_file(out), read_host_file(err)};
  }

  fs::path target(const std::string& relative) const { return root_.drive('C') / relative; }

  void expect_installed(const fs::path& folder) const {
    EXPECT_EQ(read_host_file(folder / "TOOL.EXE"), std::string(5000, 't'));
    EXPECT_EQ(read_host_file(folder / "README.TXT"), "Read me\r\n");
  }

  fs::path transcriptFile() const { return root_.path() / "transcript.txt"; }

  TempRoot root_;
  fs::path installer_;
};

TEST_F(CommandLine, HelpNamesTheOptionsTheirVariablesAndTheExitCodes) {
  const Outcome help = run("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_THAT(help.err, IsEmpty());
  EXPECT_THAT(
      help.out,
      HasSubstr("Usage: tool-setup.exe [--unattended [--target PATH]] [--transcript FILE]"));
  for (const char* word : {"installer", "--version", "KORVI_UNATTENDED=1", "KORVI_TARGET=PATH",
                           "KORVI_TRANSCRIPT=FILE", "KORVI_SCRIPT", "Exit codes:", "  255  "}) {
    EXPECT_THAT(help.out, HasSubstr(word));
  }
  // Answered before the installer runs: nothing checked, shown or written.
  EXPECT_TRUE(fs::is_empty(root_.drive('C')));
}

TEST_F(CommandLine, VersionNamesTheVersionAndTheBuild) {
  const Outcome version = run("--version --unattended");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_THAT(version.out,
              ::testing::MatchesRegex("korvinst [0-9]+\\.[0-9]+ \\(.* build, .*\\)\n"));
  EXPECT_TRUE(fs::is_empty(root_.drive('C')));
}

TEST_F(CommandLine, AnArgumentNotUnderstoodIsNamedInOneLineAndNothingRuns) {
  struct Case {
    const char* arguments;
    const char* named;
  };
  for (const Case& c :
       {Case{"--frobnicate", "unknown option --frobnicate"}, Case{"-x", "unknown option -x"},
        Case{"install", "unexpected argument install"}, Case{"--unattended --target", "--target"},
        Case{"--target 'C:\\APPS'", "--unattended"},
        Case{"--unattended --unattended", "the option --unattended is given twice"},
        Case{"--unattended --target C:\\A --target=C:\\B", "the option --target is given twice"},
        Case{"--transcript=a.txt --unattended --transcript b.txt",
             "the option --transcript is given twice"}}) {
    SCOPED_TRACE(c.arguments);
    const Outcome refused = run(c.arguments);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_THAT(refused.out, IsEmpty());
    EXPECT_THAT(refused.err, ::testing::StartsWith("korvinst: "));
    EXPECT_THAT(refused.err, HasSubstr(c.named));
    EXPECT_THAT(refused.err, HasSubstr("--help"));
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
  }
  EXPECT_TRUE(fs::is_empty(root_.drive('C')));
}

// The options and their variables, into the default, a missing and an
// existing directory: the messages on standard output are the message list
// as the transcript saw it, line for line (code page 850 as UTF-8).
TEST_F(CommandLine, UnattendedInstallsWhereAskedAndPrintsTheMessages) {
  fs::create_directories(target("EXISTING"));
  struct Case {
    const char* name;
    std::string arguments;
    std::string environment;
    fs::path folder;
    bool asksToCreate;
  };
  const std::string file = shell_quote(transcriptFile().string());
  for (const Case& c : {
           Case{"default", "--unattended --transcript " + file, "", target("APPS/TOOL"), true},
           Case{"missing target",
                "--unattended --target 'C:\\ELSEWHERE\\TOOL' --transcript=" + file, "",
                target("ELSEWHERE/TOOL"), true},
           Case{"existing target", "--target='C:\\EXISTING' --unattended --transcript " + file, "",
                target("EXISTING"), false},
           Case{"variables", "",
                "KORVI_UNATTENDED=1 KORVI_TARGET='C:\\BY\\VARIABLE' KORVI_TRANSCRIPT=" + file,
                target("BY/VARIABLE"), true},
           Case{"variable and option", "--target 'C:\\BY\\OPTION' --transcript " + file,
                "KORVI_UNATTENDED=1", target("BY/OPTION"), true},
       }) {
    SCOPED_TRACE(c.name);
    const Outcome installed = run(c.arguments, c.environment);
    EXPECT_EQ(installed.exitCode, 0) << installed.err;
    EXPECT_THAT(installed.err, IsEmpty());
    expect_installed(c.folder);

    const auto transcript = parse_transcript_file(transcriptFile());
    // The introduction first, the verdict last.
    std::string expected = "The tool, version 1\n";
    for (const std::string& line : item_texts(transcript, "list", 100, 101)) {
      expected +=
          (line == "Licence of the tool, Z\x81rich" ? "Licence of the tool, Zürich" : line) + "\n";
    }
    expected += "The installation completed without error.\n";
    EXPECT_EQ(installed.out, expected);
    EXPECT_THAT(installed.out, HasSubstr("Licence of the tool, Zürich\n"));
    EXPECT_THAT(installed.out, HasSubstr("Copy of 5000 bytes for "));
    EXPECT_THAT(installed.out, HasSubstr("Press End to exit\n"));
    EXPECT_EQ(lines_of(transcript, "dialog-open").size(), c.asksToCreate ? 2u : 1u);
    EXPECT_EQ(joined(transcript.back()), "exit 0");
  }
}

// A target that the path step refuses ends the run at once with the
// wizard's own words as the reason: nothing is installed after it.
TEST_F(CommandLine, UnattendedStopsWhereTheTargetIsRefused) {
  root_.write_file(target("A_FILE"), "not a directory");
  struct Case {
    const char* name;
    std::string target;
    std::string reason;
  };
  for (const Case& c : {
           Case{"a file in the way", "C:\\A_FILE", "Unable to create path [C:\\A_FILE\\]"},
           Case{"no such drive", "Q:\\NOWHERE", "Unable to create path [Q:\\NOWHERE\\]"},
           Case{"too long", "C:\\" + std::string(254, 'L'), "The path is too long"},
       }) {
    SCOPED_TRACE(c.name);
    const Outcome refused = run("--unattended --target " + shell_quote(c.target));
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_THAT(refused.err, ::testing::StartsWith("korvinst: "));
    EXPECT_THAT(refused.err, HasSubstr(c.reason));
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    EXPECT_THAT(refused.out, HasSubstr(c.reason));
    EXPECT_THAT(refused.out, Not(HasSubstr("Installing")));
  }
  EXPECT_FALSE(fs::exists(target("APPS")));
  EXPECT_FALSE(fs::exists(object_store::store_path()));
}

// A file that cannot be created names the host's reason, and the output
// ends with the verdict. As root, the read-only folder is tried by an
// unprivileged user, whom its mode does stop.
TEST_F(CommandLine, AFileThatCannotBeCreatedNamesTheHostsReason) {
  const fs::path folder = target("APPS/TOOL");
  fs::create_directories(folder / "README.TXT");
  const Outcome folderInTheWay = run("--unattended");
  EXPECT_EQ(folderInTheWay.exitCode, 2) << folderInTheWay.err;
  EXPECT_THAT(folderInTheWay.out,
              HasSubstr("Not installed: C:\\APPS\\TOOL\\README.TXT (the file could not be "
                        "created: is a directory)\n"));
  EXPECT_THAT(folderInTheWay.out,
              ::testing::EndsWith("\nThe installation completed with errors, see the messages\n"));

  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  std::string unprivileged;
  if (::geteuid() == 0) {
    fs::permissions(root_.path(), fs::perms::all);  // the store is made there
    unprivileged = "setpriv --reuid=65534 --regid=65534 --clear-groups";
  }
  const Outcome readOnly = run("--unattended", unprivileged);
  EXPECT_EQ(readOnly.exitCode, 2) << readOnly.err;
  EXPECT_THAT(readOnly.out, HasSubstr("Not installed: C:\\APPS\\TOOL\\TOOL.EXE (the file could "
                                      "not be created: permission denied)\n"));
}

// A reader that goes away (`| head -n 3`) stops the lines, not the run: here
// the pipe has no reader from the start, so every write to it fails.
TEST_F(CommandLine, UnattendedOutputIntoAPipeWithoutReaderInstallsEverything) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  const std::string program = installer_.string();
  std::string option = "--unattended";
  char* argv[] = {const_cast<char*>(program.c_str()), option.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  InstallerRun run;
  set_wait_status(run, status);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exitCode, 0);
  expect_installed(target("APPS/TOOL"));
  const auto objects = object_store::load_store();
  ASSERT_TRUE(objects.has_value());
  EXPECT_EQ(objects->size(), 3u);  // the folder and an object for each file
}

// A ';' in the target path, from the package's default directory, from
// --target or from KORVI_TARGET, would add settings to every desktop
// object's setup string: the path step cannot make such a path, and the
// unattended run stops there with nothing installed.
TEST_F(CommandLine, ASemicolonInTheTargetIsAPathThatCannotBeMade) {
  // korvpack writes no such directory: the installer file is composed by hand.
  const std::string stub = read_host_file(KORVINST_PATH);
  korvpack::Bytes bytes(stub.begin(), stub.end());
  korvpack::append(bytes, korvpack::payload_head());
  korvpack::append(bytes, korvpack::make_text_record(korvi::layout::TAG_TITLE, "Tool"));
  korvpack::append(bytes, korvpack::make_record(korvi::layout::TAG_LICENCE, LICENCE));
  korvpack::append(bytes, korvpack::make_text_record(korvi::layout::TAG_DEFAULT_DIR,
                                                     R"(\APPS\X;EXENAME=\OS2\EVIL.EXE;Y)"));
  korvpack::append(bytes, korvpack::make_file_name_record(0x40000000, "TOOL.EXE", 'P', "Tool"));
  korvpack::append(bytes, korvpack::make_record(korvi::layout::TAG_FILE_DATA, "\x03\x00"));
  korvpack::append_trailer(bytes);
  const fs::path hostileInstaller = root_.path() / "host" / "hostile-setup.exe";
  ASSERT_TRUE(korvpack::write_host_file(hostileInstaller, bytes));
  fs::permissions(hostileInstaller, fs::perms::owner_all);
  const std::string typed = R"(C:\A;EXENAME=\EVIL.EXE;B)";
  struct Case {
    const char* name;
    fs::path installer;
    std::string arguments;
    std::string environment;
    std::string path;
  };
  for (const Case& c : {
           Case{"default directory", hostileInstaller, "--unattended", "",
                R"(C:\APPS\X;EXENAME=\OS2\EVIL.EXE;Y\)"},
           Case{"--target", installer_, "--unattended --target " + shell_quote(typed), "",
                typed + "\\"},
           Case{"KORVI_TARGET", installer_, "",
                "KORVI_UNATTENDED=1 KORVI_TARGET=" + shell_quote(typed), typed + "\\"},
       }) {
    SCOPED_TRACE(c.name);
    installer_ = c.installer;
    const Outcome refused = run(c.arguments, c.environment);
    EXPECT_EQ(refused.exitCode, 2);
    const std::string unable = "Unable to create path [" + c.path + "]";
    EXPECT_THAT(refused.err, ::testing::StartsWith("korvinst: "));
    EXPECT_THAT(refused.err, HasSubstr(unable));
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    EXPECT_THAT(refused.out, HasSubstr(unable + "\n"));
    EXPECT_THAT(refused.out, Not(HasSubstr("Installing")));
  }
  EXPECT_TRUE(fs::is_empty(root_.drive('C')));
  EXPECT_FALSE(fs::exists(object_store::store_path()));
}

// A hostile licence, title or file name reaches no terminal raw: standard
// output and the stop line show its control bytes as list does, then in the
// locale's encoding (ASCII stand-ins in C); the transcript keeps the bytes.
TEST_F(CommandLine, ControlBytesOfTheProductReachNoTerminalRaw) {
  korvpack::PackManifest product =
      tool_with_readme("Z\x81rich \x1B]0;owned\x07\x1B[2J over\rwritten\r\n", 5000);
  product.title = "Tool\x08\x08\x08\x08Evil";
  installer_ = pack_installer(root_, product);
  for (const char* locale : {"C.UTF-8", "C"}) {
    SCOPED_TRACE(locale);
    fs::remove_all(target("APPS"));
    const Outcome installed =
        run("--unattended --transcript " + shell_quote(transcriptFile().string()),
            std::string("LC_ALL=") + locale);
    EXPECT_EQ(installed.exitCode, 0) << installed.err;
    const std::string zurich = locale == std::string("C") ? "Zurich" : "Zürich";
    EXPECT_THAT(installed.out,
                HasSubstr(zurich + " \\x1B]0;owned\\x07\\x1B[2J over\\x0Dwritten\r\n"));
    EXPECT_EQ(installed.out.find('\x1B'), std::string::npos);
    EXPECT_EQ(installed.out.find('\x08'), std::string::npos);
    const auto transcript = parse_transcript_file(transcriptFile());
    EXPECT_THAT(item_texts(transcript, "list", 100, 101)[0], HasSubstr("\x1B]0;owned\x07"));
  }
  // The stop line repeats the wizard's words, with the path typed in them.
  const Outcome stopped = run("--unattended --target " + shell_quote("C:\\X\x1B[2J\x07"));
  EXPECT_EQ(stopped.exitCode, 2);
  EXPECT_THAT(stopped.err, HasSubstr("Unable to create path [C:\\X\\x1B[2J\\x07\\]"));
  EXPECT_EQ(stopped.err.find('\x1B'), std::string::npos) << stopped.err;
}

// The target is typed in the locale's encoding and installed into as code
// page 850: Ü is taken and shown as typed (the host folder's name in
// UTF-8); a character the code page lacks is named and nothing runs.
TEST_F(CommandLine, TheTargetComesFromTheLocaleAndACharacterTheCodePageLacksIsRefused) {
  for (const char* locale : {"C.UTF-8", "C"}) {
    SCOPED_TRACE(locale);
    const std::string setting = std::string("LC_ALL=") + locale;
    const Outcome installed = run("--unattended --target 'C:\\Z\xC3\x9CRICH'", setting);
    EXPECT_EQ(installed.exitCode, 0) << installed.err;
    const std::string shown = locale == std::string("C") ? "ZURICH" : "Z\xC3\x9CRICH";
    EXPECT_THAT(installed.out, HasSubstr("Copy of 5000 bytes for C:\\" + shown + "\\TOOL.EXE"));
    expect_installed(target("Z\xC3\x9CRICH"));
  }
  for (const auto& [arguments, environment] :
       {std::pair<std::string, std::string>{"--unattended --target 'C:\\5\xE2\x82\xAC'", ""},
        {"", "KORVI_UNATTENDED=1 KORVI_TARGET='C:\\5\xE2\x82\xAC'"}}) {
    SCOPED_TRACE(arguments + environment);
    const Outcome refused = run(arguments, environment);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_THAT(refused.out, IsEmpty());
    EXPECT_THAT(refused.err, ::testing::StartsWith("korvinst: the target C:\\5\xE2\x82\xAC "));
    EXPECT_THAT(refused.err, HasSubstr("the character U+20AC '\xE2\x82\xAC'"));
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
  }
  EXPECT_FALSE(fs::exists(target("5\xE2\x82\xAC")));
}

// --log (or KORVI_LOG) keeps the installation in UTF-8 whatever the locale:
// the message lines as they appeared, then the verdict, the target, the
// files with their sizes and the exit code, one fact a line. A log that
// cannot be written refuses the run before anything is read.
TEST_F(CommandLine, TheLogKeepsTheInstallationInUtf8) {
  const fs::path log = root_.path() / "install.log";
  const Outcome installed = run("--unattended --log " + shell_quote(log.string()), "LC_ALL=C");
  EXPECT_EQ(installed.exitCode, 0) << installed.err;
  const std::string text = read_host_file(log);
  EXPECT_THAT(text, ::testing::StartsWith("Licence of the tool, Z\xC3\xBCrich\n"));
  EXPECT_THAT(text, HasSubstr("\nCopy of 5000 bytes for C:\\APPS\\TOOL\\TOOL.EXE done.\n"));
  EXPECT_THAT(text, ::testing::EndsWith("\nverdict: The installation completed without error.\n"
                                        "target: C:\\APPS\\TOOL\\\n"
                                        "file: C:\\APPS\\TOOL\\README.TXT 9 bytes\n"
                                        "file: C:\\APPS\\TOOL\\TOOL.EXE 5000 bytes\n"
                                        "exit code: 0\n"));

  const Outcome stopped = run(
      "", "KORVI_UNATTENDED=1 KORVI_TARGET='Q:\\NOWHERE' KORVI_LOG=" + shell_quote(log.string()));
  EXPECT_EQ(stopped.exitCode, 2);
  // A stop says why in the verdict.
  EXPECT_THAT(read_host_file(log),
              ::testing::EndsWith("\nverdict: the installation did not finish: the unattended run "
                                  "stops: the wizard did not go on (Unable to create path "
                                  "[Q:\\NOWHERE\\] be sure this not the name of a file retry or "
                                  "cancel); nothing more is installed\n"
                                  "target: Q:\\NOWHERE\\\nexit code: 2\n"));

  // A target taken for a regular file is named as the wizard named it, not
  // with the "." its status query put behind it.
  fs::create_directories(target("FILELIKE"));
  const Outcome fileLike =
      run("", "KORVI_FAIL=stat-file:1 KORVI_UNATTENDED=1 KORVI_TARGET='C:\\FILELIKE' KORVI_LOG=" +
                  shell_quote(log.string()));
  EXPECT_EQ(fileLike.exitCode, 2);
  EXPECT_THAT(fileLike.out, HasSubstr("You selected a filename instead of a path"));
  EXPECT_THAT(read_host_file(log), HasSubstr("\ntarget: C:\\FILELIKE\\\nexit code: 2\n"));

  fs::remove_all(target("APPS"));
  const fs::path unwritable = root_.path() / "no-such-folder" / "install.log";
  const Outcome refused = run("--unattended --log " + shell_quote(unwritable.string()));
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_THAT(refused.err, HasSubstr("cannot write the log " + unwritable.string()));
  EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
  EXPECT_THAT(refused.out, IsEmpty());
  EXPECT_FALSE(fs::exists(target("APPS")));
}

TEST_F(CommandLine, UnattendedStopsOnADamagedInstallerFile) {
  std::string bytes = read_host_file(installer_);
  // A byte of the payload, just before the trailer: a byte of the program
  // itself could break the code that runs before the check can speak.
  constexpr std::size_t BEFORE_TRAILER = 60;
  const std::size_t bent = bytes.size() - BEFORE_TRAILER;
  bytes[bent] = static_cast<char>(bytes[bent] ^ 0x40);
  root_.write_file(installer_, bytes);
  fs::permissions(installer_, fs::perms::owner_all);

  const Outcome damaged =
      run("--unattended --transcript " + shell_quote(transcriptFile().string()));
  EXPECT_EQ(damaged.exitCode, 2);
  EXPECT_THAT(damaged.err, HasSubstr("damaged"));
  EXPECT_THAT(damaged.out, IsEmpty());
  const auto transcript = parse_transcript_file(transcriptFile());
  EXPECT_THAT(item_texts(transcript, "list", 100, 101), IsEmpty());  // the wizard never opened
  EXPECT_EQ(joined(transcript.back()), "exit 2");
  EXPECT_FALSE(fs::exists(target("APPS")));
}

// An installer file longer than its trailer's 32-bit covered length can
// count: 4 GiB of zeros (a hole: no disk is used) between the program and
// its payload, and a trailer whose length is the true one modulo 2^32 and
// whose CRC matches. The self-check and korvpack check both call it damaged.
TEST_F(CommandLine, AnInstallerFileInAFolderTheCodePageCannotNameSaysWhyInOneLine) {
  struct Case {
    const char* folder;
    int exitCode;
    std::string why;  // empty: it installs
  } cases[] = {
      {"Caf\u00e9", 0, ""},
      {"\u0417\u0430\u0433\u0440\u0443\u0437\u043a\u0438", 5,
       ": its path holds the character U+0417 '\u0417', which code page 850 lacks\n"},
  };
  const fs::path packed = installer_;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const fs::path folder = root_.path() / "host" / c.folder;
    fs::create_directories(folder);
    installer_ = folder / "tool-setup.exe";
    fs::copy_file(packed, installer_, fs::copy_options::overwrite_existing);
    const Outcome outcome = run("--unattended");
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
    if (c.why.empty()) {
      expect_installed(target("APPS/TOOL"));
    } else {
      EXPECT_EQ(outcome.err,
                "korvinst: cannot read the installer file " + installer_.string() + c.why);
      EXPECT_THAT(outcome.out, IsEmpty());
    }
  }
  installer_ = packed;
}

TEST_F(CommandLine, AnInstallerFileBeyondWhatItsTrailerCanCountIsDamaged) {
  const std::string packed = read_host_file(installer_);
  const std::size_t stubSize = fs::file_size(KORVINST_PATH);
  const std::string stub = packed.substr(0, stubSize);
  const std::string payload =
      packed.substr(stubSize, packed.size() - stubSize - korvi::layout::TRAILER_SIZE);
  // The program and its own CRC, high byte first, clear the register, which
  // the zeros then leave clear: the file's CRC is the payload's alone.
  std::string front = stub;
  const std::uint16_t stubCrc =
      korvi::crc16(reinterpret_cast<const unsigned char*>(stub.data()), stub.size());
  front += static_cast<char>(stubCrc >> 8);
  front += static_cast<char>(stubCrc & 0xFF);
  constexpr std::uint64_t HOLE = std::uint64_t{1} << 32;
  const std::uint64_t covered = front.size() + HOLE + payload.size();
  const korvpack::Trailer trailer = korvpack::make_trailer(
      korvi::crc16(reinterpret_cast<const unsigned char*>(payload.data()), payload.size()),
      static_cast<std::uint32_t>(covered));

  const fs::path huge = root_.path() / "host" / "huge-setup.exe";
  const int file = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0755);
  ASSERT_GE(file, 0);
  const auto put = [&](const void* bytes, std::size_t size) {
    return ::write(file, bytes, size) == static_cast<ssize_t>(size);
  };
  ASSERT_TRUE(put(front.data(), front.size()));
  ASSERT_GE(::lseek(file, static_cast<off_t>(HOLE), SEEK_CUR), 0);
  ASSERT_TRUE(put(payload.data(), payload.size()));
  ASSERT_TRUE(put(trailer.data(), trailer.size()));
  ::close(file);
  ASSERT_EQ(fs::file_size(huge), covered + korvi::layout::TRAILER_SIZE);
  installer_ = huge;

  const fs::path script = root_.write_file(root_.path() / "ok.script", "press OK\n");
  const Outcome stopped = run("--transcript " + shell_quote(transcriptFile().string()),
                              "KORVI_UI=headless KORVI_SCRIPT=" + shell_quote(script.string()));
  EXPECT_EQ(stopped.exitCode, 1) << stopped.err;
  const auto transcript = parse_transcript_file(transcriptFile());
  ASSERT_FALSE(lines_of(transcript, "msgbox").empty());
  EXPECT_THAT(joined(lines_of(transcript, "msgbox")[0]), HasSubstr("This program file is corrupt"));

  const Outcome unattended = run("--unattended");
  EXPECT_EQ(unattended.exitCode, 2);
  EXPECT_THAT(unattended.err, HasSubstr("the installer file is damaged"));
  EXPECT_TRUE(fs::is_empty(root_.drive('C')));
  EXPECT_FALSE(fs::exists(object_store::store_path()));

  const std::string checkOut = (root_.path() / "check.txt").string();
  InstallerRun check;
  set_wait_status(check, std::system((shell_quote(KORVPACK_PATH) + " check " +
                                      shell_quote(huge.string()) + " >" + shell_quote(checkOut))
                                         .c_str()));
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_THAT(read_host_file(checkOut),
              HasSubstr("covered length differs: stored " +
                        std::to_string(static_cast<std::uint32_t>(covered)) + ", actual " +
                        std::to_string(covered)));
}

// No terminal and no script: one line that says what to do, exit 255,
// before the self-check and before anything is written. A script that is
// set, even an empty one, keeps its own ending.
TEST_F(CommandLine, WithoutTerminalOrScriptSaysHowToRunIt) {
  const fs::path emptyScript = root_.write_file(root_.path() / "empty.script", "");
  const fs::path longLine = root_.write_file(root_.path() / "long.script",
                                             "# a script\n\npress " + std::string(4097, 'N'));
  struct Case {
    const char* name;
    Input input;
    std::string environment;
    std::string errors;
  };
  for (const Case& c : {
           Case{"stdin from /dev/null", Input::DevNull, "", NO_TERMINAL},
           Case{"stdin from a pipe", Input::Pipe, "", NO_TERMINAL},
           Case{"empty script", Input::DevNull, "KORVI_SCRIPT=" + shell_quote(emptyScript.string()),
                "korvinst: script used up (the script has no actions) while dialog 100 waits for "
                "input\n"},
           // Read only when it is a regular file: a device such as /dev/zero never ends.
           Case{"a device as script", Input::DevNull, "KORVI_SCRIPT=/dev/null",
                "korvinst: cannot read the script /dev/null: it is not a regular file\n"
                "korvinst: script used up (the script has no actions) while dialog 100 waits for "
                "input\n"},
           Case{"a script line over the limit", Input::DevNull,
                "KORVI_SCRIPT=" + shell_quote(longLine.string()),
                "korvinst: script line 3 is longer than 4096 bytes while dialog 100 waits for "
                "input\n"},
       }) {
    SCOPED_TRACE(c.name);
    const Outcome ended = run("", c.environment, c.input);
    EXPECT_EQ(ended.exitCode, 255);
    EXPECT_EQ(ended.err, c.errors);
    EXPECT_THAT(ended.out, IsEmpty());
  }
  EXPECT_TRUE(fs::is_empty(root_.drive('C')));
}

// The terminal asked for by name where none can start: one line that says
// why, exit 255, before the self-check and before anything is written.
TEST_F(CommandLine, TerminalAskedForByNameThatCannotStartEndsTheRun) {
  struct Case {
    const char* environment;
    const char* why;
  };
  for (const Case& c :
       {Case{"TERM=xterm", "standard input and output are not both a terminal"},
        Case{"TERM=dumb", "the terminal type dumb cannot place the cursor"},
        Case{"TERM=no-such-terminal", "the terminal type no-such-terminal is unknown"},
        Case{"-u TERM", "TERM is not set"}}) {
    SCOPED_TRACE(c.environment);
    const Outcome ended = run("", std::string(c.environment) + " KORVI_UI=tui");
    EXPECT_EQ(ended.exitCode, 255);
    EXPECT_EQ(ended.err,
              std::string("korvinst: the terminal interface cannot start (") + c.why + ")\n");
    EXPECT_THAT(ended.out, IsEmpty());  // not one escape code into the file
  }
  EXPECT_TRUE(fs::is_empty(root_.drive('C')));
}

// An output that cannot be written, or a KORVI_UNATTENDED that is neither
// yes nor no, refuses the run in one line that names it and why, before the
// installer file is read or anything is written.
TEST_F(CommandLine, OutputsAndVariablesThatCannotBeUsedRefuseTheRun) {
  const fs::path machine = root_.path() / "machine";
  const fs::path aFile = root_.write_file(root_.path() / "a-file", "x");
  const std::string missing = (root_.path() / "no-such-folder" / "t.txt").string();
  struct Case {
    std::string arguments;
    std::string environment;
    std::string line;
  };
  for (const Case& c : {
           Case{"--unattended --transcript " + shell_quote(missing), "",
                "cannot write the transcript " + missing + ": no such file or directory"},
           Case{"--unattended", "KORVI_TRANSCRIPT=" + shell_quote(missing),
                "cannot write the transcript " + missing + ": no such file or directory"},
           Case{"--unattended --transcript " + shell_quote(root_.path().string()), "",
                "cannot write the transcript " + root_.path().string() + ": is a directory"},
           // The transcript, fine in itself, is not made when the run is refused.
           Case{"--unattended --transcript " + shell_quote(transcriptFile().string()),
                "KORVI_SNAPSHOT=" + shell_quote((aFile / "pictures").string()),
                "cannot write snapshots into the folder " + (aFile / "pictures").string() +
                    ": not a directory"},
           Case{"", "KORVI_UNATTENDED=maybe",
                "KORVI_UNATTENDED=maybe is neither yes (1, true, yes, on) nor no (0, false, no, "
                "off, empty)"},
           Case{"", "KORVI_UNATTENDED=2", "KORVI_UNATTENDED=2 is neither yes"},
           // The value is shown as every line is: a control byte escaped.
           Case{"", "KORVI_REQUIRE_SIGNATURE=" + shell_quote("\x1B[2Jyes"),
                "KORVI_REQUIRE_SIGNATURE=\\x1B[2Jyes is neither 1 nor 0"},
       }) {
    SCOPED_TRACE(c.line);
    const Outcome refused =
        run(c.arguments, c.environment + " KORVI_ROOT=" + shell_quote(machine.string()));
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_THAT(refused.err, ::testing::StartsWith("korvinst: " + c.line));
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    EXPECT_THAT(refused.out, IsEmpty());
    EXPECT_FALSE(fs::exists(machine));
  }
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_FALSE(fs::exists(transcriptFile()));
}

// An output named at another file of the run would destroy that file or be
// destroyed by it: the run is refused in one line, and the store, the script
// and the outputs stay as they were. A pipe or a device is no such file.
TEST_F(CommandLine, AnOutputThatIsAnotherFileOfTheRunIsRefused) {
  ASSERT_EQ(run("--unattended").exitCode, 0);
  const fs::path store = root_.path() / "desktop.db";
  const std::string storeBytes = read_host_file(store);
  const fs::path script = root_.write_file(root_.path() / "install.script", "press Next>>\n");
  const std::string log = (root_.path() / "install.log").string();
  const std::string sameLog = (root_.path() / "." / "install.log").string();
  struct Case {
    std::string environment;
    std::string line;
  };
  for (const Case& c : {
           Case{"KORVI_UNATTENDED=1 KORVI_LOG=" + shell_quote(log) +
                    " KORVI_TRANSCRIPT=" + shell_quote(sameLog),
                "cannot write the log " + log + ": it is the transcript as well"},
           Case{"KORVI_UNATTENDED=1 KORVI_LOG=" + shell_quote(store.string()),
                "cannot write the log " + store.string() + ": it is the desktop object store"},
           Case{"KORVI_UNATTENDED=1 KORVI_TRANSCRIPT=" + shell_quote(store.string() + "-wal"),
                "cannot write the transcript " + store.string() +
                    "-wal: it is the desktop object store"},
           Case{"KORVI_UI=headless KORVI_SCRIPT=" + shell_quote(script.string()) +
                    " KORVI_TRANSCRIPT=" + shell_quote(script.string()),
                "cannot write the transcript " + script.string() +
                    ": it is the script the run reads"},
       }) {
    SCOPED_TRACE(c.line);
    const Outcome refused = run("", c.environment);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err, "korvinst: " + c.line + "\n");
    EXPECT_THAT(refused.out, IsEmpty());
  }
  EXPECT_EQ(read_host_file(store), storeBytes);
  EXPECT_EQ(read_host_file(script), "press Next>>\n");
  EXPECT_FALSE(fs::exists(log));
  EXPECT_FALSE(fs::exists(store.string() + "-wal"));
  // A device takes both outputs as one stream.
  EXPECT_EQ(run("", "KORVI_UNATTENDED=1 KORVI_LOG=/dev/null KORVI_TRANSCRIPT=/dev/null").exitCode,
            0);
}

// KORVI_UNATTENDED's words for yes install unattended; its words for no
// leave the run attended, which here has no terminal to show itself on.
TEST_F(CommandLine, UnattendedVariableTakesYesAndNoInWords) {
  for (const char* yes : {"1", "true", "yes", "on", "TRUE", "Yes"}) {
    SCOPED_TRACE(yes);
    fs::remove_all(target("APPS"));
    const Outcome installed = run("", std::string("KORVI_UNATTENDED=") + yes);
    EXPECT_EQ(installed.exitCode, 0) << installed.err;
    expect_installed(target("APPS/TOOL"));
  }
  fs::remove_all(target("APPS"));
  for (const char* no : {"0", "false", "no", "off", "OFF", "''"}) {
    SCOPED_TRACE(no);
    const Outcome attended = run("", std::string("KORVI_UNATTENDED=") + no);
    EXPECT_EQ(attended.exitCode, 255);
    EXPECT_EQ(attended.err, NO_TERMINAL);
  }
  EXPECT_FALSE(fs::exists(target("APPS")));
}

// A run that ends because nothing can show it leaves no machine behind: the
// emulated machine's folder is made on its first use, which never came.
TEST_F(CommandLine, ARunWithNothingToShowItOnMakesNoMachine) {
  const fs::path machine = root_.path() / "machine";
  struct Case {
    const char* environment;
    std::string errors;
  };
  for (const Case& c : {
           Case{"KORVI_UI=gui",
                "korvinst: no window can open (neither DISPLAY nor WAYLAND_DISPLAY is set)\n"},
           Case{"-u TERM KORVI_UI=tui",
                "korvinst: the terminal interface cannot start (TERM is not set)\n"},
           Case{"", NO_TERMINAL},
       }) {
    SCOPED_TRACE(c.environment);
    fs::remove_all(machine);
    const Outcome ended =
        run("", std::string(c.environment) + " KORVI_ROOT=" + shell_quote(machine.string()));
    EXPECT_EQ(ended.exitCode, 255);
    EXPECT_EQ(ended.err, c.errors);
    EXPECT_FALSE(fs::exists(machine));
  }
}

}  // namespace
}  // namespace korvi_test
