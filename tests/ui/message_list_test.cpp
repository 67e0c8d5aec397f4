// The message list's two ways of adding text, seen through the transcript of
// a real list box.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/wizard_view.h"
#include "support/dialog_rig.h"

namespace korvi_test {
namespace {

using Lines = std::vector<std::string>;

// One input and the list lines expected from it; an empty `lines` means that nothing is added.
struct SplitCase {
  const char* what;
  std::string text;
  Lines lines;
};

// Each line feed ends a line and takes the character before it along, whatever it is: "one\ntwo"
// gives "on" and "two". A line feed with nothing before it in its line gives an empty line, and
// one at the very end adds no further line. In the last case the cut at 65535 falls within the
// 70000 letters, so the "b" after them never appears.
TEST(MessageList, TextIsSplitAtLineFeedsDroppingTheCharacterBefore) {
  const std::string longLine(40000, 'a');
  const SplitCase cases[] = {
      {"empty text", "", {}},
      {"one character", "x", {"x"}},
      {"leading line feed", "\nab", {"", "ab"}},
      {"two line feeds", "a \n\nb", {"a", "", "b"}},
      {"CR LF lines", "Line one\r\n\r\nLine three\r\nLast", {"Line one", "", "Line three", "Last"}},
      {"ending in a line feed", "ends \n", {"ends"}},
      {"a letter before the line feed is lost", "one\ntwo", {"on", "two"}},
      {"the program's own text",
       "Enter a path for the application files \nIf the path does'nt exist, it will be \ncreated "
       "for you.",
       {"Enter a path for the application files", "If the path does'nt exist, it will be",
        "created for you."}},
      {"a line longer than the buffer is cut", longLine + " \nb", {std::string(32764, 'a'), "b"}},
      {"a text longer than 65535 characters is cut",
       std::string(70000, 'a') + " \nb",
       {std::string(32764, 'a')}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new rig for each case, so that the transcript holds this case's lines alone.
    DialogRig rig;
    const auto transcript = rig.run([&] { korvi::add_message_text(c.text.c_str()); });
    EXPECT_EQ(rig_texts(transcript, "list", 101), c.lines);
  }
}

// One call makes exactly one line, so empty text adds an empty line where add_message_text adds
// none. The limit counts what is left after the line feeds are taken out: 200 p, a line feed and
// 100 q give 200 p and 55 q.
TEST(MessageList, LineTakesOutEveryLineFeedAndIsCutAt255) {
  const SplitCase cases[] = {
      {"empty text", "", {""}},
      {"one character", "x", {"x"}},
      {"line feed taken out", "a\nb", {"ab"}},
      {"blank before the line feed stays", "a \nb", {"a b"}},
      {"carriage return is a character", "\r\n", {"\r"}},
      {"cut at 255", std::string(300, 'p'), {std::string(255, 'p')}},
      {"line feeds do not count",
       std::string(200, 'p') + "\n" + std::string(100, 'q'),
       {std::string(200, 'p') + std::string(55, 'q')}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.what);
    DialogRig rig;
    const auto transcript = rig.run([&] { korvi::add_message_line(c.text.c_str()); });
    EXPECT_EQ(rig_texts(transcript, "list", 101), c.lines);
  }
}

// The text makes three lines and the single line a fourth. Four "top" entries show that the list
// scrolls after each line, not once per call, which would leave only two.
TEST(MessageList, EachLineScrollsTheListToItsEnd) {
  DialogRig rig;
  const auto transcript = rig.run([] {
    korvi::add_message_text("a \nb \nc");
    korvi::add_message_line("d");
  });
  EXPECT_EQ(rig_texts(transcript, "top", 101), (Lines{"1", "2", "3", "4"}));
}

}  // namespace
}  // namespace korvi_test
