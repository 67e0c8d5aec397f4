/*
 * Turns the results of korvpack's commands into json values; nothing is printed here, and
 * run_list, for one, calls dump() on the value it gets back. listing_json is the composite one,
 * building its parts with record_json and trailer_json, while the signature, verification and
 * removal documents stand alone. Enum values become fixed words through the small name functions,
 * and code page 850 text goes through utf8_of. No state is kept between calls, so the functions
 * can be called in any order.
 */
#include "korvpack/json_documents.h"

#include "core/layout.h"
#include "korvpack/verdict_text.h"
#include "payload/file_entries.h"
#include "platform/host/host_text.h"

namespace korvpack {

namespace layout = korvi::layout;
namespace payload = korvi::payload;
using nlohmann::json;

namespace {

// The switch has no default, so a compiler can warn when a new enumerator lacks a word; the return
// after it serves values outside the enum.
const char* verdict_name(payload::TrailerVerdict verdict) {
  switch (verdict) {
    case payload::TrailerVerdict::Match: return "match";
    case payload::TrailerVerdict::TooShort: return "too-short";
    case payload::TrailerVerdict::NoMarker: return "no-marker";
    case payload::TrailerVerdict::NothingCovered: return "nothing-covered";
    case payload::TrailerVerdict::CrcDiffers: return "crc-differs";
    case payload::TrailerVerdict::LengthDiffers: return "length-differs";
    case payload::TrailerVerdict::Unreadable: return "unreadable";
  }
  return "unreadable";
}

json record_json(const ListedRecord& listed) {
  const payload::Record& record = listed.record;
  json item = {
      {"position", record.start}, {"length", record.length}, {"kind", kind_name(record.tag)}};
  switch (record.tag) {
    case layout::TAG_TITLE:
    // Passing c_str() ends the text at its first NUL: a body of "AB\0CD" gives "AB".
    case layout::TAG_DEFAULT_DIR: item["text"] = utf8_of(listed.body.c_str()); break;
    case layout::TAG_FILE_NAME:
      // This test must come before the read and the substr below, which need the stamp's bytes to
      // be there. A record without them gets neither "text" nor "time".
      if (payload::holds_time_stamp(record)) {
        const auto stamp =
            layout::read_u32(reinterpret_cast<const unsigned char*>(listed.body.data()));
        item["text"] = utf8_of(listed.body.substr(layout::FILE_TIME_STAMP_SIZE).c_str());
        item["time"] = format_time_stamp(stamp);
      }
      break;
    // The remaining kinds, the intro and licence texts among them, are given by size alone.
    default: item["body_size"] = record.body_size(); break;
  }
  return item;
}

}  // namespace

// By default dump() throws on a string that is not valid UTF-8, so a lone code page 850 byte such
// as 0x81 has to be converted before it enters a document.
std::string utf8_of(std::string_view cp850) { return korvi::platform::host_text(cp850); }

json trailer_json(const payload::TrailerReport& report) {
  // A braced list becomes an object only while each element is a pair that starts with a string;
  // one element of another shape would make the whole an array.
  return {{"verdict", verdict_name(report.verdict)},
          {"stored_crc", report.storedCrc},
          {"computed_crc", report.computedCrc},
          {"stored_length", report.storedLength},
          {"covered_length", report.coveredLength}};
}

json signature_json(const SignatureSummary& summary) {
  using State = SignatureSummary::State;
  // Starts as null and becomes an object at the first item["state"].
  json item;
  switch (summary.state) {
    case State::NoArea: item["state"] = "no-area"; break;
    case State::Unsigned: item["state"] = "unsigned"; break;
    case State::Malformed: item["state"] = "malformed"; break;
    case State::Unreadable: item["state"] = "unreadable"; break;
    case State::Signed:
      item["state"] = "signed";
      item["key_id"] = summary.keyId;
      item["trusted_comment"] = summary.trustedComment;
      break;
  }
  // Three outcomes: true, false, or null when the summary holds no answer.
  item["holds"] = summary.holds ? json(*summary.holds) : json(nullptr);
  return item;
}

// Records and entries keep the order they arrive in. run_list collects records last first, so it
// reverses them before the call.
json listing_json(const std::string& path, std::uint64_t length, const PayloadContents& contents,
                  const std::vector<ListedRecord>& records, const payload::TrailerReport& check) {
  json document = {{"file", path}, {"size", length}};
  // Only a walk that reached the payload head knows where the code image ends: a head at 40960
  // gives a code_image_size of 40960, any other stop gives null.
  const bool whole = contents.end.stop == payload::WalkStop::Head;
  document["code_image_size"] = whole ? json(contents.end.position) : json(nullptr);
  document["walk_complete"] = whole;
  document["title"] = utf8_of(contents.title);
  document["directory"] = utf8_of(contents.defaultDir);
  json listed = json::array();
  for (const ListedRecord& record : records) listed.push_back(record_json(record));
  document["records"] = std::move(listed);
  document["trailer"] = trailer_json(check);
  json entries = json::array();
  for (const FileEntry& entry : contents.entries) {
    // A missing name becomes null, while a missing title becomes an empty string.
    entries.push_back({{"name", entry.name ? json(utf8_of(*entry.name)) : json(nullptr)},
                       {"type", entry.typeLetter != 0 ? std::string(1, entry.typeLetter) : ""},
                       {"title", utf8_of(entry.title.value_or(""))},
                       {"time", format_time_stamp(entry.timeStamp)},
                       {"packed_size", entry.dataSize},
                       {"data_position", entry.dataPos}});
  }
  document["entries"] = std::move(entries);
  return document;
}

namespace {

// `present` picks the word for Intact: files pass false and read "intact", objects and folders
// pass true and read "present".
const char* finding_name(Finding finding, bool present) {
  switch (finding) {
    case Finding::Intact: return present ? "present" : "intact";
    case Finding::Changed: return "changed";
    case Finding::Missing: return "missing";
  }
  return "missing";
}

const char* verdict_name(VerifyVerdict verdict) {
  switch (verdict) {
    case VerifyVerdict::Intact: return "intact";
    case VerifyVerdict::Damaged: return "damaged";
    case VerifyVerdict::NotInstalled: return "not-installed";
    case VerifyVerdict::Failed: break;
  }
  return "failed";
}

}  // namespace

json verification_json(const std::string& installer, const Verification& v) {
  json files = json::array();
  for (const VerifiedFile& file : v.files)
    files.push_back({{"path", utf8_of(file.path)}, {"state", finding_name(file.state, false)}});
  json objects = json::array();
  for (const VerifiedObject& object : v.objects) {
    // Handle 0 means no object, so both object_id and handle are then null, whatever objectId
    // holds.
    objects.push_back({{"file", utf8_of(object.file)},
                       {"title", utf8_of(object.title)},
                       {"object_id", object.handle != 0 ? json(object.objectId) : json(nullptr)},
                       {"handle", object.handle != 0 ? json(object.handle) : json(nullptr)},
                       {"state", finding_name(object.state, true)}});
  }
  return {{"installer", installer},
          {"title", utf8_of(v.title)},
          {"target", utf8_of(v.target)},
          {"state", verdict_name(v.verdict)},
          {"files", std::move(files)},
          {"objects", std::move(objects)},
          {"folder", finding_name(v.folder, true)},
          {"desktop_folder",
           {{"state", finding_name(v.desktopFolder, true)},
            {"handle", v.desktopFolderHandle != 0 ? json(v.desktopFolderHandle) : json(nullptr)}}}};
}

json removal_json(const std::string& installer, bool dryRun, const std::string& outcome,
                  const std::string& target, const std::vector<RemovedItem>& items) {
  json listed = json::array();
  for (const RemovedItem& item : items) {
    // Fields that don't apply are left out here, not set to null: an item with a path, handle 0
    // and no `why` has just action, kind and path.
    json entry = {{"action", item.action}, {"kind", item.kind}};
    if (!item.path.empty()) entry["path"] = utf8_of(item.path);
    if (item.handle != 0) {
      entry["title"] = utf8_of(item.title);
      entry["object_id"] = utf8_of(item.objectId);
      entry["handle"] = item.handle;
    }
    if (!item.why.empty()) entry["why"] = item.why;
    listed.push_back(std::move(entry));
  }
  return {{"installer", installer},
          {"dry_run", dryRun},
          {"outcome", outcome},
          {"target", target.empty() ? json(nullptr) : json(utf8_of(target))},
          {"items", std::move(listed)}};
}

}  // namespace korvpack
