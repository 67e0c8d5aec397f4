/*
 * Turns transcript text into lines of unescaped fields and filters them for the suites.
 * parse_transcript cuts at newlines and split_transcript_line cuts at tabs; field 0 is the line's
 * kind, which lines_of selects on. item_texts narrows that to one control of one dialog, and the
 * joined forms make lines easy to compare as plain strings.
 */
#include "support/transcript_reader.h"

#include <algorithm>

#include "platform/harness/transcript.h"
#include "support/host_file.h"

namespace korvi_test {

// "list", "100", "101" and "Hi" separated by tabs give four fields. An empty line gives one empty
// field, and a single field that cannot be unescaped rejects the whole line.
std::optional<TranscriptFields> split_transcript_line(std::string_view line) {
  TranscriptFields fields;
  std::size_t start = 0;
  while (true) {
    std::size_t tab = line.find('\t', start);
    std::string_view field =
        line.substr(start, tab == std::string_view::npos ? line.npos : tab - start);
    // Unescaping follows the split, so a tab that an escape stands for cannot divide a field.
    auto text = transcript_unescape(field);
    if (!text) return std::nullopt;
    fields.push_back(*text);
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

std::vector<TranscriptFields> parse_transcript(std::string_view text) {
  std::vector<TranscriptFields> lines;
  std::size_t start = 0;
  // A newline at the very end adds no extra line, but an empty line in the middle is kept.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    auto fields = split_transcript_line(line);
    // A bad line stays in its place as one marked field, so it shows up in a failed comparison
    // instead of vanishing.
    lines.push_back(fields ? *fields : TranscriptFields{"<bad line: " + std::string(line) + ">"});
    start = end + 1;
  }
  return lines;
}

std::vector<TranscriptFields> parse_transcript_file(const std::filesystem::path& file) {
  return parse_transcript(read_host_file(file));
}

std::vector<TranscriptFields> lines_of(const std::vector<TranscriptFields>& lines,
                                       std::string_view kind) {
  std::vector<TranscriptFields> found;
  for (const TranscriptFields& line : lines) {
    if (!line.empty() && line[0] == kind) found.push_back(line);
  }
  return found;
}

std::vector<std::string> item_texts(const std::vector<TranscriptFields>& lines,
                                    std::string_view kind, long dialog, long item) {
  // Fields 1 and 2 hold the dialog and item numbers, compared as decimal text; lines too short to
  // have a text are skipped.
  constexpr std::size_t TEXT_FIELD = 3;
  std::vector<std::string> texts;
  for (const TranscriptFields& line : lines_of(lines, kind)) {
    if (line.size() > TEXT_FIELD && line[1] == std::to_string(dialog) &&
        line[2] == std::to_string(item)) {
      texts.push_back(line[TEXT_FIELD]);
    }
  }
  return texts;
}

std::string joined(const TranscriptFields& fields) {
  std::string line;
  for (const std::string& field : fields) {
    // Comparing addresses finds the first field even when it is empty: "" and "a" join to " a",
    // keeping the separator.
    if (!line.empty() || &field != &fields.front()) line += ' ';
    line += field;
  }
  return line;
}

std::vector<std::string> joined_lines(const std::vector<TranscriptFields>& lines,
                                      std::initializer_list<std::string_view> kinds) {
  std::vector<std::string> result;
  for (const TranscriptFields& line : lines) {
    // An empty list of kinds selects every line.
    bool wanted = kinds.size() == 0 || (!line.empty() && std::find(kinds.begin(), kinds.end(),
                                                                   line.front()) != kinds.end());
    if (wanted) result.push_back(joined(line));
  }
  return result;
}

}  // namespace korvi_test
