#include <cstddef>
#include <memory>
#include <new>

#include "core/limits.h"
#include "core/process_records.h"
#include "core/wizard_view.h"
#include "platform/api/pmwin.h"
#include "ui/res/control_ids.h"

namespace korvi {
namespace {

// add_message_line builds its line in this many bytes: the longest line and the zero.
constexpr std::size_t LINE_BUFFER_SIZE = MAX_MESSAGE_LINE_LENGTH + 1;
// add_message_text builds each line in this many bytes, allocated per call.
constexpr std::size_t TEXT_LINE_BUFFER_SIZE = 32765;
// add_message_text walks the text with 16-bit positions: longer texts are cut here.
constexpr std::size_t TEXT_MAX_LENGTH = 65535;

constexpr char LINE_FEED = '\n';

// Inserts one line at the end of the list and scrolls it into view.
void insert_line(const char* line) {
  WinSendDlgItemMsg(wizardDialog, MESSAGE_LIST_ID, LM_INSERTITEM,
                    MPFROMSHORT(static_cast<USHORT>(LIT_END)), MPFROMP(line));
  const USHORT count = SHORT1FROMMR(
      WinSendDlgItemMsg(wizardDialog, MESSAGE_LIST_ID, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
  WinSendDlgItemMsg(wizardDialog, MESSAGE_LIST_ID, LM_SETTOPINDEX, MPFROMSHORT(count), MPVOID);
}

// One line being built: `length` counts every character the line would hold,
// `buffer` keeps those that fit, so that cutting a long line never moves the
// character that a line feed removes.
class LineBuilder {
 public:
  LineBuilder(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {}

  void append(char c) {
    if (length_ < capacity_) buffer_[length_] = c;
    ++length_;
  }
  void drop_last() {
    if (length_ > 0) --length_;
  }
  // Terminates the kept characters, inserts them and starts an empty line.
  void insert_and_restart() {
    buffer_[length_ < capacity_ ? length_ : capacity_] = '\0';
    insert_line(buffer_);
    length_ = 0;
  }

 private:
  char* buffer_;
  std::size_t capacity_;  // characters that fit, the terminator not counted
  std::size_t length_ = 0;
};

}  // namespace

void add_message_line(const char* text) {
  char line[LINE_BUFFER_SIZE];
  LineBuilder builder(line, LINE_BUFFER_SIZE - 1);
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != LINE_FEED) builder.append(*p);
  }
  builder.insert_and_restart();
}

void add_message_text(const char* text) {
  const std::unique_ptr<char[]> line(new (std::nothrow) char[TEXT_LINE_BUFFER_SIZE]);
  if (!line) return;  // nothing can be shown without the line buffer
  LineBuilder builder(line.get(), TEXT_LINE_BUFFER_SIZE - 1);
  std::size_t length = 0;
  while (length < TEXT_MAX_LENGTH && text[length] != '\0') ++length;
  for (std::size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == LINE_FEED) {
      // The character in front of each line feed is the blank or CR that the
      // texts put there; it is dropped whatever it is.
      builder.drop_last();
      builder.insert_and_restart();
    } else {
      builder.append(c);
      if (i + 1 == length) builder.insert_and_restart();
    }
  }
}

}  // namespace korvi
