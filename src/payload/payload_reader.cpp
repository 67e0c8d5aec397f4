#include "payload/payload_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "core/layout.h"
#include "core/process_records.h"
#include "core/shared_state.h"
#include "core/wizard_view.h"
#include "payload/file_entries.h"
#include "payload/payload_walk.h"
#include "platform/api/crt.h"

namespace korvi {
namespace {

constexpr const char* LICENCE_PROMPT = "Read the license above and press next to accept";
constexpr LONG PROGRESS_AFTER_INTRO = 10;
constexpr char END_OF_FILE_MARK = 0x1A;

using payload::Record;
using payload::RecordCheck;

// The installer file through the platform's C library calls.
class InstallerBytes final : public payload::ByteSource {
 public:
  explicit InstallerBytes(std::FILE* file) : file_(file) {}

  bool read_at(std::uint32_t position, void* buffer, std::size_t size) override {
    if (crt::fseek(file_, static_cast<long>(position), SEEK_SET) != 0) return false;
    return crt::fread(buffer, 1, size, file_) == size;
  }

  // The file's length; nothing when it cannot be found.
  std::optional<std::uint64_t> length() {
    if (crt::fseek(file_, 0, SEEK_END) != 0) return std::nullopt;
    const long end = crt::ftell(file_);
    if (end < 0) return std::nullopt;
    return static_cast<std::uint64_t>(end);
  }

 private:
  std::FILE* file_;
};

// The first `most` bytes of the body (all of a shorter one) with one zero
// byte behind them, so that every text in them ends inside what is held,
// whatever the body holds.
std::unique_ptr<char[]> read_body(payload::ByteSource& source, const Record& record,
                                  std::uint32_t most) {
  const std::uint32_t size = std::min(record.body_size(), most);
  std::unique_ptr<char[]> body(new (std::nothrow) char[std::size_t{size} + 1]);
  if (!body) return nullptr;
  if (size > 0 && !source.read_at(record.body_position(), body.get(), size)) return nullptr;
  body[size] = '\0';
  return body;
}

std::unique_ptr<char[]> copy_text(std::string_view text) {
  std::unique_ptr<char[]> copy(new (std::nothrow) char[text.size() + 1]);
  if (!copy) return nullptr;
  std::memcpy(copy.get(), text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

// Introduction and licence: the body's last byte is never part of the text,
// and the text ends at the first end-of-file mark. Of a longer body the text
// is its first MAX_DISPLAY_TEXT characters, all that the message list shows.
std::unique_ptr<char[]> read_display_text(payload::ByteSource& source, const Record& record) {
  const std::uint32_t held = std::min(record.body_size(), layout::MAX_DISPLAY_TEXT + 1);
  std::unique_ptr<char[]> text = read_body(source, record, held);
  if (!text) return nullptr;
  if (held > 0) text[held - 1] = '\0';
  if (char* mark = std::strchr(text.get(), END_OF_FILE_MARK)) *mark = '\0';
  return text;
}

// What the directory reader makes of each record the walk finds.
class DirectoryReader {
 public:
  DirectoryReader(InstallManifest& manifest, payload::ByteSource& source)
      : manifest_(manifest), source_(source) {}

  RecordCheck take(const Record& record) {
    switch (record.tag) {
      case layout::TAG_TITLE: return read_title(record);
      case layout::TAG_INTRO: return read_intro(record);
      case layout::TAG_LICENCE: return read_licence(record);
      case layout::TAG_DEFAULT_DIR:
        manifest_.defaultDirPos = record.body_position();
        manifest_.defaultDirSize = record.body_size();
        return RecordCheck::Fine;
      case layout::TAG_FILE_DATA: return read_file_data(record);
      default: return read_file_name(record);
    }
  }

 private:
  RecordCheck read_title(const Record& record) {
    std::unique_ptr<char[]> text = read_body(source_, record, layout::MAX_SHORT_TEXT);
    if (!text) return RecordCheck::Damaged;
    manifest_.titlePos = record.body_position();
    manifest_.titleSize = record.body_size();
    manifest_.titleText = std::move(text);
    return RecordCheck::Fine;
  }

  RecordCheck read_intro(const Record& record) {
    const std::unique_ptr<char[]> text = read_display_text(source_, record);
    if (!text) return RecordCheck::Damaged;
    set_intro_line(wizardDialog, text.get());
    set_prompt_line(wizardDialog, LICENCE_PROMPT);
    manifest_.introPos = record.body_position();
    manifest_.introSize = record.body_size();
    sharedState->progress = PROGRESS_AFTER_INTRO;
    return RecordCheck::Fine;
  }

  RecordCheck read_licence(const Record& record) {
    const std::unique_ptr<char[]> text = read_display_text(source_, record);
    if (!text) return RecordCheck::Damaged;
    add_message_text(text.get());
    scroll_messages_to_top();
    manifest_.licencePos = record.body_position();
    manifest_.licenceSize = record.body_size();
    return RecordCheck::Fine;
  }

  RecordCheck read_file_data(const Record& record) {
    const payload::EntrySlot slot = pairing_.data_record();
    if (slot.kind != payload::EntrySlot::Kind::Entry) {
      ++manifest_.filesLeftOut;
      if (slot.kind == payload::EntrySlot::Kind::BecameFull) add_message_line(TOO_MANY_FILES_TEXT);
      return RecordCheck::Fine;
    }
    manifest_.lastEntry = static_cast<std::int32_t>(slot.index);
    ManifestEntry& entry = manifest_.entries[slot.index];
    entry.dataPos = record.body_position();
    entry.dataSize = record.body_size();
    return RecordCheck::Fine;
  }

  RecordCheck read_file_name(const Record& record) {
    // Left out records are not read, whatever they hold.
    const payload::EntrySlot slot = pairing_.name_record();
    if (slot.kind != payload::EntrySlot::Kind::Entry) return RecordCheck::Fine;
    if (!payload::holds_time_stamp(record)) return RecordCheck::Damaged;
    const std::unique_ptr<char[]> body =
        read_body(source_, record, layout::FILE_TIME_STAMP_SIZE + layout::MAX_SHORT_TEXT);
    if (!body) return RecordCheck::Damaged;
    manifest_.lastEntry = static_cast<std::int32_t>(slot.index);
    ManifestEntry& entry = manifest_.entries[slot.index];
    const payload::FileName parsed = payload::parse_file_name(body.get());
    entry.timeStamp = parsed.timeStamp;
    entry.typeLetter = parsed.typeLetter;
    entry.title = parsed.typeLetter != 0 ? copy_text(parsed.title) : nullptr;
    entry.name = copy_text(parsed.name);
    return entry.name ? RecordCheck::Fine : RecordCheck::Damaged;
  }

  InstallManifest& manifest_;
  payload::ByteSource& source_;
  payload::EntryPairing pairing_;
};

}  // namespace

int read_payload_directory(InstallManifest& manifest, std::FILE* installerFile) {
  InstallerBytes source(installerFile);
  const std::optional<std::uint64_t> length = source.length();
  DirectoryReader reader(manifest, source);
  const bool damaged =
      !length || payload::is_damage(payload::walk_payload(
                     source, *length, [&](const Record& record) { return reader.take(record); }));
  if (damaged) {
    manifest.payloadDamaged = true;
    add_message_line(PAYLOAD_DAMAGED_TEXT);
  }
  return 0;
}

}  // namespace korvi
