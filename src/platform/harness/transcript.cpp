/*
 * Writes escaped lines to the file KORVI_TRANSCRIPT names and converts text to and from the
 * escaped form. One static record holds the open stream and its name behind a mutex;
 * transcript_line takes the lock, lets current_stream choose or reopen the stream, then writes and
 * flushes the finished line before the lock goes. Both escape functions run on append_escaped and
 * differ in their treatment of the backslash.
 */
#include "platform/harness/transcript.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/host/file_closer.h"

namespace {

constexpr char kFieldSeparator = '\t';
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;
constexpr const char* kHexDigits = "0123456789ABCDEF";
constexpr unsigned kNibbleBits = 4;
constexpr unsigned kNibbleMask = 0xF;

// The process-wide transcript record: the open file and the name it was opened under.
struct TranscriptFile {
  std::mutex lock;
  std::string path;
  std::unique_ptr<std::FILE, korvi::platform::FileCloser> file;
};

// The record is built on first use, so a line written while other static objects are still being
// set up finds it ready.
TranscriptFile& transcript_file() {
  static TranscriptFile record;
  return record;
}

// False once the open file was removed (a test's folder cleared and made
// again): its lines would be lost, so the name is opened afresh.
bool still_linked(std::FILE* file) {
  // fstat looks at the open descriptor, not at the name: after the last name is removed the stream
  // still takes writes, but its link count is 0.
  struct stat status {};
  return ::fstat(::fileno(file), &status) == 0 && status.st_nlink > 0;
}

// The stream for the current KORVI_TRANSCRIPT, or null when none is wanted or
// it cannot be opened. The caller holds the lock.
std::FILE* current_stream(TranscriptFile& record) {
  const char* wanted = std::getenv("KORVI_TRANSCRIPT");
  if (wanted == nullptr || *wanted == '\0') {
    // Unsetting the variable closes the file, so naming the same file again later truncates it.
    record.file.reset();
    record.path.clear();
    return nullptr;
  }
  // The null test must come first, because still_linked needs an open stream.
  if (!record.file || record.path != wanted || !still_linked(record.file.get())) {
    record.file.reset(std::fopen(wanted, "wb"));
    // The name is kept even when fopen failed; the null stream alone makes the next line try
    // again.
    record.path = wanted;
  }
  return record.file.get();
}

enum class Backslash { Escaped, Kept };

// Text made with Kept cannot be turned back: a typed backslash followed by n and a real line feed
// both come out as \n.
void append_escaped(std::string& out, unsigned char byte, Backslash backslash) {
  switch (byte) {
    case '\\': out += backslash == Backslash::Escaped ? "\\\\" : "\\"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
  }
  // Byte 0x1B has the nibbles 1 and 0xB and becomes \x1B.
  if (byte < kFirstPrintable || byte == kDelete) {
    out += "\\x";
    out += kHexDigits[byte >> kNibbleBits];
    out += kHexDigits[byte & kNibbleMask];
    return;
  }
  out += static_cast<char>(byte);
}

std::optional<int> hex_value(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  return std::nullopt;
}

}  // namespace

std::string transcript_number(long long value) { return std::to_string(value); }

std::string transcript_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) append_escaped(out, static_cast<unsigned char>(c), Backslash::Escaped);
  return out;
}

std::string escape_control_bytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) append_escaped(out, static_cast<unsigned char>(c), Backslash::Kept);
  return out;
}

std::optional<std::string> transcript_unescape(std::string_view escaped) {
  std::string out;
  out.reserve(escaped.size());
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] != '\\') {
      out += escaped[i];
      continue;
    }
    // Steps onto the character behind the backslash; a backslash that ends the text has none and
    // is refused.
    if (++i == escaped.size()) return std::nullopt;
    switch (escaped[i]) {
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        // Both digits must be there: in the three characters \x4, i is 1 at the x, i + 2 reaches
        // the size 3, and the text is refused.
        if (i + 2 >= escaped.size()) return std::nullopt;
        auto high = hex_value(escaped[i + 1]);
        auto low = hex_value(escaped[i + 2]);
        if (!high || !low) return std::nullopt;
        out += static_cast<char>((*high << kNibbleBits) | *low);
        i += 2;
        break;
      }
      default: return std::nullopt;
    }
  }
  return out;
}

void transcript_line(std::initializer_list<std::string_view> fields) {
  TranscriptFile& record = transcript_file();
  std::lock_guard guard(record.lock);
  std::FILE* stream = current_stream(record);
  // A run without a transcript formats no line.
  if (stream == nullptr) return;
  std::string line;
  bool first = true;
  for (std::string_view field : fields) {
    if (!first) line += kFieldSeparator;
    first = false;
    line += transcript_escape(field);
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fflush(stream);
}

void transcript_close() {
  TranscriptFile& record = transcript_file();
  // The same lock as in transcript_line keeps the file from being closed in the middle of a line.
  std::lock_guard guard(record.lock);
  record.file.reset();
  record.path.clear();
}
