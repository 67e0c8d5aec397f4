// The installer on a real terminal (tmux): a person installs with the keys
// alone, once through Browse, and ends the run with Ctrl+C or a signal. Each
// step is read off the screen; then the drive and the object store.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>

#include "korvpack/installer_writer.h"
#include "korvpack/manifest_file.h"
#include "platform/desktop/object_store.h"
#include "support/host_file.h"
#include "support/installer_session.h"
#include "support/temp_root.h"
#include "support/tool_product.h"
#include "e2e/tmux_session.h"

namespace korvi_test {
namespace {

namespace fs = std::filesystem;

// The licence holds code page 850 letters and line drawing: "Café ───".
const std::string LICENCE = "Licence of the tool\r\n\r\nCaf\x82 \xC4\xC4\xC4 free\r\n";
const std::string LICENCE_AS_SHOWN = "Café ─── free";
const std::string LICENCE_PROMPT = "Read the license above and press next to accept";
const std::string PATH_PROMPT = "Enter or select the path to install to:";
const std::string DONE_PROMPT = "The installation completed without error.";

// The wizard's groove row: the panel edge, then the bar. 10 percent ends in
// the sixth cell at five eighths, 30 percent in the 17th at three eighths.
const std::string BAR_10 = "│█████▋─";
const std::string BAR_30 = "│████████████████▍─";

std::string full_bar() {
  std::string bar = "│";
  for (int i = 0; i < 54; ++i) bar += "█";
  return bar + "│";
}

using object_store::StoredObject;

// The objects of the machine's store, which must be whole and hold some.
std::vector<StoredObject> whole_store() {
  EXPECT_TRUE(object_store::store_is_whole());
  const std::optional<std::vector<StoredObject>> objects = object_store::load_store();
  EXPECT_TRUE(objects && !objects->empty());
  return objects.value_or(std::vector<StoredObject>{});
}

bool has_object(const std::vector<StoredObject>& objects, std::string_view className,
                std::string_view title) {
  return std::any_of(objects.begin(), objects.end(), [&](const StoredObject& o) {
    return o.className == className && (title.empty() || o.title == title);
  });
}

class TerminalInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    installer_ = pack_installer(root_, tool_with_readme(LICENCE, 30000));
    ASSERT_FALSE(HasFailure());
  }

  // The installer in a tmux window, between two snapshots of the terminal's
  // settings; then the exit status is shown and the window stays.
  std::unique_ptr<TmuxSession> start(int columns = 100, int rows = 40,
                                     const std::string& input = "",
                                     const std::string& terminal = "",
                                     const std::string& locale = "C.UTF-8") {
    const std::string dir = shell_quote(root_.path().string());
    const std::string command =
        "trap true INT; cd " + dir + " && stty -g > stty.before; env LANG=" + locale +
        " LC_ALL=" + locale + " KORVI_UI=tui " +
        (terminal.empty() ? "" : "TERM=" + terminal + " ") + "KORVI_ROOT=" + dir +
        " sh -c 'echo $$ > installer.pid; exec \"$0\"' " + shell_quote(installer_.string()) +
        input + "; echo \"EXIT=$?\"; stty -g > stty.after; exec sleep 600";
    return std::make_unique<TmuxSession>(command, columns, rows);
  }

  fs::path at(const std::string& name) const { return root_.path() / name; }

  void expect_terminal_restored(const TmuxSession& tmux) {
    ASSERT_TRUE(tmux.wait_for("EXIT=")) << tmux.screen();
    for (int i = 0; i < 100 && !fs::exists(at("stty.after")); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(read_host_file(at("stty.before")), read_host_file(at("stty.after")));
  }

  // Alt+N through the steps, Alt+Y to create the directory, up to the end.
  static void install_with_accelerators(TmuxSession& tmux) {
    ASSERT_TRUE(tmux.wait_for(LICENCE_PROMPT)) << tmux.screen();
    tmux.send_keys({"M-n", "M-n"});
    ASSERT_TRUE(tmux.wait_for(PATH_PROMPT)) << tmux.screen();
    tmux.send_keys({"M-n"});
    ASSERT_TRUE(tmux.wait_for("Create it ?")) << tmux.screen();
    tmux.send_keys({"M-y", "M-n"});
    ASSERT_TRUE(tmux.wait_for(DONE_PROMPT)) << tmux.screen();
  }

  int installer_pid() const {
    for (int i = 0; i < 100; ++i) {
      const std::string text = read_host_file(at("installer.pid"));
      if (!text.empty()) return std::stoi(text);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

  TempRoot root_;
  fs::path installer_;
};

TEST_F(TerminalInstall, KeysAloneInstallEveryFile) {
  auto tmux = start();
  ASSERT_TRUE(tmux->wait_for(LICENCE_PROMPT)) << tmux->screen();
  const std::string first = tmux->screen();
  EXPECT_NE(first.find(LICENCE_AS_SHOWN), std::string::npos) << first;
  EXPECT_NE(first.find("The tool, version 1"), std::string::npos) << first;
  EXPECT_NE(first.find("[≡]"), std::string::npos) << "system-menu marker\n" << first;
  // The focus starts on Cancel; Tab passes the disabled Previous to Next.
  EXPECT_NE(first.find("►  Cancel   ◄"), std::string::npos) << first;
  ASSERT_TRUE(tmux->wait_for(BAR_10)) << tmux->screen();

  tmux->send_keys({"Tab"});
  ASSERT_TRUE(tmux->wait_for("►  Next>>   ◄")) << tmux->screen();
  tmux->send_keys({"Enter"});
  ASSERT_TRUE(tmux->wait_for("Next step will ask you a path to install to")) << tmux->screen();
  EXPECT_TRUE(tmux->wait_for("The licence agreement was accepted"));

  tmux->send_keys({"Enter"});
  ASSERT_TRUE(tmux->wait_for(PATH_PROMPT)) << tmux->screen();
  EXPECT_TRUE(tmux->wait_for("C:\\APPS\\TOOL")) << tmux->screen();
  EXPECT_TRUE(tmux->wait_for(BAR_30)) << tmux->screen();

  // Missing: the confirmation box asks; the letter alone answers Yes.
  tmux->send_keys({"Enter"});
  ASSERT_TRUE(tmux->wait_for("doesn't exist ! Create it ?")) << tmux->screen();
  EXPECT_NE(tmux->screen().find("[C:\\APPS\\TOOL\\]"), std::string::npos) << tmux->screen();
  tmux->send_keys({"y"});
  ASSERT_TRUE(tmux->wait_for("The program will be installed in [C:\\APPS\\TOOL\\]"))
      << tmux->screen();

  tmux->send_keys({"Enter"});
  ASSERT_TRUE(tmux->wait_for(DONE_PROMPT)) << tmux->screen();
  EXPECT_TRUE(tmux->wait_for("Press End to exit")) << tmux->screen();
  EXPECT_TRUE(tmux->wait_for("END")) << tmux->screen();
  EXPECT_TRUE(tmux->wait_for(full_bar())) << tmux->screen();

  tmux->send_keys({"Enter"});
  expect_terminal_restored(*tmux);
  EXPECT_NE(tmux->screen().find("EXIT=0"), std::string::npos) << tmux->screen();

  const fs::path target = root_.drive('C') / "APPS" / "TOOL";
  EXPECT_EQ(read_host_file(target / "TOOL.EXE"), std::string(30000, 't'));
  EXPECT_EQ(read_host_file(target / "README.TXT"), "Read me\r\n");
  const std::vector<StoredObject> objects = whole_store();
  ASSERT_FALSE(objects.empty());
  EXPECT_EQ(objects.front().className, "WPFolder");
  EXPECT_EQ(objects.front().location, "<WP_DESKTOP>");
  EXPECT_TRUE(has_object(objects, "WPProgram", "The tool"));
  EXPECT_TRUE(has_object(objects, "WPProgram", "Read me"));
}

TEST_F(TerminalInstall, TheBundledSampleInstallsWithKeysAlone) {
  korvpack::PackManifest sample;
  ASSERT_EQ(korvpack::read_manifest_file(
                fs::path(KORVI_SOURCE_DIR) / "examples/sample/sample.manifest", sample),
            "");
  korvpack::BuildOptions options;
  options.stubPath = KORVINST_PATH;
  ASSERT_FALSE(korvpack::build_installer(sample, options, installer_).problem);

  auto tmux = start();
  ASSERT_TRUE(tmux->wait_for("This will install Tally Counter 1.2 on your PC")) << tmux->screen();
  EXPECT_TRUE(tmux->wait_for("Zürich")) << "code page 850 in the licence\n" << tmux->screen();
  tmux->send_keys({"Tab", "Enter"});
  ASSERT_TRUE(tmux->wait_for("Next step will ask you a path to install to")) << tmux->screen();
  tmux->send_keys({"Enter"});
  ASSERT_TRUE(tmux->wait_for("C:\\APPS\\TALLY")) << tmux->screen();
  tmux->send_keys({"Enter"});
  ASSERT_TRUE(tmux->wait_for("Create it ?")) << tmux->screen();
  tmux->send_keys({"Tab", "Enter"});  // from No to Yes
  ASSERT_TRUE(tmux->wait_for("The program will be installed in [C:\\APPS\\TALLY\\]"))
      << tmux->screen();
  tmux->send_keys({"Enter"});
  ASSERT_TRUE(tmux->wait_for(DONE_PROMPT)) << tmux->screen();
  EXPECT_TRUE(tmux->wait_for("Copy of")) << tmux->screen();
  EXPECT_TRUE(tmux->wait_for(full_bar())) << tmux->screen();
  tmux->send_keys({"Enter"});
  expect_terminal_restored(*tmux);
  EXPECT_NE(tmux->screen().find("EXIT=0"), std::string::npos) << tmux->screen();

  const fs::path target = root_.drive('C') / "APPS" / "TALLY";
  for (const char* name : {"TALLY.EXE", "TALLY.INF", "README.TXT", "TALLYCLI.CMD", "TALLY.DAT"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(fs::is_regular_file(target / name));
  }
  EXPECT_EQ(read_host_file(target / "README.TXT"),
            read_host_file(fs::path(KORVI_SOURCE_DIR) / "examples/sample/files/readme.txt"));
  const std::vector<StoredObject> objects = whole_store();
  for (const char* title :
       {"Tally Counter", "Tally Counter Help", "Read Me", "Tally from the command line"}) {
    SCOPED_TRACE(title);
    EXPECT_TRUE(has_object(objects, "WPProgram", title));
  }
  EXPECT_TRUE(has_object(objects, "WPShadow", ""));
}

// A licence written in UTF-8 with LF line ends, packed with encoding =
// utf-8: the terminal shows its accented letters and line drawing, and the
// transcript of a run holds them as the code page 850 bytes the installer got.
TEST_F(TerminalInstall, Utf8LicenceShowsItsLettersAndReachesTheInstallerInCodePage850) {
  const fs::path product = root_.path() / "product";
  fs::create_directories(product);
  root_.write_file(product / "licence.txt",
                   "Licence\n\nCaf\xC3\xA9, na\xC3\xAFve, Gr\xC3\xB6\xC3\x9F"
                   "e \xE2\x94\x80\xE2\x94\x80\xE2\x94\x80 free\n");
  root_.write_file(product / "tool.exe", "tool");
  root_.write_file(product / "product.manifest",
                   "encoding = utf-8\ntitle = Caf\xC3\xA9 Tool\nlicence = licence.txt\ndirectory = "
                   "\\APPS\\CAFE\n"
                   "[file]\nsource = tool.exe\nname = TOOL.EXE\ntype = P\ntitle = Caf\xC3\xA9\n");
  const std::string build = shell_quote(KORVPACK_PATH) + " build " +
                            shell_quote((product / "product.manifest").string()) + " -o " +
                            shell_quote(installer_.string()) + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(build.c_str()), 0);

  auto tmux = start();
  EXPECT_TRUE(tmux->wait_for("Café, naïve, Größe ─── free")) << tmux->screen();
  tmux.reset();

  const InstallerRun run = run_installer_file(root_, installer_, {"press Cancel\npress Yes\n", ""});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const std::vector<std::string> lines = run.list_lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Caf\x82, na\x8Bve, Gr\x94\xE1"
                      "e \xC4\xC4\xC4 free\r"),
            lines.end())
      << testing::PrintToString(lines);
}

TEST_F(TerminalInstall, BrowseChoosesAnExistingDirectory) {
  fs::create_directories(root_.drive('C') / "PROGRAMS");
  auto tmux = start();
  ASSERT_TRUE(tmux->wait_for(LICENCE_PROMPT)) << tmux->screen();
  tmux->send_keys({"M-n"});
  ASSERT_TRUE(tmux->wait_for("Next step will ask you a path to install to")) << tmux->screen();
  tmux->send_keys({"M-n"});
  ASSERT_TRUE(tmux->wait_for(PATH_PROMPT)) << tmux->screen();

  tmux->send_keys({"M-b"});
  ASSERT_TRUE(tmux->wait_for("Please, select Installation path")) << tmux->screen();
  ASSERT_TRUE(tmux->wait_for("PROGRAMS")) << tmux->screen();
  // The focus starts on the drive list (the file items are hidden); Tab
  // reaches the directory list; Enter opens the line.
  tmux->send_keys({"Tab", "Home", "Enter"});
  ASSERT_TRUE(tmux->wait_for("..")) << tmux->screen();
  tmux->send_keys({"M-o"});
  ASSERT_TRUE(tmux->wait_for_gone("Please, select Installation path")) << tmux->screen();
  ASSERT_TRUE(tmux->wait_for("C:\\PROGRAMS\\")) << tmux->screen();

  tmux->send_keys({"M-n"});
  ASSERT_TRUE(tmux->wait_for("The program will be installed in [C:\\PROGRAMS\\]"))
      << tmux->screen();
  tmux->send_keys({"M-n"});
  ASSERT_TRUE(tmux->wait_for(DONE_PROMPT)) << tmux->screen();
  tmux->send_keys({"Enter"});
  expect_terminal_restored(*tmux);
  EXPECT_NE(tmux->screen().find("EXIT=0"), std::string::npos) << tmux->screen();
  EXPECT_EQ(read_host_file(root_.drive('C') / "PROGRAMS" / "README.TXT"), "Read me\r\n");
  whole_store();
}

// Where a line of the screen holds `text`: its row and column (in cells).
std::pair<int, int> find_on_screen(const std::string& screen, const std::string& text) {
  std::istringstream lines(screen);
  std::string line;
  for (int row = 0; std::getline(lines, line); ++row) {
    const auto at = line.find(text);
    if (at == std::string::npos) continue;
    int column = 0;  // count characters, not bytes
    for (std::size_t i = 0; i < at; ++i)
      column += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
    return {row, column};
  }
  return {-1, -1};
}

TEST_F(TerminalInstall, MinimizeRestoreAndCloseThroughTheSystemMenu) {
  auto tmux = start();
  ASSERT_TRUE(tmux->wait_for(LICENCE_PROMPT)) << tmux->screen();
  const auto [titleRow, minimizeColumn] = find_on_screen(tmux->screen(), "[_]");
  ASSERT_GE(titleRow, 0) << tmux->screen();
  tmux->click(minimizeColumn + 1, titleRow);
  ASSERT_TRUE(tmux->wait_for_gone(LICENCE_PROMPT)) << tmux->screen();
  const auto [barRow, barColumn] = find_on_screen(tmux->screen(), "[KORVI");
  ASSERT_GE(barRow, 0) << tmux->screen();
  tmux->click(barColumn + 2, barRow);
  ASSERT_TRUE(tmux->wait_for(LICENCE_PROMPT)) << tmux->screen();

  // The trimmed system menu: Restore, Move, Close and the window list only.
  tmux->send_keys({"M-Space"});
  ASSERT_TRUE(tmux->wait_for("Window list")) << tmux->screen();
  const std::string menu = tmux->screen();
  EXPECT_NE(menu.find("Restore"), std::string::npos);
  EXPECT_NE(menu.find("Move"), std::string::npos);
  EXPECT_EQ(menu.find("Minimize"), std::string::npos) << menu;
  EXPECT_EQ(menu.find("Maximize"), std::string::npos) << menu;
  tmux->send_keys({"c"});
  ASSERT_TRUE(tmux->wait_for("Are you sure you want to quit the")) << tmux->screen();
  tmux->send_keys({"Escape"});  // Esc answers No
  ASSERT_TRUE(tmux->wait_for_gone("Are you sure")) << tmux->screen();
  tmux->send_keys({"M-c"});
  ASSERT_TRUE(tmux->wait_for("Are you sure")) << tmux->screen();
  tmux->send_keys({"M-y"});
  expect_terminal_restored(*tmux);
  EXPECT_NE(tmux->screen().find("EXIT=0"), std::string::npos) << tmux->screen();
}

TEST_F(TerminalInstall, CtrlCLeavesTheTerminalUsable) {
  auto tmux = start();
  ASSERT_TRUE(tmux->wait_for(LICENCE_PROMPT)) << tmux->screen();
  // Keys that mean nothing here are not taken for the end of the input.
  tmux->send_keys({"F1", "F2", "F3", "F4", "F5", "C-a"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(tmux->screen().find("EXIT="), std::string::npos) << tmux->screen();
  tmux->send_keys({"C-c"});
  expect_terminal_restored(*tmux);
  EXPECT_NE(tmux->screen().find("EXIT=130"), std::string::npos) << tmux->screen();
  EXPECT_EQ(tmux->screen().find(LICENCE_PROMPT), std::string::npos) << "the dialog stays on screen";
}

TEST_F(TerminalInstall, KillAfterInstallingLeavesTerminalAndObjectStoreWhole) {
  auto tmux = start();
  ASSERT_NO_FATAL_FAILURE(install_with_accelerators(*tmux));
  const std::vector<StoredObject> before = whole_store();
  ASSERT_GT(installer_pid(), 0);
  ::kill(installer_pid(), SIGTERM);
  expect_terminal_restored(*tmux);
  EXPECT_NE(tmux->screen().find("EXIT=143"), std::string::npos) << tmux->screen();
  EXPECT_EQ(whole_store(), before);
}

TEST_F(TerminalInstall, CorruptFileMessageBoxShowsItsWholeTextAndGoesOn) {
  {
    // Two bytes of the title's body, behind the code image and the magic
    // and tag in front of it: damage the self-check sees and the program
    // survives (a changed byte of the program itself may crash it).
    std::fstream file(installer_, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(fs::file_size(KORVINST_PATH)) + 8);
    file.put('\x5A').put('\x5A');
  }
  auto tmux = start();
  ASSERT_TRUE(tmux->wait_for("This program file is corrupt")) << tmux->screen();
  EXPECT_TRUE(tmux->wait_for("operations")) << "the wrapped end of the text\n" << tmux->screen();
  EXPECT_TRUE(tmux->wait_for("►   OK   ◄")) << tmux->screen();
  // The error mark at the left of the text's first line, the buttons below the text.
  const std::string screen = tmux->screen();
  const std::size_t first = screen.find("This program file is corrupt");
  const std::size_t lineStart = screen.rfind('\n', first) + 1;
  EXPECT_NE(screen.substr(lineStart, first - lineStart).find("(X)"), std::string::npos) << screen;
  EXPECT_GT(screen.find("►   OK   ◄"), screen.find("operations")) << screen;
  tmux->send_keys({"Tab", "Enter"});  // Cancel: go on despite the damage
  ASSERT_TRUE(tmux->wait_for(LICENCE_PROMPT)) << tmux->screen();
  tmux->send_keys({"C-c"});
  expect_terminal_restored(*tmux);
}

TEST_F(TerminalInstall, ColoursWhereTheTerminalHasThemReverseVideoWhereNot) {
  {
    auto tmux = start();
    ASSERT_TRUE(tmux->wait_for(BAR_10)) << tmux->screen();
    // The bar in green (bright green, or green on eight colours), the title bar on blue.
    const std::string picture = tmux->screen_with_attributes();
    EXPECT_TRUE(picture.find("32m") != std::string::npos ||
                picture.find("92m") != std::string::npos)
        << picture;
    EXPECT_NE(picture.find("44m"), std::string::npos) << picture;
    tmux->send_keys({"C-c"});
    expect_terminal_restored(*tmux);
  }
  fs::remove(at("stty.after"));
  auto mono = start(100, 40, "", "vt100");
  ASSERT_TRUE(mono->wait_for(LICENCE_PROMPT)) << mono->screen();
  EXPECT_TRUE(mono->wait_for(BAR_10)) << "the bar's blocks show without colours\n"
                                      << mono->screen();
  const std::string picture = mono->screen_with_attributes();
  EXPECT_NE(picture.find("7m"), std::string::npos) << "the title bar in reverse video\n" << picture;
  EXPECT_EQ(picture.find("44m"), std::string::npos) << picture;
  mono->send_keys({"C-c"});
  expect_terminal_restored(*mono);
}

// The browser over the wizard: neither its hidden Help button nor a wizard
// button cut by its edge leaves a lone bracket on the screen.
TEST_F(TerminalInstall, BrowserOverTheWizardLeavesNoStrayBrackets) {
  auto tmux = start();
  ASSERT_TRUE(tmux->wait_for(LICENCE_PROMPT)) << tmux->screen();
  tmux->send_keys({"M-n", "M-n"});
  ASSERT_TRUE(tmux->wait_for(PATH_PROMPT)) << tmux->screen();
  tmux->send_keys({"M-b"});
  ASSERT_TRUE(tmux->wait_for("Please, select Installation path")) << tmux->screen();
  ASSERT_TRUE(tmux->wait_for("Ok")) << tmux->screen();
  const std::string screen = tmux->screen();
  std::istringstream lines(screen);
  std::string line;
  int framed = 0;
  while (std::getline(lines, line)) {
    const auto left = line.find("║");
    const auto right = line.rfind("║");
    if (left == std::string::npos || left == right) continue;
    ++framed;
    const std::string inside = line.substr(left, right - left);
    const std::string outside = line.substr(0, left) + line.substr(right);
    if (inside.find("Ok") != std::string::npos) {
      EXPECT_EQ(std::count(inside.begin(), inside.end(), ']'), 2) << "Cancel's and Ok's only\n"
                                                                  << screen;
    }
    // The wizard's title bar markers stand whole; nothing else of a button.
    if (outside.find("[≡]") == std::string::npos) {
      EXPECT_EQ(outside.find_first_of("[]"), std::string::npos) << line << "\n" << screen;
    }
  }
  EXPECT_GT(framed, 10) << screen;
  tmux->send_keys({"Escape"});
  ASSERT_TRUE(tmux->wait_for_gone("Please, select Installation path")) << tmux->screen();
  EXPECT_TRUE(tmux->wait_for("[  Cancel   ]")) << "the wizard's buttons whole again\n"
                                               << tmux->screen();
  tmux->send_keys({"C-c"});
  expect_terminal_restored(*tmux);
}

// Without UTF-8 the marks keep their meaning: the terminal's own line
// drawing where it has one (tmux keeps the ACS letters: "q" a line, "+" and
// "," the arrows right and left, "0" a block, "a" the board), and distinct
// ASCII where it has none (xterm-r5). The licence's "Café ───" stays readable.
TEST_F(TerminalInstall, WithoutUtf8TheMarksStayDistinct) {
  struct Case {
    const char* terminal;
    std::vector<std::string> shown;
  };
  for (const Case& c : {
           Case{"",
                {"lqqqq", "x+  Cancel   , [<<Previous ]", "x,0aaaa", "aaa+ x", "Cafe qqq free"}},
           Case{"xterm-r5",
                {"+----", "|>  Cancel   < (<<Previous )", "|<#::::", ":::> |", "Cafe --- free"}},
       }) {
    SCOPED_TRACE(c.terminal);
    fs::remove(at("stty.after"));
    auto tmux = start(100, 40, "", c.terminal, "C");
    ASSERT_TRUE(tmux->wait_for(LICENCE_PROMPT)) << tmux->screen();
    for (const std::string& text : c.shown)
      EXPECT_TRUE(tmux->wait_for(text)) << text << "\n" << tmux->screen();
    const std::string screen = tmux->screen();
    EXPECT_EQ(screen.find('?'), std::string::npos) << screen;
    EXPECT_EQ(screen.find("##  "), std::string::npos) << "arrows or focus marks as blocks\n"
                                                      << screen;
    tmux->send_keys({"C-c"});
    expect_terminal_restored(*tmux);
  }
}

// A terminal that cannot place the cursor is no terminal to show the
// installer on: with no script either, the run says how to run it instead.
TEST_F(TerminalInstall, DumbTerminalSaysHowToRunIt) {
  const std::string dir = shell_quote(root_.path().string());
  TmuxSession tmux(
      "cd " + dir +
      " && env -u KORVI_UI -u KORVI_SCRIPT -u DISPLAY -u WAYLAND_DISPLAY TERM=dumb KORVI_ROOT=" +
      dir + " " + shell_quote(installer_.string()) + "; echo \"EXIT=$?\"; exec sleep 600");
  ASSERT_TRUE(tmux.wait_for("EXIT=")) << tmux.screen();
  EXPECT_NE(
      tmux.screen().find("no terminal to show the installer on: run it from a terminal, or with"),
      std::string::npos)
      << tmux.screen();
  EXPECT_NE(tmux.screen().find("EXIT=255"), std::string::npos) << tmux.screen();
  EXPECT_TRUE(fs::is_empty(root_.drive('C')));
}

// No colours and no dim (vt100): a disabled button in round brackets, and
// square ones once it is enabled.
TEST_F(TerminalInstall, DisabledButtonLooksDisabledWithoutColours) {
  auto mono = start(100, 40, "", "vt100");
  ASSERT_TRUE(mono->wait_for(LICENCE_PROMPT)) << mono->screen();
  EXPECT_TRUE(mono->wait_for("(<<Previous )")) << mono->screen();
  EXPECT_NE(mono->screen().find("[  Next>>   ]"), std::string::npos) << mono->screen();
  mono->send_keys({"M-n", "M-n"});
  ASSERT_TRUE(mono->wait_for(PATH_PROMPT)) << mono->screen();
  EXPECT_TRUE(mono->wait_for("[<<Previous ]")) << mono->screen();
  mono->send_keys({"C-c"});
  expect_terminal_restored(*mono);
}

bool process_ends(int pid) {
  for (int i = 0; i < 100; ++i) {
    if (::kill(pid, 0) != 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST_F(TerminalInstall, ClosedTerminalEndsTheRunWithTheObjectStoreWhole) {
  auto tmux = start();
  ASSERT_NO_FATAL_FAILURE(install_with_accelerators(*tmux));
  const int pid = installer_pid();
  ASSERT_GT(pid, 0);
  const std::vector<StoredObject> before = whole_store();
  tmux.reset();  // the terminal goes away: SIGHUP
  EXPECT_TRUE(process_ends(pid));
  EXPECT_EQ(whole_store(), before);
}

// Standard input that is no terminal (here at its end from the start), on a
// terminal that is: the terminal interface does not start, so nothing is
// drawn that no key could answer, and the one line says why.
TEST_F(TerminalInstall, InputThatIsNoTerminalEndsTheRunBeforeAnythingIsDrawn) {
  auto tmux = start(100, 40, " < /dev/null");
  ASSERT_TRUE(tmux->wait_for("EXIT=")) << tmux->screen();
  EXPECT_NE(tmux->screen().find("korvinst: the terminal interface cannot start (standard input "
                                "and output are not both a terminal)"),
            std::string::npos)
      << tmux->screen();
  EXPECT_NE(tmux->screen().find("EXIT=255"), std::string::npos) << tmux->screen();
  EXPECT_EQ(tmux->screen().find(LICENCE_PROMPT), std::string::npos) << tmux->screen();
  EXPECT_FALSE(fs::exists(root_.drive('C') / "APPS")) << "nothing was installed";
}

TEST_F(TerminalInstall, TooSmallTerminalAsksToEnlargeAndResizeRepaints) {
  auto tmux = start(40, 12);
  ASSERT_TRUE(tmux->wait_for("Please enlarge the terminal")) << tmux->screen();
  EXPECT_NE(tmux->screen().find("to at least 56 x 20"), std::string::npos) << tmux->screen();
  tmux->resize(100, 40);
  ASSERT_TRUE(tmux->wait_for(LICENCE_PROMPT)) << tmux->screen();
  tmux->send_keys({"C-c"});
  expect_terminal_restored(*tmux);
}

}  // namespace
}  // namespace korvi_test
