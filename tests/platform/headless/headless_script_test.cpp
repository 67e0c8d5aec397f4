// The headless script: its lines and actions, and KORVI_SCRIPT and
// KORVI_SCREEN read at WinInitialize.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>

#include "platform/entry/test_reset.h"
#include "platform/headless/script.h"
#include "platform/api/pmwin.h"
#include "platform/window/window_core.h"
#include "support/scoped_env.h"
#include "platform/window/window_fixture.h"

namespace korvi_test {
namespace {

using korvi::platform::EventKind;
using korvi::platform::parse_action;
using korvi::platform::script_lines;
using ::testing::HasSubstr;

TEST(HeadlessScriptTest, SkipsBlankAndCommentLinesKeepingLineNumbers) {
  // The skipped lines still count: "press OK" is the third line and "type" the sixth. Of the
  // line's end only CR LF is removed; the blank before it stays, as it may be part of the text to
  // type.
  auto lines =
      script_lines("# a comment\r\n\npress OK\r\n   \n  # indented comment\ntype 117  x \r\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].number, 3u);
  EXPECT_EQ(lines[0].text, "press OK");
  EXPECT_EQ(lines[1].number, 6u);
  EXPECT_EQ(lines[1].text, "type 117  x ");
}

// A line holds at most SCRIPT_LINE_LIMIT bytes besides its line end; a
// longer one comes back marked at its number, and nothing is read after it.
TEST(HeadlessScriptTest, ALineOverTheLimitEndsTheScriptAtItsNumber) {
  using korvi::platform::SCRIPT_LINE_LIMIT;
  // "type 117 " is 9 bytes long, so the whole line comes to exactly SCRIPT_LINE_LIMIT.
  const std::string full = "type 117 " + std::string(SCRIPT_LINE_LIMIT - 9, 'x');
  struct Case {
    const char* what;
    std::string text;
    std::size_t actions;  // lines read before the end or the long line
    bool endsTooLong;
    std::size_t lastNumber;
  };
  // A CR LF does not count towards the limit, a skipped blank line still moves the number on (the
  // long line after "wait" and a blank is number 3), and a comment gets no exemption from the
  // limit.
  const Case cases[] = {
      {"at the limit", "wait\n" + full + "\npress OK\n", 3, false, 3},
      {"at the limit, CR LF", "wait\r\n" + full + "\r\npress OK", 3, false, 3},
      {"one byte over", "wait\n" + full + "y\npress OK\n", 2, true, 2},
      {"one byte over, no line end", "wait\n\n" + full + "yz", 2, true, 3},
      {"a comment over the limit", "# " + std::string(SCRIPT_LINE_LIMIT, '#') + "\nwait\n", 1, true,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto lines = script_lines(c.text);
    // Has to stop the test on a mismatch, since back() and lines[1] below need those elements to
    // exist.
    ASSERT_EQ(lines.size(), c.actions);
    EXPECT_EQ(lines.back().tooLong, c.endsTooLong);
    EXPECT_EQ(lines.back().number, c.lastNumber);
    if (c.endsTooLong) {
      EXPECT_TRUE(lines.back().text.empty());
    } else {
      // The cases that stay within the limit put the full line second, after "wait".
      EXPECT_EQ(lines[1].text, full);
    }
  }
}

// A number after "press" is an identifier only if it fits a USHORT: 118 does, while 70000 is over
// 65535 and is taken as a button's text. "press" trims the blanks around its text, but "type"
// drops just the one blank after the identifier and keeps the rest, so "type 117  two  blanks "
// types " two  blanks ". The three window commands share one kind and differ in their command.
TEST(HeadlessScriptTest, ParsesEveryAction) {
  struct Case {
    const char* line;
    EventKind kind;
    USHORT id;
    const char* text;
    USHORT command;
  };
  const Case cases[] = {
      {"press 118", EventKind::Press, 118, "", 0},
      {"press Next>>", EventKind::Press, 0, "Next>>", 0},
      {"PRESS  END ", EventKind::Press, 0, "END", 0},
      {"press 70000", EventKind::Press, 0, "70000", 0},
      {"type 117 C:\\APPS\\TOOL", EventKind::Type, 117, "C:\\APPS\\TOOL", 0},
      {"type 117  two  blanks ", EventKind::Type, 117, " two  blanks ", 0},
      {"type 117", EventKind::Type, 117, "", 0},
      {"close", EventKind::SysCommand, 0, "", SC_CLOSE},
      {"minimize", EventKind::SysCommand, 0, "", SC_MINIMIZE},
      {"restore", EventKind::SysCommand, 0, "", SC_RESTORE},
      {"drive d", EventKind::Drive, 0, "d", 0},
      {"dir ..", EventKind::Dir, 0, "..", 0},
      {"dir My Apps", EventKind::Dir, 0, "My Apps", 0},
      {"wait", EventKind::Wait, 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // 7 is the line's number in the script, which the event's origin must repeat so that a message
    // can point to the line.
    auto event = parse_action({7, c.line});
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->kind, c.kind);
    EXPECT_EQ(event->id, c.id);
    EXPECT_EQ(event->text, c.text);
    EXPECT_EQ(event->command, c.command);
    EXPECT_THAT(event->origin, HasSubstr("script line 7"));
  }
}

// Actions that need an argument are refused without one, and those that take none are refused with
// one. "type" also needs a numeric identifier other than 0, though its text may be empty.
TEST(HeadlessScriptTest, RefusesMalformedActions) {
  for (const char* line : {"press", "type", "type x hello", "type 0 a", "drive", "dir", "close now",
                           "wait 5", "click OK"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(parse_action({1, line}).has_value());
  }
}

// Adds nothing to WindowTest; it gives the tests that go through WinInitialize a suite name of
// their own.
class HeadlessEnvironmentTest : public WindowTest {};

TEST_F(HeadlessEnvironmentTest, WinInitializeReadsTheScriptNamedByTheEnvironment) {
  auto script = root_.path() / "actions.txt";
  struct Case {
    const char* actions;
    ULONG result;
  };
  for (const Case& c : {Case{"press Cancel\n", DID_CANCEL}, Case{"press OK\n", DID_OK}}) {
    SCOPED_TRACE(c.actions);
    // Each case replaces the file's text, and the temporary stream closes here, so the actions are
    // on disk before WinInitialize reads them.
    std::ofstream(script) << c.actions;
    ScopedEnv named("KORVI_SCRIPT", script.string());
    // Clears what the previous case left behind, so that WinInitialize starts over and takes up
    // the new script. The two cases end the same dialog with different results, which shows that
    // the second script was really read.
    korvi::platform::platform_reset_for_tests();
    WinInitialize(0);
    register_test_dialogs();
    EXPECT_EQ(
        WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, recording_proc, NULLHANDLE, TEST_DIALOG, nullptr),
        c.result);
  }
}

// With no actions to feed it, the dialog would wait for ever; instead WinDlgBox returns DID_ERROR
// and standard error names the dialog that was waiting.
TEST_F(HeadlessEnvironmentTest, WithoutAScriptTheFirstWaitEndsTheRun) {
  ScopedEnv none("KORVI_SCRIPT", std::nullopt);
  WinInitialize(0);
  register_test_dialogs();
  testing::internal::CaptureStderr();
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, recording_proc, NULLHANDLE, TEST_DIALOG, nullptr),
            DID_ERROR);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("dialog 900"));
}

// The headless screen is KORVI_SCREEN pixels, 1024 by 768 without it or
// when it is no WxH of a usable size.
TEST_F(HeadlessEnvironmentTest, ScreenIsTheSizeThatKorviScreenGives) {
  struct Case {
    std::optional<std::string> value;
    LONG cx;
    LONG cy;
    bool refused;  // one line on standard error says so
  };
  // The separator must be a small x and nothing may follow the height. 100x100 is well formed but
  // too small to use, and falls back like the malformed values.
  for (const Case& c : {Case{std::nullopt, 1024, 768, false}, Case{"800x600", 800, 600, false},
                        Case{"1920x1080", 1920, 1080, false}, Case{"800X600", 1024, 768, true},
                        Case{"800x600x2", 1024, 768, true}, Case{"100x100", 1024, 768, true}}) {
    SCOPED_TRACE(c.value.value_or("(unset)"));
    ScopedEnv screen("KORVI_SCREEN", c.value);
    korvi::platform::platform_reset_for_tests();
    // Capturing starts before WinInitialize because the refusal is printed while it reads the
    // variable.
    testing::internal::CaptureStderr();
    WinInitialize(0);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), c.cx);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), c.cy);
    const std::string said = testing::internal::GetCapturedStderr();
    // Counting line feeds checks both sides: a refused value gives exactly one line, and a good or
    // unset one prints nothing.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), c.refused ? 1 : 0) << said;
  }
}

}  // namespace
}  // namespace korvi_test
