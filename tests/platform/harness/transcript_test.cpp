/*
 * Checks the transcript from both ends: how control bytes are escaped and undone, and how lines of
 * tab-separated fields reach the file that KORVI_TRANSCRIPT names. The writer looks at the
 * variable as lines are written, so the tests switch files by setting it between calls. They read
 * the file while the writer still has it open, which works only because each line is flushed. The
 * last tests pass the output to the tests' own reader, which must agree with the writer on
 * separators and escapes.
 */
#include "platform/harness/transcript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/host_file.h"
#include "support/temp_root.h"
#include "support/transcript_reader.h"

namespace {

struct EscapeCase {
  std::string raw;
  std::string escaped;
};

// Each pair is checked in both directions. Bytes from 0x80 up pass unchanged, since they are text
// in the code page, while 0x7F is escaped like the controls below a blank.
TEST(TranscriptEscape, EscapesControlBytesAndKeepsHighBytes) {
  const EscapeCase cases[] = {
      {"plain text", "plain text"},
      {"a\\b", "a\\\\b"},
      {"line\r\nend", "line\\r\\nend"},
      {"tab\there", "tab\\there"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"\x01\x1F\x7F", "\\x01\\x1F\\x7F"},
      {"caf\xE9 \x80\xFF", "caf\xE9 \x80\xFF"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.escaped);
    EXPECT_EQ(transcript_escape(c.raw), c.escaped);
    EXPECT_EQ(transcript_unescape(c.escaped), c.raw);
  }
}

// A lone backslash at the end, an unknown letter, and a \x without two hexadecimal digits after it
// are refused as a whole; no partly undone text comes back.
TEST(TranscriptEscape, RefusesBrokenEscapes) {
  for (const char* broken : {"end\\", "\\q", "\\x4", "\\xG0", "\\x"}) {
    SCOPED_TRACE(broken);
    EXPECT_FALSE(transcript_unescape(broken).has_value());
  }
}

class TranscriptFileTest : public testing::Test {
 protected:
  // Runs before root_ is destroyed, so the writer lets go of its file before the folder goes, and
  // the next test starts with no transcript open.
  void TearDown() override { transcript_close(); }

  // A folder of the test's own; KORVI_TRANSCRIPT gets its previous value back at the end.
  korvi_test::TempRoot root_;
  // Initialised from root_, so it has to stay declared after it.
  const std::filesystem::path dir_ = root_.path();
};

TEST_F(TranscriptFileTest, WritesEscapedFieldsOneLineEachAndFlushes) {
  const auto file = dir_ / "t.txt";
  setenv("KORVI_TRANSCRIPT", file.c_str(), 1);
  // The tab and the line feed inside the last field are escaped, so a raw tab can only separate
  // fields and a raw line feed can only end the line.
  transcript_line({"text", transcript_number(100), transcript_number(103), "Two\tfields\nno"});
  // Flushed at once: readable before the writer closes.
  EXPECT_EQ(korvi_test::read_host_file(file), "text\t100\t103\tTwo\\tfields\\nno\n");
  transcript_line({"exit", transcript_number(-1)});
  EXPECT_EQ(korvi_test::read_host_file(file), "text\t100\t103\tTwo\\tfields\\nno\nexit\t-1\n");
}

TEST_F(TranscriptFileTest, FollowsTheVariableAndWritesNothingWithoutIt) {
  const auto first = dir_ / "first.txt";
  const auto second = dir_ / "second.txt";
  unsetenv("KORVI_TRANSCRIPT");
  // With the variable unset this line is dropped, not held back: it does not turn up in the first
  // file opened later.
  transcript_line({"lost"});
  setenv("KORVI_TRANSCRIPT", first.c_str(), 1);
  transcript_line({"one"});
  setenv("KORVI_TRANSCRIPT", second.c_str(), 1);
  transcript_line({"two"});
  EXPECT_EQ(korvi_test::read_host_file(first), "one\n");
  EXPECT_EQ(korvi_test::read_host_file(second), "two\n");
}

// A stream left open on a removed file would go on writing where no path leads, so the writer has
// to notice the removal. The new file holds only the line written after it.
TEST_F(TranscriptFileTest, ARemovedFileIsMadeAgain) {
  const auto file = dir_ / "t.txt";
  setenv("KORVI_TRANSCRIPT", file.c_str(), 1);
  transcript_line({"one"});
  std::filesystem::remove(file);
  transcript_line({"two"});
  EXPECT_EQ(korvi_test::read_host_file(file), "two\n");
}

TEST_F(TranscriptFileTest, StartsTheFileAfresh) {
  const auto file = dir_ / "t.txt";
  // The temporary stream closes at the end of this statement, so the old text is on disk before
  // the writer opens the file.
  std::ofstream(file) << "old run\n";
  setenv("KORVI_TRANSCRIPT", file.c_str(), 1);
  transcript_line({"new"});
  EXPECT_EQ(korvi_test::read_host_file(file), "new\n");
}

// What the writer puts down, the tests' reader gets back field for field:
// empty fields (a trailing one too) kept, escapes undone.
TEST_F(TranscriptFileTest, TheTestsReaderGetsBackWhatWasWritten) {
  const auto file = dir_ / "t.txt";
  setenv("KORVI_TRANSCRIPT", file.c_str(), 1);
  transcript_line({"text", "100", "104", ""});
  transcript_line({"list", "100", "101", "a\tb\r\n"});
  // Three empty fields are written as two tabs, and must come back as three fields, not as a blank
  // line to skip.
  transcript_line({"", "", ""});
  transcript_line({"exit", "0"});
  const std::vector<korvi_test::TranscriptFields> expected = {
      {"text", "100", "104", ""},
      {"list", "100", "101", "a\tb\r\n"},
      {"", "", ""},
      {"exit", "0"},
  };
  EXPECT_EQ(korvi_test::parse_transcript_file(file), expected);
}

// A line with a broken escape becomes a single field that shows the raw line, so a comparison
// fails with the damage in view and the lines before it are still read.
TEST(TranscriptReader, ShowsADamagedLineAndReadsAMissingFileAsEmpty) {
  EXPECT_EQ(korvi_test::parse_transcript("ok\tline\nbad\\q\n"),
            (std::vector<korvi_test::TranscriptFields>{{"ok", "line"}, {"<bad line: bad\\q>"}}));
  EXPECT_TRUE(korvi_test::parse_transcript_file("/nonexistent/korvi/transcript").empty());
}

}  // namespace
