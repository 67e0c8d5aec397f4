// The transcript: one line per visible effect of the stand-in, written to the
// file named by KORVI_TRANSCRIPT (nothing is written when it is unset or
// empty). Fields are separated by one tab; every field is escaped C-style
// (`\\`, `\n`, `\r`, `\t`, `\xHH` for the other bytes below 0x20 and 0x7F;
// bytes 0x80..0xFF as they are), so a line never holds a raw tab or line end.
//
// The file is truncated when this process first writes to it and is flushed
// after every line, so a crash loses nothing written before it. When
// KORVI_TRANSCRIPT names another file than before, the next line goes to the
// new file (truncated in the same way); so does a line after the file was
// removed. Safe to call from several threads.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// Writes one line of raw (unescaped) fields, e.g.
//   transcript_line({"text", transcript_number(100), transcript_number(103), text});
void transcript_line(std::initializer_list<std::string_view> fields);

// Decimal text of a number, for a field.
std::string transcript_number(long long value);

// The escaped form of a text, as it stands in a transcript field.
std::string transcript_escape(std::string_view text);

// The control bytes of a text (below 0x20, and 0x7F) escaped as in
// transcript_escape, every other byte as it is, a backslash included: for a
// message that echoes input as typed, where a raw escape character or zero
// byte would act on the terminal or cut the line.
std::string escape_control_bytes(std::string_view text);

// The inverse of transcript_escape; nothing when `escaped` holds a backslash
// that does not start one of the escapes above.
std::optional<std::string> transcript_unescape(std::string_view escaped);

// Closes the transcript file; the next line opens it again (truncating it).
// For tests and the process's end.
void transcript_close();
