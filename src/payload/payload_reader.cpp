#include "payload/payload_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "core/layout.h"
#include "core/shared_state.h"
#include "core/wizard_handles.h"
#include "core/wizard_view.h"
#include "platform/api/crt.h"

namespace korvi {
namespace {

constexpr const char* LICENCE_PROMPT = "Read the license above and press next to accept";
constexpr LONG PROGRESS_AFTER_INTRO = 10;
constexpr char END_OF_FILE_MARK = 0x1A;

enum class Step {
  Continue,  // go on with the record in front
  Stop,      // an unknown tag: the walk ends without a word
  Damaged,   // something cannot be read: the walk ends with a line
};

// One record as the walk found it.
struct Record {
  std::uint32_t tag;
  std::uint32_t start;     // S: position of the tag
  std::uint32_t bodyPos;   // B = S + 4
  std::uint32_t bodySize;  // Z = L - 8
};

bool read_at(std::FILE* file, std::uint32_t pos, void* buffer, std::size_t size) {
  if (crt::fseek(file, static_cast<long>(pos), SEEK_SET) != 0) return false;
  return crt::fread(buffer, 1, size, file) == size;
}

bool read_u32_at(std::FILE* file, std::uint32_t pos, std::uint32_t& value) {
  unsigned char bytes[4];
  if (!read_at(file, pos, bytes, sizeof bytes)) return false;
  value = layout::read_u32(bytes);
  return true;
}

// The body with one zero byte behind it, so that every text in it ends
// inside what is held, whatever the body holds.
std::unique_ptr<char[]> read_body(std::FILE* file, const Record& record) {
  std::unique_ptr<char[]> body(new (std::nothrow) char[std::size_t{record.bodySize} + 1]);
  if (!body) return nullptr;
  if (record.bodySize > 0 && !read_at(file, record.bodyPos, body.get(), record.bodySize)) {
    return nullptr;
  }
  body[record.bodySize] = '\0';
  return body;
}

std::unique_ptr<char[]> copy_text(const char* text, std::size_t length) {
  std::unique_ptr<char[]> copy(new (std::nothrow) char[length + 1]);
  if (!copy) return nullptr;
  std::memcpy(copy.get(), text, length);
  copy[length] = '\0';
  return copy;
}

// Introduction and licence: the body's last byte is never part of the text,
// and the text ends at the first end-of-file mark.
std::unique_ptr<char[]> read_display_text(std::FILE* file, const Record& record) {
  std::unique_ptr<char[]> text = read_body(file, record);
  if (!text) return nullptr;
  if (record.bodySize > 0) text[record.bodySize - 1] = '\0';
  if (char* mark = std::strchr(text.get(), END_OF_FILE_MARK)) *mark = '\0';
  return text;
}

class Walk {
 public:
  Walk(InstallManifest& manifest, std::FILE* file) : manifest_(manifest), file_(file) {}

  void run() {
    if (crt::fseek(file_, 0, SEEK_END) != 0) return report_damage();
    const long length = crt::ftell(file_);
    if (length < static_cast<long>(layout::LAST_LENGTH_FROM_END) ||
        static_cast<std::uint64_t>(length) >= layout::MAX_INSTALLER_SIZE) {
      return report_damage();
    }
    std::uint32_t lengthPos = static_cast<std::uint32_t>(length) - layout::LAST_LENGTH_FROM_END;
    for (;;) {
      std::uint32_t value = 0;
      if (!read_u32_at(file_, lengthPos, value)) return report_damage();
      if (value == layout::PAYLOAD_MAGIC) return;
      // The record must hold its tag and length, and leave room in front of
      // it for the length field or the head that the walk reads next.
      const std::uint32_t end = lengthPos + layout::RECORD_LENGTH_SIZE;
      if (value < layout::RECORD_OVERHEAD || value > end - layout::MAGIC_SIZE) {
        return report_damage();
      }
      Record record{0, end - value, end - value + layout::RECORD_TAG_SIZE,
                    value - layout::RECORD_OVERHEAD};
      if (!read_u32_at(file_, record.start, record.tag)) return report_damage();
      const Step step = handle(record);
      if (step == Step::Stop) return;
      if (step == Step::Damaged) return report_damage();
      lengthPos = record.start - layout::MAGIC_SIZE;  // strictly in front: L is at least 8
    }
  }

 private:
  Step handle(const Record& record) {
    switch (record.tag) {
      case layout::TAG_TITLE: return read_title(record);
      case layout::TAG_INTRO: return read_intro(record);
      case layout::TAG_LICENCE: return read_licence(record);
      case layout::TAG_DEFAULT_DIR:
        manifest_.defaultDirPos = record.bodyPos;
        manifest_.defaultDirSize = record.bodySize;
        return Step::Continue;
      case layout::TAG_FILE_DATA: return read_file_data(record);
      case layout::TAG_FILE_NAME: return read_file_name(record);
      default: return Step::Stop;
    }
  }

  Step read_title(const Record& record) {
    std::unique_ptr<char[]> text = read_body(file_, record);
    if (!text) return Step::Damaged;
    manifest_.titlePos = record.bodyPos;
    manifest_.titleSize = record.bodySize;
    manifest_.titleText = std::move(text);
    return Step::Continue;
  }

  Step read_intro(const Record& record) {
    const std::unique_ptr<char[]> text = read_display_text(file_, record);
    if (!text) return Step::Damaged;
    set_intro_line(wizardDialog, text.get());
    set_prompt_line(wizardDialog, LICENCE_PROMPT);
    manifest_.introPos = record.bodyPos;
    manifest_.introSize = record.bodySize;
    sharedState->progress = PROGRESS_AFTER_INTRO;
    return Step::Continue;
  }

  Step read_licence(const Record& record) {
    const std::unique_ptr<char[]> text = read_display_text(file_, record);
    if (!text) return Step::Damaged;
    add_message_text(text.get());
    scroll_messages_to_top();
    manifest_.licencePos = record.bodyPos;
    manifest_.licenceSize = record.bodySize;
    return Step::Continue;
  }

  // Walking backwards a file's data record comes first and opens an entry;
  // its name record completes it.
  Step read_file_data(const Record& record) {
    if (full_) {
      ++manifest_.filesLeftOut;
      return Step::Continue;
    }
    std::int32_t& last = manifest_.lastEntry;
    if (last == InstallManifest::NO_ENTRY) {
      last = 0;
    } else if (manifest_.entries[last].name) {
      if (last + 1 == InstallManifest::ENTRY_COUNT) {
        full_ = true;
        ++manifest_.filesLeftOut;
        add_message_line(TOO_MANY_FILES_TEXT);
        return Step::Continue;
      }
      ++last;
    }
    manifest_.entries[last].dataPos = record.bodyPos;
    manifest_.entries[last].dataSize = record.bodySize;
    return Step::Continue;
  }

  Step read_file_name(const Record& record) {
    if (full_) return Step::Continue;
    if (record.bodySize < layout::FILE_TIME_STAMP_SIZE) return Step::Damaged;
    const std::unique_ptr<char[]> body = read_body(file_, record);
    if (!body) return Step::Damaged;
    if (manifest_.lastEntry == InstallManifest::NO_ENTRY) manifest_.lastEntry = 0;
    ManifestEntry& entry = manifest_.entries[manifest_.lastEntry];
    entry.timeStamp = layout::read_u32(reinterpret_cast<const unsigned char*>(body.get()));
    const char* text = body.get() + layout::FILE_TIME_STAMP_SIZE;
    const char* separator = std::strchr(text, layout::NAME_TYPE_SEPARATOR);
    if (separator == nullptr) {
      entry.typeLetter = 0;
      entry.title.reset();
      entry.name = copy_text(text, std::strlen(text));
    } else {
      // A '!' as the last character leaves no type letter, and then no title.
      entry.typeLetter = separator[1];
      entry.title = entry.typeLetter != 0 ? copy_text(separator + 2, std::strlen(separator + 2))
                                          : nullptr;
      entry.name = copy_text(text, static_cast<std::size_t>(separator - text));
    }
    return entry.name ? Step::Continue : Step::Damaged;
  }

  void report_damage() {
    manifest_.payloadDamaged = true;
    add_message_line(PAYLOAD_DAMAGED_TEXT);
  }

  InstallManifest& manifest_;
  std::FILE* file_;
  bool full_ = false;  // 40 files are held; further file records are skipped
};

}  // namespace

int read_payload_directory(InstallManifest& manifest, std::FILE* installerFile) {
  Walk(manifest, installerFile).run();
  return 0;
}

}  // namespace korvi
