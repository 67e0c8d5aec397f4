// KORVI_SNAPSHOT on a whole scripted install of a real installer file: the
// pictures it leaves, and every box, line and border its transcript records
// found at those window pixels of the last picture of the wizard.
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/resources.h"
#include "support/png_file.h"
#include "support/installer_session.h"
#include "support/scoped_env.h"
#include "support/temp_root.h"
#include "support/tool_product.h"
#include "ui/res/resources.h"

namespace korvi_test {
namespace {

namespace fs = std::filesystem;
using korvi::platform::render::Framebuffer;
using korvi::platform::render::Rgb;

constexpr long WIDTH = 448, HEIGHT = 312;
constexpr long LEFT = (1024 - WIDTH) / 2, BOTTOM = (768 - HEIGHT) / 2;  // centred on 1024 by 768
constexpr long TITLE_BAR = 20;
constexpr long DIALOG_UNIT = 2;

const std::map<std::string, Rgb> COLOURS = {
    {"CLR_WHITE", 0xffffff},
    {"CLR_BLACK", 0x000000},
    {"CLR_GREEN", 0x00ff00},
    {"CLR_DARKGRAY", 0x808080},
    {"CLR_PALEGRAY", 0xcccccc},
    {"SYSCLR_DIALOGBACKGROUND", 0xcccccc},
    {"SYSCLR_ACTIVETITLETEXTBGND", 0x000080},
};

// What the drawing lines leave at each window pixel, with no renderer: boxes
// and lines cover both ends, a border its rectangle less the right column
// and the top row. Border corners, where two sides meet, are left unknown.
class Expected {
 public:
  Expected() { pixels_.fill(std::nullopt); }
  void apply(const TranscriptFields& f) {
    auto n = [&](std::size_t i) { return std::stol(f.at(i)); };
    if (f[0] == "box" || f[0] == "line") {
      const bool outline = f[0] == "box" && f.at(6) == "outline";
      const long x1 = std::min(n(1), n(3)), x2 = std::max(n(1), n(3));
      const long y1 = std::min(n(2), n(4)), y2 = std::max(n(2), n(4));
      ASSERT_TRUE(f[0] == "box" || x1 == x2 || y1 == y2) << "only straight lines here";
      for (long y = y1; y <= y2; ++y)
        for (long x = x1; x <= x2; ++x)
          if (!outline || x == x1 || x == x2 || y == y1 || y == y2) set(x, y, COLOURS.at(f[5]));
      return;
    }
    // border X1 Y1 X2 Y2 CX CY FG BG FLAGS
    const long x1 = n(1), y1 = n(2), x2 = n(3), y2 = n(4), cx = n(5), cy = n(6);
    const Rgb fg = COLOURS.at(f[7]), bg = COLOURS.at(f[8]);
    const bool sunken = f[9].find("DB_DEPRESSED") != std::string::npos;
    for (long y = y1; y < y2; ++y)
      for (long x = x1; x < x2; ++x) {
        const bool top = y >= y2 - cy, bottom = y < y1 + cy, left = x < x1 + cx,
                   right = x >= x2 - cx;
        const bool upper = top || left, lower = bottom || right;
        if (upper && lower)
          unknown(x, y);
        else if (upper)
          set(x, y, fg);
        else if (lower)
          set(x, y, sunken ? bg : fg);
      }
  }
  const std::optional<Rgb>& at(long x, long y) const { return pixels_[index(x, y)]; }

 private:
  static std::size_t index(long x, long y) { return static_cast<std::size_t>(y * WIDTH + x); }
  void set(long x, long y, Rgb colour) {
    if (x >= 0 && y >= 0 && x < WIDTH && y < HEIGHT) pixels_[index(x, y)] = colour;
  }
  void unknown(long x, long y) {
    if (x >= 0 && y >= 0 && x < WIDTH && y < HEIGHT) pixels_[index(x, y)] = std::nullopt;
  }
  std::array<std::optional<Rgb>, WIDTH * HEIGHT> pixels_;
};

bool under_a_control(long x, long y) {
  if (y >= HEIGHT - TITLE_BAR) return true;
  for (const auto& item : korvi::wizard_template().items) {
    if (item.controlClass == ControlClass::Frame) continue;
    const long left = item.x * DIALOG_UNIT, bottom = item.y * DIALOG_UNIT;
    if (x >= left && x < left + item.cx * DIALOG_UNIT && y >= bottom &&
        y < bottom + item.cy * DIALOG_UNIT)
      return true;
  }
  return false;
}

class SnapshotInstall : public ::testing::Test {
 protected:
  InstallerRun run(const std::string& script) {
    ScopedEnv snapshots("KORVI_SNAPSHOT", folder_.string());
    return run_installer_file(root_, pack_installer(root_, one_file_tool()), {script, ""});
  }

  TempRoot root_;
  fs::path folder_ = root_.path() / "pictures";
};

TEST_F(SnapshotInstall, NamesAPictureForEachWaitAndOneAtTheEnd) {
  const InstallerRun result =
      run("press Next>>\npress Next>>\npress Next>>\npress Yes\npress Next>>\npress END\n");
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  const auto files = snapshot_files(folder_);
  ASSERT_GE(files.size(), 4u);
  const std::regex name("([0-9]{4})-(dialog-[0-9]+|msgbox|filedlg-[0-9]+|desktop|exit)\\.png");
  bool sawQuestion = false;
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::smatch match;
    const std::string file = files[i].filename().string();
    ASSERT_TRUE(std::regex_match(file, match, name)) << file;
    EXPECT_EQ(std::stoul(match[1]), i + 1) << file;
    sawQuestion = sawQuestion || match[2] == "dialog-5003";
    const auto picture = read_png(files[i]);
    ASSERT_TRUE(picture) << file;
    EXPECT_EQ(picture->width(), 1024);
    EXPECT_EQ(picture->height(), 768);
    // Only a changed screen is pictured again.
    if (i > 0 && i + 1 < files.size()) {
      EXPECT_NE(*picture, *read_png(files[i - 1])) << file;
    }
  }
  EXPECT_EQ(files.front().filename(), "0001-dialog-100.png");
  EXPECT_TRUE(sawQuestion);
  EXPECT_EQ(files.back().filename().string().substr(4), "-exit.png");
}

TEST_F(SnapshotInstall, TheTranscriptsDrawingLandsOnThePicturesPixels) {
  const InstallerRun result = run(
      "press Next>>\npress Next>>\npress Next>>\npress Yes\npress Next>>\nwait\nwait\npress END\n");
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  std::optional<fs::path> last;
  for (const auto& file : snapshot_files(folder_)) {
    if (file.filename().string().find("-dialog-100.png") != std::string::npos) last = file;
  }
  ASSERT_TRUE(last);
  const auto picture = read_png(*last);
  ASSERT_TRUE(picture);

  // The drawing since the last repaint of the frame, in order.
  std::size_t from = 0;
  for (std::size_t i = 0; i < result.transcript.size(); ++i) {
    const auto& f = result.transcript[i];
    if (f.size() > 4 && f[0] == "border" && f[1] == "0" && f[2] == "0" && f[3] == "448") from = i;
  }
  Expected expected;
  int drawn = 0;
  for (std::size_t i = from; i < result.transcript.size(); ++i) {
    const auto& f = result.transcript[i];
    if (f[0] != "box" && f[0] != "line" && f[0] != "border") continue;
    expected.apply(f);
    ++drawn;
  }
  ASSERT_GE(drawn, 8);  // the frame and at least one bar
  long compared = 0;
  for (long y = 0; y < HEIGHT; ++y)
    for (long x = 0; x < WIDTH; ++x) {
      const auto& want = expected.at(x, y);
      if (!want || under_a_control(x, y)) continue;
      const Rgb got = picture->at(static_cast<int>(LEFT + x), static_cast<int>(767 - (BOTTOM + y)));
      ASSERT_EQ(got, *want) << "window pixel " << x << "," << y;
      ++compared;
    }
  EXPECT_GT(compared, 20000);
  // The bar at 100 percent ends at x 439.
  const auto at = [&](long x, long y) {
    return picture->at(static_cast<int>(LEFT + x), static_cast<int>(767 - (BOTTOM + y)));
  };
  EXPECT_EQ(at(439, 50), 0x00ff00u);
  EXPECT_NE(at(440, 50), 0x00ff00u);
}

// Whether `icon` stands at (left, top) of `picture`, in either row order:
// every opaque pixel of one colour index shows one colour, and different
// indexes show different colours.
bool shows_icon(const Framebuffer& picture, const IconResource& icon, int left, int top,
                bool topDown) {
  std::map<int, Rgb> colourOf;
  std::map<Rgb, int> indexOf;
  for (int y = 0; y < ICON_SIZE; ++y)
    for (int x = 0; x < ICON_SIZE; ++x) {
      const int pixel = y * ICON_SIZE + x;
      if ((icon.mask[pixel / 8] & (0x80 >> (pixel % 8))) != 0) continue;  // transparent
      const BYTE pair = icon.colour[pixel / 2];
      const int index = pixel % 2 == 0 ? pair >> 4 : pair & 0x0F;
      const Rgb shown = picture.at(left + x, top + (topDown ? y : ICON_SIZE - 1 - y));
      const auto [colour, newIndex] = colourOf.emplace(index, shown);
      const auto [known, newColour] = indexOf.emplace(shown, index);
      if (colour->second != shown || known->second != index) return false;
    }
  return colourOf.size() > 2;
}

bool shows_icon_in(const Framebuffer& picture, const IconResource& icon, int fromY) {
  for (int top = fromY; top + ICON_SIZE <= picture.height(); ++top)
    for (int left = 0; left + ICON_SIZE <= picture.width(); ++left)
      for (const bool topDown : {true, false})
        if (shows_icon(picture, icon, left, top, topDown)) return true;
  return false;
}

// Minimized, the wizard stands at the bottom of the screen as the program
// icon (its WM_SETICON) over its caption.
TEST_F(SnapshotInstall, TheMinimizedWizardShowsTheProgramIcon) {
  const InstallerRun result = run("minimize\nwait\nrestore\npress Cancel\npress Yes\n");
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  // Below the centred wizard only the minimized wizard draws.
  const int belowTheWizard = static_cast<int>(768 - BOTTOM);
  std::vector<bool> shown;
  for (const auto& file : snapshot_files(folder_)) {
    const auto picture = read_png(file);
    ASSERT_TRUE(picture) << file;
    shown.push_back(shows_icon_in(*picture, korvi::app_icon(), belowTheWizard));
  }
  ASSERT_GE(shown.size(), 3u);
  EXPECT_FALSE(shown.front());  // opened
  EXPECT_NE(std::find(shown.begin(), shown.end(), true), shown.end());
}

}  // namespace
}  // namespace korvi_test
