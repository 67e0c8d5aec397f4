// The message list: list box 101 of the wizard dialog, the installer's log.
// Lines are only added at the end; each addition scrolls the newest line into
// view (LM_INSERTITEM at LIT_END, LM_QUERYITEMCOUNT, LM_SETTOPINDEX).
#pragma once

namespace korvi {

// Adds the text as one line, every line feed taken out; at most 255
// characters (a longer line is cut there).
void add_message_line(const char* text);

// Adds the text line by line: each line feed ends a line and costs the
// character in front of it (the blank or CR that the texts put there).
void add_message_text(const char* text);

}  // namespace korvi
