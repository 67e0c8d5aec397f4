// The wizard's own painting (border, panel, groove, progress bar), its
// placement on the screen and its system menu, on a 448 by 312 dialog with
// border 4 and title bar 20, as the transcript records them.
#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "headless_session.h"
#include "painting_rig.h"
#include "platform/api/pmwin.h"
#include "platform/api/resources.h"
#include "ui/res/resources.h"

namespace korvi::test {
namespace {

using ::testing::ElementsAre;

// The flags field of a border line, as a sorted set of names.
std::string sorted_flags(const std::string& flags) {
  // Splits at each bar and joins again in sorted order, so a comparison does not depend on the
  // order in which the flags were recorded: "DB_STANDARD|DB_PATCOPY" becomes
  // "DB_PATCOPY|DB_STANDARD". An empty field stays empty.
  std::vector<std::string> names;
  std::stringstream stream(flags);
  for (std::string name; std::getline(stream, name, '|');) names.push_back(name);
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const auto& name : names) joined += (joined.empty() ? "" : "|") + name;
  return joined;
}

// Only a border line of ten fields carries flags, in its last field; other lines pass through
// unchanged. Expected lines such as those in FRAME must therefore spell their flags in sorted
// order.
TranscriptLine normalised(TranscriptLine line) {
  if (!line.empty() && line[0] == "border" && line.size() == 10) line[9] = sorted_flags(line[9]);
  return line;
}

// Answers lines.size() when the line is absent, so callers can compare the result with the size,
// and a search started from it finds nothing.
std::size_t index_of(const std::vector<TranscriptLine>& lines, const TranscriptLine& wanted,
                     std::size_t from = 0) {
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (lines[i] == wanted) return i;
  }
  return lines.size();
}

// The whole line has to match, so the marker of step 1 is not taken for that of step 10. Steps
// count from 1, while the tests' own lists count from 0.
std::size_t marker(const std::vector<TranscriptLine>& lines, std::size_t step) {
  return index_of(lines, {"text", "100", "104", step_marker(step)});
}

bool is_drawing(const TranscriptLine& line) {
  return !line.empty() && (line[0] == "box" || line[0] == "line" || line[0] == "border");
}

// The first green box at or after `from`.
std::optional<TranscriptLine> next_bar(const std::vector<TranscriptLine>& lines, std::size_t from) {
  // A `from` past the end gives nullopt, which is how a missing step marker shows up in the tests.
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (lines[i].size() == 7 && lines[i][0] == "box" && lines[i][5] == "CLR_GREEN") return lines[i];
  }
  return std::nullopt;
}

// The colour that filled boxes before `end` leave at pixel (x, y), corners
// included; empty when none covers it.
std::string colour_at(const std::vector<TranscriptLine>& lines, std::size_t end, long x, long y) {
  // Replays the boxes in transcript order, a later one overwriting the colour of an earlier one,
  // as on the screen. Lines and borders are left out, so ask only about pixels they do not touch.
  // `end` is exclusive.
  std::string colour;
  for (std::size_t i = 0; i < end && i < lines.size(); ++i) {
    const auto& line = lines[i];
    if (line.size() != 7 || line[0] != "box" || line[6] != "fill") continue;
    const long x1 = std::stol(line[1]), y1 = std::stol(line[2]);
    const long x2 = std::stol(line[3]), y2 = std::stol(line[4]);
    // The two corners may come in either order, hence min and max on both axes.
    if (x >= std::min(x1, x2) && x <= std::max(x1, x2) && y >= std::min(y1, y2) &&
        y <= std::max(y1, y2)) {
      colour = line[5];
    }
  }
  return colour;
}

std::string script_of(std::initializer_list<const char*> actions) {
  std::string script;
  for (const char* action : actions) script += std::string(action) + "\n";
  return script;
}

// The inner border spans x 4 to 444 and y 3 to 292 (448 - 4, 312 - 20). The fill lies 6 pixels
// inside it, and a box names its last pixel: 4 + 6 = 10 to 444 - 6 - 1 = 437, and 3 + 6 = 9 to 292
// - 6 - 1 = 285. The groove lines follow the fill, which would otherwise cover them.
const std::vector<TranscriptLine> FRAME = {
    {"border", "0", "0", "448", "312", "4", "4", "SYSCLR_ACTIVETITLETEXTBGND",
     "SYSCLR_ACTIVETITLETEXTBGND", "DB_PATCOPY|DB_STANDARD"},
    {"border", "4", "3", "444", "292", "6", "6", "CLR_DARKGRAY", "CLR_WHITE",
     "DB_DEPRESSED|DB_PATCOPY"},
    {"box", "10", "9", "437", "285", "SYSCLR_DIALOGBACKGROUND", "fill"},
    {"line", "10", "44", "437", "44", "CLR_WHITE"},
    {"line", "10", "43", "437", "43", "CLR_WHITE"},
    {"line", "10", "64", "437", "64", "CLR_DARKGRAY"},
    {"line", "10", "63", "437", "63", "CLR_DARKGRAY"},
};

// The drawing lines from `from` on, up to the next non-drawing line.
std::vector<TranscriptLine> drawing_from(const std::vector<TranscriptLine>& lines, std::size_t from,
                                         std::size_t count) {
  // Lines of other kinds are passed over and do not count; collecting goes on until `count`
  // drawing lines are found or the transcript ends. A short result then fails the comparison with
  // FRAME.
  std::vector<TranscriptLine> found;
  for (std::size_t i = from; i < lines.size() && found.size() < count; ++i) {
    if (is_drawing(lines[i])) found.push_back(normalised(lines[i]));
  }
  return found;
}

TEST(FramePainting, PaintsBorderPanelAndGrooveInOrder) {
  HeadlessSession session(script_of({"wait", "press 2"}));
  RigRecord record;
  EXPECT_EQ(run_rig(session.anchor(), WIZARD_DIALOG_ID, record), 0u);

  const auto lines = session.transcript();
  const std::size_t first = index_of(lines, normalised(lines_of(lines, "border").at(0)));
  EXPECT_EQ(drawing_from(lines, first, FRAME.size()), FRAME);
}

// The ends follow 10 + 429 * value / 100, rounded down: 37 gives 10 + 158 = 168, and 50 gives 10 +
// 214 = 224. Values above 100 end where 100 does, at 439.
struct BarCase {
  LONG value;
  const char* end;  // x where the bar ends
};

TEST(ProgressBar, FillsTheGrooveInProportion) {
  const std::vector<BarCase> cases = {
      {10, "52"}, {50, "224"}, {100, "439"}, {0, "10"}, {37, "168"}, {250, "439"}, {101, "439"},
  };
  std::string script;
  RigRecord record;
  // Each case adds one step, one press and one wait, which keeps cases[i] paired with the marker
  // of step i + 1 below.
  for (const auto& c : cases) {
    record.steps.push_back(c.value);
    script += "press 1\nwait\n";
  }
  HeadlessSession session(script + "press 2\n");
  run_rig(session.anchor(), WIZARD_DIALOG_ID, record);

  const auto lines = session.transcript();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("value " + std::to_string(cases[i].value));
    const auto bar = next_bar(lines, marker(lines, i + 1));
    ASSERT_TRUE(bar.has_value());
    EXPECT_EQ(*bar, (TranscriptLine{"box", "10", "45", cases[i].end, "62", "CLR_GREEN", "fill"}));
  }
}

TEST(ProgressBar, ShorterBarLeavesTheLongOneUntilTheNextPaint) {
  RigRecord record;
  record.steps = {50, 10};
  HeadlessSession session(
      script_of({"press 1", "wait", "press 1", "wait", "minimize", "restore", "wait", "press 2"}));
  run_rig(session.anchor(), WIZARD_DIALOG_ID, record);

  const auto lines = session.transcript();
  const std::size_t shorter = marker(lines, 2);
  const auto shortBar = next_bar(lines, shorter);
  ASSERT_TRUE(shortBar.has_value());
  // One past the short bar, because colour_at stops before its end index and the short bar has to
  // count.
  const std::size_t afterShortBar = index_of(lines, *shortBar, shorter) + 1;
  // Between the 10 and the 50 percent ends the long bar is still on screen.
  EXPECT_EQ(colour_at(lines, afterShortBar, 150, 50), "CLR_GREEN");
  // The 10 percent bar ends at x 52 and the 50 percent bar at 224, so x 150 is covered by the long
  // one alone and x 30 by both. Row 50 lies within the bar's rows 45 to 62.
  EXPECT_EQ(colour_at(lines, afterShortBar, 30, 50), "CLR_GREEN");

  // A repaint fills the panel again; the next tick paints only the short bar.
  const auto lastBar = lines_of(lines, "box").back();
  const std::size_t end = lines.size();
  EXPECT_EQ(lastBar, (TranscriptLine{"box", "10", "45", "52", "62", "CLR_GREEN", "fill"}));
  EXPECT_EQ(colour_at(lines, end, 150, 50), "SYSCLR_DIALOGBACKGROUND");
  EXPECT_EQ(colour_at(lines, end, 30, 50), "CLR_GREEN");
}

TEST(FramePainting, MinimizedDialogLeavesPaintToTheDefaultButTheTimerStillPaints) {
  RigRecord record;
  record.steps = {50};
  record.paintWhileMinimized = true;
  HeadlessSession session(
      script_of({"press 1", "wait", "minimize", "wait", "wait", "restore", "wait", "press 2"}));
  run_rig(session.anchor(), WIZARD_DIALOG_ID, record);
  // Shows that WM_PAINT did arrive while minimized; without it, finding no border or line below
  // would prove nothing.
  EXPECT_GT(record.paintsWhileMinimized, 0);

  const auto lines = session.transcript();
  const std::size_t minimizedAt = index_of(lines, {"text", "100", "104", MINIMIZED_MARKER});
  const std::size_t restoredAt = index_of(lines, {"text", "100", "104", RESTORED_MARKER});
  // A marker that is missing has the index lines.size(), so these two checks together prove that
  // both were found and in order. The iterator range below depends on that.
  ASSERT_LT(minimizedAt, restoredAt);
  ASSERT_LT(restoredAt, lines.size());
  const std::vector<TranscriptLine> whileMinimized(lines.begin() + minimizedAt,
                                                   lines.begin() + restoredAt);
  EXPECT_TRUE(lines_of(whileMinimized, "border").empty());
  EXPECT_TRUE(lines_of(whileMinimized, "line").empty());
  // The script waits twice while minimized, and each wait is expected to bring at least one bar.
  EXPECT_GE(lines_of(whileMinimized, "box").size(), 2u);
  for (const auto& bar : lines_of(whileMinimized, "box")) {
    EXPECT_EQ(bar, (TranscriptLine{"box", "10", "45", "224", "62", "CLR_GREEN", "fill"}));
  }
  // Restoring paints the frame again.
  EXPECT_EQ(drawing_from(lines, restoredAt, FRAME.size()), FRAME);
}

constexpr USHORT WIDE_ID = 901;
constexpr USHORT HUGE_ID = 902;
// The sizes are in dialog units, which come out at two pixels each here: 600 by 100 becomes the
// 1200 by 200 that the placement test expects. Button 2 is there so that "press 2" can end the
// dialog.
constexpr DialogItem WIDE_ITEMS[] = {
    {ControlClass::Frame, WIDE_ID, "Wide", 0, 0, 600, 100, WS_VISIBLE, FCF_TITLEBAR | FCF_SYSMENU},
    {ControlClass::PushButton, 2, "~Cancel", 3, 7, 52, 14, WS_VISIBLE | WS_TABSTOP},
};
constexpr DialogItem HUGE_ITEMS[] = {
    {ControlClass::Frame, HUGE_ID, "Huge", 0, 0, 600, 400, WS_VISIBLE, FCF_TITLEBAR | FCF_SYSMENU},
    {ControlClass::PushButton, 2, "~Cancel", 3, 7, 52, 14, WS_VISIBLE | WS_TABSTOP},
};
constexpr DialogTemplate WIDE{WIDE_ID, WIDE_ITEMS};
constexpr DialogTemplate HUGE{HUGE_ID, HUGE_ITEMS};

struct PlacementCase {
  USHORT templateId;
  LONG width, height;  // pixels
  LONG x, y;           // where the dialog lands on the 1024 by 768 screen
};

// y counts upwards from the bottom of the screen. Plain centring would put the huge dialog at x
// -88 and y -16, its top at 784 and so above the screen; y = 768 - 800 = -32 brings the top to 768
// and lets the bottom run off instead.
TEST(WindowPlacement, CentresOnTheScreenAndKeepsAnOversizedTitleBarOnIt) {
  const PlacementCase cases[] = {
      {WIZARD_DIALOG_ID, 448, 312, (1024 - 448) / 2, (768 - 312) / 2},
      // Wider than the screen: left edge at the screen's left, centred upright.
      {WIDE_ID, 1200, 200, 0, (768 - 200) / 2},
      // Taller too: the top edge (the title bar) at the screen's top.
      {HUGE_ID, 1200, 800, 0, 768 - 800},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("template " + std::to_string(c.templateId));
    HeadlessSession session(script_of({"press 2"}));
    register_dialog_template(WIDE);
    register_dialog_template(HUGE);
    RigRecord record;
    run_rig(session.anchor(), c.templateId, record);
    EXPECT_EQ(record.placement.cx, c.width);
    EXPECT_EQ(record.placement.cy, c.height);
    EXPECT_EQ(record.placement.x, c.x);
    EXPECT_EQ(record.placement.y, c.y);
  }
}

TEST(SystemMenu, KeepsOnlyRestoreMoveCloseAndTheWindowList) {
  HeadlessSession session(script_of({"press 2"}));
  RigRecord record;
  run_rig(session.anchor(), WIZARD_DIALOG_ID, record);
  // More than four entries beforehand means that the trim had something to remove. ElementsAre
  // then checks the order of the remaining entries too.
  EXPECT_GT(record.menuBefore.size(), 4u);
  EXPECT_THAT(record.menuAfter, ElementsAre(SC_RESTORE, SC_MOVE, SC_CLOSE, SC_TASKMANAGER));
}

}  // namespace
}  // namespace korvi::test
