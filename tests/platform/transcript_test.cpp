/*
 * Checks the transcript from two sides: the escape and unescape pair as plain string functions,
 * and the writer through real files. The fixture gives each file test an empty directory; the test
 * points KORVI_TRANSCRIPT at a file there, calls transcript_line and reads the file back. The
 * variable and the open transcript belong to the whole process, so the tear-down closes and unsets
 * them before another test runs.
 */
#include "platform/transcript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/host_file.h"

namespace {

struct EscapeCase {
  std::string raw;
  std::string escaped;
};

TEST(TranscriptEscape, EscapesControlBytesAndKeepsHighBytes) {
  // The NUL case needs the explicit length 5, since a string built from the bare literal would end
  // at "nul".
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

TEST(TranscriptEscape, RefusesBrokenEscapes) {
  // In turn: nothing after the backslash, an unknown letter, one hex digit, a wrong hex digit, no
  // hex digit.
  for (const char* broken : {"end\\", "\\q", "\\x4", "\\xG0", "\\x"}) {
    SCOPED_TRACE(broken);
    EXPECT_FALSE(transcript_unescape(broken).has_value());
  }
}

class TranscriptFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("korvi-transcript-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run with the same seed and test name may have left.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    transcript_close();
    unsetenv("KORVI_TRANSCRIPT");
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(TranscriptFileTest, WritesEscapedFieldsOneLineEachAndFlushes) {
  const auto file = dir_ / "t.txt";
  setenv("KORVI_TRANSCRIPT", file.c_str(), 1);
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
  // This line is dropped, not kept for later: first.txt must hold "one" alone.
  transcript_line({"lost"});
  setenv("KORVI_TRANSCRIPT", first.c_str(), 1);
  transcript_line({"one"});
  setenv("KORVI_TRANSCRIPT", second.c_str(), 1);
  transcript_line({"two"});
  EXPECT_EQ(korvi_test::read_host_file(first), "one\n");
  EXPECT_EQ(korvi_test::read_host_file(second), "two\n");
}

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
  // the transcript opens the file.
  std::ofstream(file) << "old run\n";
  setenv("KORVI_TRANSCRIPT", file.c_str(), 1);
  transcript_line({"new"});
  EXPECT_EQ(korvi_test::read_host_file(file), "new\n");
}

}  // namespace
