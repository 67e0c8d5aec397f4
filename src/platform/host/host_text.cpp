#include "platform/host/host_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include "platform/host/code_page.h"

namespace korvi::platform {
namespace {

constexpr unsigned char FIRST_HIGH_BYTE = 0x80;
constexpr unsigned char FIRST_PRINTABLE = 0x20;
constexpr unsigned char DELETE_BYTE = 0x7F;
constexpr char32_t LAST_C1_CONTROL = 0x9F;
constexpr std::string_view UTF8 = "UTF-8";
constexpr const char* ASCII_CODESET = "ANSI_X3.4-1968";
const iconv_t NO_CONVERSION = reinterpret_cast<iconv_t>(-1);
constexpr std::size_t CONVERSION_FAILED = static_cast<std::size_t>(-1);
// The most bytes one character takes in any encoding iconv writes.
constexpr std::size_t MOST_CHARACTER_BYTES = 16;

// The character of a code page 850 byte, control bytes included.
char32_t character_of(unsigned char byte) {
  return byte < FIRST_HIGH_BYTE ? static_cast<char32_t>(byte) : cp850_to_unicode(byte);
}

// The code page 850 byte of a character, control characters included.
std::optional<char> byte_of(char32_t c) {
  if (c < FIRST_HIGH_BYTE) return static_cast<char>(c);
  return encode_cp850(c);
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string utf8_of(char32_t c) {
  std::string out;
  append_utf8(out, c);
  return out;
}

// The next character of a UTF-8 text at `at`, and how many bytes it takes;
// none when the bytes there are no UTF-8 (overlong forms and surrogates
// included).
struct Decoded {
  char32_t character = 0;
  std::size_t length = 0;
};
std::optional<Decoded> next_utf8(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return Decoded{lead, 1};
  std::size_t length = 0;
  char32_t c = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (at + length > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return Decoded{c, length};
}

std::string hex_escape(unsigned char byte) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\x%02X", byte);
  return hex;
}

std::string character_name(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  return std::string(code) + " '" + utf8_of(c) + "'";
}

bool is_ascii_codeset(std::string_view codeset) {
  return codeset == ASCII_CODESET || codeset == "ASCII" || codeset == "US-ASCII";
}

struct IconvCloser {
  void operator()(void* handle) const { ::iconv_close(static_cast<iconv_t>(handle)); }
};
using Iconv = std::unique_ptr<void, IconvCloser>;

Iconv open_conversion(const std::string& to, const std::string& from) {
  const iconv_t handle = ::iconv_open(to.c_str(), from.c_str());
  return Iconv(handle == NO_CONVERSION ? nullptr : handle);
}

// `bytes` through `conversion`; none when it stops.
std::optional<std::string> converted(const Iconv& conversion, std::string_view bytes) {
  if (!conversion) return std::nullopt;
  std::string in(bytes);
  std::string out(in.size() * MOST_CHARACTER_BYTES + MOST_CHARACTER_BYTES, '\0');
  char* from = in.data();
  std::size_t fromLeft = in.size();
  char* to = out.data();
  std::size_t toLeft = out.size();
  if (::iconv(static_cast<iconv_t>(conversion.get()), &from, &fromLeft, &to, &toLeft) ==
      CONVERSION_FAILED)
    return std::nullopt;
  out.resize(out.size() - toLeft);
  return out;
}

// Writes characters in the locale's encoding: UTF-8 as it is, ASCII by the
// stand-ins, anything else through iconv, a stand-in where it has no place.
class ScreenWriter {
 public:
  explicit ScreenWriter(std::string codeset) : codeset_(std::move(codeset)) {
    if (codeset_ != UTF8 && !is_ascii_codeset(codeset_))
      conversion_ = open_conversion(codeset_, std::string(UTF8));
  }

  void put(std::string& out, char32_t c) const {
    if (c < FIRST_HIGH_BYTE || codeset_ == UTF8) return append_utf8(out, c);
    if (std::optional<std::string> bytes = converted(conversion_, utf8_of(c))) {
      out += *bytes;
      return;
    }
    out += ascii_fallback(c);
  }

 private:
  std::string codeset_;
  Iconv conversion_;
};

// A line end that a plain text keeps: a line feed, and a carriage return
// right before one or at the text's end, where the line feed that ends
// the printed line follows (a text file's CR LF). A carriage return inside
// a line would write over it on a terminal.
bool is_kept_line_end(std::string_view text, std::size_t at, Quoting quoting) {
  if (quoting != Quoting::Plain) return false;
  return text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] == '\n'));
}

// Appends one character as a person is shown it: escaped when it is a
// control character (C1 controls by their UTF-8 bytes), else written.
void append_shown(std::string& out, char32_t c, Quoting quoting, const ScreenWriter& writer) {
  if (c < FIRST_PRINTABLE || c == DELETE_BYTE) {
    out += hex_escape(static_cast<unsigned char>(c));
  } else if (c >= FIRST_HIGH_BYTE && c <= LAST_C1_CONTROL) {
    for (char byte : utf8_of(c)) out += hex_escape(static_cast<unsigned char>(byte));
  } else if (quoting == Quoting::Field && (c == '"' || c == '\\')) {
    out += '\\';
    out += static_cast<char>(c);
  } else {
    writer.put(out, c);
  }
}

std::string shown_system_text(std::string_view systemText, Quoting quoting,
                              const std::string& codeset) {
  const ScreenWriter writer(codeset);
  std::string out;
  out.reserve(systemText.size());
  for (std::size_t at = 0; at < systemText.size(); ++at) {
    if (is_kept_line_end(systemText, at, quoting)) {
      out += systemText[at];
      continue;
    }
    append_shown(out, character_of(static_cast<unsigned char>(systemText[at])), quoting, writer);
  }
  return out;
}

std::string codeset_named_by_environment() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    const std::string text(value);
    // A UTF-8 locale that is not installed still says what its user reads.
    for (const char* spelling : {"UTF-8", "utf-8", "UTF8", "utf8"})
      if (text.find(spelling) != std::string::npos) return std::string(UTF8);
    return ASCII_CODESET;
  }
  return ASCII_CODESET;
}

SystemText refused(std::string reason) { return SystemText{std::nullopt, std::move(reason)}; }

// The conversion of a UTF-8 text; it stops at the first fault unless `all`.
SystemTextReport convert_utf8(std::string_view text, bool all) {
  SystemTextReport report;
  report.text.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::optional<Decoded> next = next_utf8(text, at);
    const std::optional<char> byte = next ? byte_of(next->character) : std::nullopt;
    if (byte) {
      report.text += *byte;
    } else {
      report.faults.push_back(
          {at, next ? character_name(next->character)
                    : "the byte " + hex_escape(static_cast<unsigned char>(text[at]))});
      if (!all) return report;
    }
    at += next ? next->length : 1;
  }
  return report;
}

SystemText system_text_from_utf8(std::string_view text) {
  SystemTextReport report = convert_utf8(text, false);
  if (report.faults.empty()) return SystemText{std::move(report.text), {}};
  const Unconvertible& fault = report.faults.front();
  if (fault.what.starts_with("U+"))
    return refused("the character " + fault.what + " is not in code page 850");
  return refused(fault.what + " is no character of the locale's encoding");
}

}  // namespace

std::string host_text(std::string_view systemText) {
  std::string out;
  out.reserve(systemText.size());
  for (char byte : systemText) append_utf8(out, character_of(static_cast<unsigned char>(byte)));
  return out;
}

std::optional<std::string> system_text(std::string_view hostText) {
  return system_text_from_utf8(hostText).text;
}

bool is_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::optional<Decoded> next = next_utf8(text, at);
    if (!next) return false;
    at += next->length;
  }
  return true;
}

SystemTextReport system_text_report(std::string_view hostText) {
  return convert_utf8(hostText, true);
}

SystemText system_text_from_locale(std::string_view localeText) {
  const std::string codeset = locale_codeset();
  if (codeset == UTF8 || is_ascii_codeset(codeset)) return system_text_from_utf8(localeText);
  const std::optional<std::string> utf8 =
      converted(open_conversion(std::string(UTF8), codeset), localeText);
  if (!utf8) return refused("the text is not in the locale's encoding (" + codeset + ")");
  return system_text_from_utf8(*utf8);
}

std::string screen_text(std::string_view systemText, Quoting quoting) {
  return shown_system_text(systemText, quoting, locale_codeset());
}

std::string screen_host_text(std::string_view hostText, Quoting quoting) {
  const ScreenWriter writer(locale_codeset());
  std::string out;
  out.reserve(hostText.size());
  for (std::size_t at = 0; at < hostText.size();) {
    if (is_kept_line_end(hostText, at, quoting)) {
      out += hostText[at++];
      continue;
    }
    const std::optional<Decoded> next = next_utf8(hostText, at);
    if (!next) {
      out += hex_escape(static_cast<unsigned char>(hostText[at++]));
      continue;
    }
    append_shown(out, next->character, quoting, writer);
    at += next->length;
  }
  return out;
}

std::string log_text(std::string_view systemText) {
  return shown_system_text(systemText, Quoting::Plain, std::string(UTF8));
}

namespace {

// The environment's locale settings as one text, unset told from empty.
std::string locale_settings() {
  std::string settings;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    settings += value == nullptr ? std::string("\x01") : std::string(value) + '\0';
  }
  return settings;
}

}  // namespace

// Looked up once for each setting of the environment: a look-up reads the
// locale's files (five system calls), and every line shown asks.
std::string locale_codeset() {
  static std::mutex lock;
  static std::string lastSettings;
  static std::string lastCodeset;
  const std::string settings = locale_settings();
  const std::lock_guard guard(lock);
  if (!lastCodeset.empty() && settings == lastSettings) return lastCodeset;
  const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  std::string codeset = codeset_named_by_environment();
  if (locale != static_cast<locale_t>(nullptr)) {
    codeset = ::nl_langinfo_l(CODESET, locale);
    ::freelocale(locale);
  }
  lastSettings = settings;
  lastCodeset = codeset;
  return codeset;
}

}  // namespace korvi::platform
