// korvpack list: an installer file's records and its entries as the
// installer sees them.
#include <algorithm>
#include <cstdio>
#include <iomanip>

#include "core/layout.h"
#include "korvpack/command_line.h"
#include "korvpack/command_table.h"
#include "korvpack/entry_decoder.h"
#include "korvpack/installer_file.h"
#include "korvpack/json_documents.h"
#include "korvpack/text_encoding.h"
#include "korvpack/verdict_text.h"
#include "payload/file_entries.h"
#include "platform/host/host_text.h"
#include "platform/host/problem.h"

namespace korvpack {
namespace {

namespace layout = korvi::layout;
namespace payload = korvi::payload;
namespace deflate = korvi::deflate;

const char* kind_name(std::uint32_t tag) {
  switch (tag) {
    case layout::TAG_TITLE: return "title";
    case layout::TAG_INTRO: return "intro";
    case layout::TAG_LICENCE: return "licence";
    case layout::TAG_DEFAULT_DIR: return "directory";
    case layout::TAG_FILE_NAME: return "file-name";
    case layout::TAG_FILE_DATA: return "file-data";
    default: return "unknown";
  }
}

// A text of the installer file in a quoted field of the listing, shown the
// way the installer shows its lines; with `raw` (--raw) the code page 850
// bytes are left as they are stored, only the escapes applied.
std::string printable(const std::string& text, bool raw) {
  using korvi::platform::Quoting;
  if (!raw) return korvi::platform::screen_text(text, Quoting::Field);
  std::string shown;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      shown += c;
    } else {
      shown += korvi::platform::screen_text(std::string_view(&c, 1), Quoting::Field);
    }
  }
  return shown;
}

std::string record_detail(const ListedRecord& listed, bool raw) {
  const payload::Record& record = listed.record;
  switch (record.tag) {
    case layout::TAG_TITLE:
    case layout::TAG_DEFAULT_DIR: return korvi::in_quotes(printable(listed.body, raw));
    case layout::TAG_INTRO:
    case layout::TAG_LICENCE: return std::to_string(record.body_size()) + " text bytes";
    case layout::TAG_FILE_NAME: {
      if (!payload::holds_time_stamp(record)) return "body too short for a time stamp";
      const auto stamp =
          layout::read_u32(reinterpret_cast<const unsigned char*>(listed.body.data()));
      return korvi::in_quotes(printable(listed.body.substr(layout::FILE_TIME_STAMP_SIZE), raw))
          .append(" ")
          .append(format_time_stamp(stamp));
    }
    default: return std::to_string(record.body_size()) + " packed bytes";
  }
}

void write_record(const ListedRecord& listed, bool raw, std::ostream& out) {
  out << "  " << std::setw(8) << listed.record.start << "  " << std::setw(10)
      << listed.record.length << "  " << std::left << std::setw(9) << kind_name(listed.record.tag)
      << std::right << "  " << record_detail(listed, raw) << "\n";
}

// "SIZE bytes installed", its stream decoded to count them (the decoder's
// window alone is held), or how the stream fails.
std::string installed_size(EntryDecoder& decoder, const FileEntry& entry) {
  const deflate::DecodeResult result =
      decoder.decode(entry, [](const unsigned char*, std::size_t) { return true; });
  if (result == deflate::DecodeResult::Ok)
    return std::to_string(decoder.written()) + " bytes installed";
  return "decoding fails with result " + std::to_string(static_cast<std::int32_t>(result)) +
         " after " + std::to_string(decoder.written()) + " bytes";
}

void write_entries(InstallerFile& file, const PayloadContents& contents, bool raw,
                   std::ostream& out) {
  out << "entries, as the installer sees them (last file first): " << contents.entries.size()
      << "\n";
  EntryDecoder decoder(file.stream());
  for (std::size_t i = 0; i < contents.entries.size(); ++i) {
    const FileEntry& entry = contents.entries[i];
    const std::string type = entry.typeLetter != 0 ? std::string(1, entry.typeLetter) : "-";
    out << "  " << std::setw(2) << i << "  "
        << (entry.name ? printable(*entry.name, raw) : "(no name)") << "  " << type << "  \""
        << printable(entry.title.value_or(""), raw) << "\"  " << format_time_stamp(entry.timeStamp)
        << "  " << installed_size(decoder, entry) << ", " << entry.dataSize << " packed bytes at "
        << entry.dataPos << "\n";
  }
}

}  // namespace

ExitStatus run_list(const Arguments& arguments, std::ostream& out, std::ostream& err) {
  const std::string& path = arguments.operands[0];
  if (arguments.has("--raw") && arguments.has("--json"))
    return usage_error(err, "list takes [--raw | --json] and one INSTALLER");
  const bool raw = arguments.has("--raw");
  const bool asJson = arguments.has("--json");
  korvi::Result<InstallerFile> file = InstallerFile::open(path);
  if (!file) {
    err << "korvpack: " << file.problem().text() << "\n";
    return ExitStatus::Unusable;
  }
  const payload::TrailerReport check = check_trailer(*file);
  // Each record is printed as the walk meets it, so that memory stays flat
  // however many there are; the heading waits for the first one, since a
  // file that holds none is refused instead.
  bool headed = false;
  const auto heading = [&] {
    out << korvi::platform::screen_host_text(path) << ": " << file->length() << " bytes\n";
    out << "trailer        at " << check.coveredLength << ": " << trailer_reason(check) << "\n";
    out << "records, as the installer walks them (last first):\n";
    out << "  position      length  kind       content\n";
    headed = true;
  };
  std::vector<ListedRecord> walked;  // for --json, which writes one document at the end
  const PayloadContents contents = read_contents(*file, [&](const ListedRecord& listed) {
    if (asJson) {
      walked.push_back(listed);
      return;
    }
    if (!headed) heading();
    write_record(listed, raw, out);
  });
  // Neither a record nor the payload head: whatever the file is, it holds no payload.
  if (contents.recordCount == 0 && contents.end.stop != payload::WalkStop::Head) {
    err << "korvpack: "
        << korvi::Problem::at(path, "is not an installer file (" + walk_stop_reason(contents) +
                                        "; " + trailer_reason(check) + ")")
        << "\n";
    return ExitStatus::Unusable;
  }
  if (asJson) {
    std::reverse(walked.begin(), walked.end());
    out << listing_json(path, file->length(), contents, walked, check).dump(2) << "\n";
    return ExitStatus::Ok;
  }
  if (!headed) heading();
  if (contents.end.stop == payload::WalkStop::Head) {
    out << "payload head   at " << contents.end.position << "\n";
    out << "code image     at 0, " << contents.end.position << " bytes\n";
  } else {
    out << "walk stopped: " << walk_stop_reason(contents) << "\n";
  }
  write_entries(*file, contents, raw, out);
  return ExitStatus::Ok;
}

}  // namespace korvpack
