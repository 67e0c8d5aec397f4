// The one boundary between the program's texts (8-bit code page 850) and the
// host's: file and folder names, the store's texts and logs are UTF-8; the
// arguments and the lines a person reads are in the locale's encoding. Every
// byte of the code page is one Unicode character, so the way out is lossless;
// the way in refuses what the code page lacks.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvi::platform {

// Each byte as the character it stands for, in UTF-8; the bytes below 0x80
// (control bytes included) stay as they are.
std::string host_text(std::string_view systemText);

// A UTF-8 text in code page 850: none when it is no UTF-8 or holds a
// character that the code page lacks.
std::optional<std::string> system_text(std::string_view hostText);

// Every character of a UTF-8 text that has no code page 850 byte, where it
// stands (its byte offset) and what it is: "U+20AC '€'", or "the byte \xFF"
// for a byte that is no UTF-8; `text` holds the rest, converted.
struct Unconvertible {
  std::size_t offset = 0;
  std::string what;
};
struct SystemTextReport {
  std::string text;
  std::vector<Unconvertible> faults;
};
SystemTextReport system_text_report(std::string_view hostText);

// Whether a text is valid UTF-8 (no overlong forms, no surrogates).
bool is_utf8(std::string_view text);

// A text in the locale's encoding (an argument, a variable) in code page 850,
// or the one-line reason it cannot be: "the character U+20AC '€' ...". In
// the C locale, whose ASCII can say nothing more, the text is read as UTF-8,
// the encoding of the host's names.
struct SystemText {
  std::optional<std::string> text;
  std::string refusal;  // when no text
};
SystemText system_text_from_locale(std::string_view localeText);

// How a text for a person is shown: its control bytes (below 0x20, and 0x7F)
// as \xNN so that none reaches a terminal raw, except that a plain text
// keeps its line ends (LF, and the CR of a CR LF, also at the text's end,
// before the line feed that its printer adds); a quoted field escapes those too, and
// '"' and '\' C-style, so that it ends on its line where its quote does.
enum class Quoting { Plain, Field };

// A line of the program (code page 850) for standard output or error:
// escaped, then in the locale's encoding, with an ASCII stand-in for a
// character the encoding lacks (as the terminal screen shows it).
std::string screen_text(std::string_view systemText, Quoting quoting = Quoting::Plain);

// A host text (UTF-8: a host path, a name read from a folder) for standard
// output or error, the same way; a byte that is no UTF-8 as \xNN.
std::string screen_host_text(std::string_view hostText, Quoting quoting = Quoting::Plain);

// A line of the program for a UTF-8 log: escaped as above, in UTF-8.
std::string log_text(std::string_view systemText);

// The locale's encoding (LC_ALL, LC_CTYPE, LANG), e.g. "UTF-8" or
// "ANSI_X3.4-1968"; read without changing the process's locale.
std::string locale_codeset();

}  // namespace korvi::platform
