// Reading a transcript back: lines split at the tabs (empty fields kept,
// a trailing one included) and unescaped, and whole lines as one text for
// comparisons in tests.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvi_test {

using TranscriptFields = std::vector<std::string>;  // one line's fields, unescaped

// The fields of one line (without its line end); nothing when a field holds
// a malformed escape.
std::optional<TranscriptFields> split_transcript_line(std::string_view line);

// Every line of a transcript text; a malformed line becomes the one field
// "<bad line: ...>" so that a comparison shows it.
std::vector<TranscriptFields> parse_transcript(std::string_view text);

// parse_transcript of a file's contents; empty when the file does not exist.
std::vector<TranscriptFields> parse_transcript_file(const std::filesystem::path& file);

// The fields joined with one blank: "text 100 103 Hello world".
std::string joined(const TranscriptFields& fields);

// The lines whose first field is `kind`, in order.
std::vector<TranscriptFields> lines_of(const std::vector<TranscriptFields>& lines,
                                       std::string_view kind);

// The fourth field of the `kind` lines ("list", "text", ...) for control
// `item` of dialog `dialog`, in order.
std::vector<std::string> item_texts(const std::vector<TranscriptFields>& lines,
                                    std::string_view kind, long dialog, long item);

// joined() of the lines whose first field is one of `kinds` (all lines when
// `kinds` is empty), in order.
std::vector<std::string> joined_lines(const std::vector<TranscriptFields>& lines,
                                      std::initializer_list<std::string_view> kinds = {});

}  // namespace korvi_test
