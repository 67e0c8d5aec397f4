// The one boundary between code page 850 and the host: names and stored
// texts as UTF-8 and back, arguments from the locale, and the lines a person
// reads escaped and in the locale's encoding (ASCII stand-ins in C).
#include "platform/host/host_text.h"

#include <gtest/gtest.h>

#include "support/scoped_env.h"

namespace korvi::platform {
namespace {

TEST(HostText, EveryByteGoesToUtf8AndComesBack) {
  for (int byte = 0; byte <= 0xFF; ++byte) {
    SCOPED_TRACE(byte);
    const std::string one(1, static_cast<char>(byte));
    const std::string host = host_text(one);
    EXPECT_EQ(system_text(host), one);
  }
  EXPECT_EQ(host_text("Caf\x82 \x9A"
                      "ber"),
            "Café Über");
  EXPECT_EQ(system_text("Café Über"),
            "Caf\x82 \x9A"
            "ber");
}

TEST(HostText, AHostTextTheCodePageCannotHoldHasNoSystemText) {
  for (const char* host : {"\xC3", "caf\xE9", "\xC0\xAF", "\xED\xA0\x80", "5 \xE2\x82\xAC"}) {
    SCOPED_TRACE(host);
    EXPECT_FALSE(system_text(host).has_value());
  }
}

TEST(HostText, ArgumentsFromTheLocaleNameWhatTheyRefuse) {
  struct Case {
    const char* locale;
    std::string given;
    std::optional<std::string> taken;
    std::string refusal;
  };
  const Case cases[] = {
      {"C.UTF-8", "C:\\Z\xC3\x9CRICH", "C:\\Z\x9ARICH", ""},
      // C says nothing beyond ASCII: the host's UTF-8 is taken.
      {"C", "C:\\Z\xC3\x9CRICH", "C:\\Z\x9ARICH", ""},
      {"C.UTF-8", "C:\\5\xE2\x82\xAC", std::nullopt, "the character U+20AC '\xE2\x82\xAC'"},
      {"C.UTF-8", "C:\\Z\xDCRICH", std::nullopt, "the byte \\xDC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.given);
    const korvi_test::ScopedEnv locale("LC_ALL", c.locale);
    const SystemText text = system_text_from_locale(c.given);
    EXPECT_EQ(text.text, c.taken);
    EXPECT_NE(text.refusal.find(c.refusal), std::string::npos) << text.refusal;
    EXPECT_EQ(text.refusal.find('\n'), std::string::npos);
  }
}

// A licence that clears the screen, rings, backs over or rewrites its line
// reaches no terminal raw; a text file's line ends stay.
TEST(HostText, ScreenLinesAreEscapedThenInTheLocalesEncoding) {
  struct Case {
    const char* locale;
    std::string text;
    Quoting quoting;
    std::string shown;
  };
  const Case cases[] = {
      {"C.UTF-8", "\x1B[2J\x07Z\x81rich\x08!", Quoting::Plain, "\\x1B[2J\\x07Zürich\\x08!"},
      {"C", "\x1B[2J\x07Z\x81rich\x08!", Quoting::Plain, "\\x1B[2J\\x07Zurich\\x08!"},
      {"C.UTF-8", "over\rwritten\x7F", Quoting::Plain, "over\\x0Dwritten\\x7F"},
      {"C.UTF-8", "one\r\ntwo\nthree\r", Quoting::Plain, "one\r\ntwo\nthree\r"},
      {"C.UTF-8", "one\r\n\"C:\\A\"", Quoting::Field, "one\\x0D\\x0A\\\"C:\\\\A\\\""},
      {"C", "\xC9\xCD\xBB \xDB \x9E\x9F", Quoting::Plain, "+-+ # x?"},
      {"C.UTF-8", "\xC9\xCD\xBB", Quoting::Plain, "╔═╗"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.shown);
    const korvi_test::ScopedEnv locale("LC_ALL", c.locale);
    EXPECT_EQ(screen_text(c.text, c.quoting), c.shown);
  }
}

TEST(HostText, HostTextsOnTheScreenShowWhatIsNoUtf8AsBytes) {
  const korvi_test::ScopedEnv utf8("LC_ALL", "C.UTF-8");
  EXPECT_EQ(screen_host_text("/tmp/Caf\xC3\xA9/\xE9\x1B\xC2\x9B"),
            "/tmp/Café/\\xE9\\x1B\\xC2\\x9B");
  const korvi_test::ScopedEnv ascii("LC_ALL", "C");
  EXPECT_EQ(screen_host_text("/tmp/Caf\xC3\xA9/\xE2\x82\xAC"), "/tmp/Cafe/?");
  // A log is UTF-8 whatever the locale.
  EXPECT_EQ(log_text("Z\x81rich\x1B"), "Zürich\\x1B");
}

}  // namespace
}  // namespace korvi::platform
