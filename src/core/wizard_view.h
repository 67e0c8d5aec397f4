// What the subsystems below the wizard write into its dialog: the message
// list (list box 101, the installer's log), the introduction and prompt
// lines, the target field and the yes/no question. src/ui implements it with
// the same window calls the wizard makes itself, so that the payload reader,
// the path step, the extraction and the desktop objects need nothing above
// src/core.
#pragma once

#include "platform/api/os2def.h"

namespace korvi {

// Message lines are only added at the end; each addition scrolls the newest
// line into view (LM_INSERTITEM at LIT_END, LM_QUERYITEMCOUNT, LM_SETTOPINDEX).

// Adds the text as one line, every line feed taken out; at most 255
// characters (a longer line is cut there).
void add_message_line(const char* text);

// Adds the text line by line: each line feed ends a line and costs the
// character in front of it (the blank or CR that the texts put there).
void add_message_text(const char* text);

// Scrolls the message list of wizardDialog back to its first line.
void scroll_messages_to_top();

// Static 103 (the introduction) and 104 (the prompt) of the wizard.
void set_intro_line(HWND wizard, const char* text);
void set_prompt_line(HWND wizard, const char* text);

// Hides the target field 117 and the Browse button 118.
void hide_target_entry(HWND wizard);

// Reads the target field 117 into `text`, at most size - 1 characters.
void query_target_field(HWND wizard, LONG size, char* text);

inline constexpr ULONG ANSWER_YES = 1;
inline constexpr ULONG ANSWER_NO = 0;

// Runs the yes/no box modally, owned by `owner`; answers 1 for Yes, 0 for No
// or Esc, or the platform's error result when the box ended without an
// answer (it could not run, or the input ran out while it waited). The
// caller keeps `question`.
ULONG ask_confirmation(HWND owner, const char* question);

// Only Yes is consent: a box that ended without an answer is neither Yes nor
// No, and its caller ends the run instead of acting on it.
constexpr bool was_answered(ULONG answer) { return answer == ANSWER_YES || answer == ANSWER_NO; }

}  // namespace korvi
