// korvpack's lines for a person cross the installer's boundary: the control
// bytes of a title or a name escaped as list shows them, then the locale's
// encoding (ASCII stand-ins in C), in extract, remove and init alike.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/layout.h"
#include "korvpack/records.h"
#include "korvpack_fixture.h"
#include "support/installer_session.h"
#include "support/scoped_env.h"
#include "support/temp_root.h"

namespace korvpack_test {
namespace {

namespace layout = korvi::layout;

// Looks only for ESC and BEL, the two control bytes these tests plant, so the line ends of
// ordinary output do not count.
bool holds_raw_control(const std::string& text) {
  return text.find('\x1B') != std::string::npos || text.find('\x07') != std::string::npos;
}

TEST(ShownLines, RemoveShowsTitlesEscapedInTheLocalesEncoding) {
  korvi_test::TempRoot root;
  korvpack::PackManifest product;
  // 0x82 is the title's own byte for é, so one title tests both rules: ESC and BEL must come out
  // as \x1B and \x07, and 0x82 as é in UTF-8 or e in C.
  product.title = "Caf\x82\x1B]0;owned\x07";
  product.intro = "Intro\r\n";
  product.licence = "Licence\r\n";
  product.defaultDir = "\\APPS\\CAF\x90";
  product.files.push_back(korvpack::file_from_contents("TOOL.EXE", 'P', "Tool\x1B[2J", "t", 1000));
  struct Case {
    const char* locale;
    std::string folder;
    std::string object;
  };
  const Case cases[] = {
      {"C.UTF-8", "\"Café\\x1B]0;owned\\x07\"", "removed C:\\APPS\\CAFÉ\\TOOL.EXE"},
      {"C", "\"Cafe\\x1B]0;owned\\x07\"", "removed C:\\APPS\\CAFE\\TOOL.EXE"},
  };
  // Both locales use this one installer file. The remove at the end of each pass clears the way
  // for the next pass to install afresh.
  const fs::path installer = korvi_test::pack_installer(root, product);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    // The install runs before LC_ALL is changed, so only the remove below is under the case's
    // locale.
    const korvi_test::InstallerRun run = korvi_test::run_installer_file(
        root, installer,
        {"press Next>>\npress Next>>\npress Next>>\npress Yes\npress Next>>\npress END\n", ""});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const korvi_test::ScopedEnv locale("LC_ALL", c.locale);
    const ProgramRun removed =
        run_korvpack({"remove", installer.string(), "--root", root.path().string()});
    EXPECT_EQ(removed.exitCode, 0) << removed.output;
    EXPECT_NE(removed.output.find(c.folder), std::string::npos) << removed.output;
    EXPECT_NE(removed.output.find("\"Tool\\x1B[2J\""), std::string::npos) << removed.output;
    EXPECT_NE(removed.output.find(c.object), std::string::npos) << removed.output;
    EXPECT_FALSE(holds_raw_control(removed.output)) << removed.output;
  }
  // --target is typed in the locale's encoding, as the installer's.
  const korvi_test::ScopedEnv locale("LC_ALL", "C.UTF-8");
  // The last pass of the loop has already removed the product, hence exit code 1. The folder must
  // still be echoed with É, although it is stored as the byte 0x90.
  const ProgramRun named =
      run_korvpack({"remove", installer.string(), "--root", root.path().string(), "--target",
                    "C:\\APPS\\CAFÉ", "--dry-run"});
  // Taken as CAF\x90 and shown as typed: nothing is installed there any more.
  EXPECT_EQ(named.exitCode, 1) << named.output;
  EXPECT_NE(named.output.find("installed at C:\\APPS\\CAFÉ (given)"), std::string::npos)
      << named.output;
  // The euro sign cannot be turned into a byte of a target path, so the argument itself is refused
  // with 2, not 1, and the message names the character by code point and by sight.
  const ProgramRun euro = run_korvpack(
      {"remove", installer.string(), "--root", root.path().string(), "--target", "C:\\5€"});
  EXPECT_EQ(euro.exitCode, 2) << euro.output;
  EXPECT_NE(euro.output.find("U+20AC '€'"), std::string::npos) << euro.output;
}

// GoogleTest does not let TEST and TEST_F share a suite name, so the tests that need the fixture's
// dir and write() get a suite of their own.
class ShownLinesOfFiles : public KorvpackTest {};

TEST_F(ShownLinesOfFiles, ExtractShowsAHostileNameEscaped) {
  Bytes file = {'s', 't', 'u', 'b'};
  korvpack::append(file, korvpack::payload_head());
  // No data record follows this name, so the test looks only at the lines shown and leaves the
  // exit code alone.
  korvpack::append(file, korvpack::make_file_name_record(5, "\x1B[2J\x82.TXT", 'T', "A"));
  korvpack::append_trailer(file);
  const fs::path installer = write("odd.exe", as_text(file));
  const korvi_test::ScopedEnv locale("LC_ALL", "C.UTF-8");
  const ProgramRun extracted =
      run_korvpack({"extract", installer.string(), (dir / "out").string()});
  EXPECT_NE(extracted.output.find("\\x1B[2Jé.TXT"), std::string::npos) << extracted.output;
  EXPECT_FALSE(holds_raw_control(extracted.output)) << extracted.output;
}

TEST_F(ShownLinesOfFiles, ExtractNamesItsFilesInUtf8) {
  Bytes file = {'s', 't', 'u', 'b'};
  korvpack::append(file, korvpack::payload_head());
  korvpack::append(file, korvpack::make_file_name_record(0x40000000, "R\x90SUM\x90.TXT", 'T', "A"));
  // The length is passed because the contents end in a zero byte; built from the bare literal, the
  // string would stop after 0x03.
  korvpack::append(file, korvpack::make_record(layout::TAG_FILE_DATA, std::string("\x03\x00", 2)));
  korvpack::append_trailer(file);
  const fs::path installer = write("accented.exe", as_text(file));
  const ProgramRun extracted =
      run_korvpack({"extract", installer.string(), (dir / "out").string()});
  EXPECT_EQ(extracted.exitCode, 0) << extracted.output;
  // The name's byte 0x90 becomes the two bytes C3 89 on the host. This test does not set LC_ALL,
  // so the result may not depend on the locale it happens to run in.
  EXPECT_TRUE(fs::is_regular_file(dir / "out" / "R\xC3\x89SUM\xC3\x89.TXT")) << extracted.output;
}

TEST_F(ShownLinesOfFiles, InitShowsAHostNameEscaped) {
  const fs::path folder = dir / "Caf\xC3\xA9";
  fs::create_directories(folder);
  write("Caf\xC3\xA9/\x1B]0;x\x07", "x");
  // 0xE9 followed by t is not valid UTF-8, so these bytes have no character to show and must
  // appear as \xE9, unlike the well-formed é of the folder's name.
  write("Caf\xC3\xA9/\xE9t\xE9", "x");
  for (const char* locale : {"C.UTF-8", "C"}) {
    SCOPED_TRACE(locale);
    const korvi_test::ScopedEnv setting("LC_ALL", locale);
    // The manifest is written beside the folder, not in it, so it never becomes one of the files
    // listed. The second pass meets the first one's manifest, hence --force.
    const ProgramRun init =
        run_korvpack({"init", folder.string(), "-o", (dir / "m.manifest").string(), "--force"});
    // One side is made a std::string so that the text is compared; two plain char pointers would
    // compare addresses.
    const std::string cafe = locale == std::string("C") ? "Cafe" : "Café";
    EXPECT_NE(init.output.find(cafe + "/\\x1B]0;x\\x07\""), std::string::npos) << init.output;
    EXPECT_NE(init.output.find(cafe + "/\\xE9t\\xE9\""), std::string::npos) << init.output;
    EXPECT_FALSE(holds_raw_control(init.output)) << init.output;
  }
}

}  // namespace
}  // namespace korvpack_test
