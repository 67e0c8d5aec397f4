/*
 * Checks what a user sees while a package is built. The first test drives the progress line
 * directly, on a string stream and a clock it moves by hand, so each expected string is exact. The
 * second runs the whole program and compares its normal and quiet output.
 */
#include "korvpack/progress_line.h"

#include <sstream>

#include <gtest/gtest.h>

#include "korvpack_fixture.h"

namespace korvpack_test {
namespace {

using namespace std::chrono_literals;

// The line is rewritten at most every quarter of a second, a shorter line
// blanks out what a longer one left, and clearing leaves nothing behind.
TEST(ProgressLine, ThrottledRewrittenInPlaceAndCleared) {
  std::ostringstream out;
  auto now = std::chrono::steady_clock::time_point{};
  // The lambda reads now by reference, so adding to now moves the line's clock and no test time
  // passes.
  korvpack::ProgressLine line(out, 200'000'000, [&] { return now; });
  now += 100ms;
  line.update(1'000'000, "A.EXE");
  EXPECT_EQ(out.str(), "") << "too soon";
  now += 900ms;
  line.update(10'000'000, "LONGER-NAME.EXE");
  // 100 ms and 900 ms make one second since the start, so 10 MB give 10.0 MB/s.
  const std::string first = "\rpacking 10.0 MB of 200.0 MB, 10.0 MB/s, LONGER-NAME.EXE";
  EXPECT_EQ(out.str(), first);
  now += 1s;
  line.update(20'000'000, "B.EXE");
  const std::string second = "\rpacking 20.0 MB of 200.0 MB, 10.0 MB/s, B.EXE";
  // The two lines differ only in the name, 15 characters against 5, so 10 blanks are due.
  const std::size_t blanks = first.size() - second.size();
  EXPECT_EQ(out.str(), first + second + std::string(blanks, ' '));
  line.clear();
  // The leading carriage return takes no column, hence one blank fewer than the line's size.
  EXPECT_EQ(out.str(), first + second + std::string(blanks, ' ') + "\r" +
                           std::string(second.size() - 1, ' ') + "\r");
  EXPECT_EQ(korvpack::byte_size(999), "999 bytes");
  EXPECT_EQ(korvpack::byte_size(1500), "1.5 kB");
}

// Not on a terminal: the summary alone; --quiet: nothing at all.
TEST_F(KorvpackTest, BuildSummaryAndQuiet) {
  write("intro.txt", "Welcome.\r\n");
  write("a.dat", std::string(100000, 'a'));
  write("m.kvp",
        "title = App\nintro = intro.txt\ndirectory = \\A\n[file]\nsource = a.dat\nname = "
        "A.DAT\ntype = U\n");
  const ProgramRun normal =
      run_korvpack({"build", (dir / "m.kvp").string(), "-o", (dir / "a.exe").string()});
  EXPECT_EQ(normal.exitCode, 0) << normal.output;
  EXPECT_EQ(normal.output.find('\r'), std::string::npos) << "no progress line off a terminal";
  EXPECT_NE(normal.output.find(" bytes, 1 files; 100000 bytes read, packed to "), std::string::npos)
      << normal.output;
  const ProgramRun quiet =
      run_korvpack({"build", (dir / "m.kvp").string(), "-o", (dir / "b.exe").string(), "--quiet"});
  EXPECT_EQ(quiet.exitCode, 0) << quiet.output;
  EXPECT_EQ(quiet.output, "");
  EXPECT_TRUE(fs::exists(dir / "b.exe"));
}

}  // namespace
}  // namespace korvpack_test
