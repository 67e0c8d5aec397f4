// The backward walk over real installer bytes: what lands in the manifest
// and what the walk shows on the dialog, for well-formed, unusual and
// damaged payloads.
#include "payload/payload_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/types.h>

#include "core/layout.h"
#include "support/dialog_rig.h"
#include "korvpack/records.h"
#include "payload/install_manifest.h"

namespace korvi_test {
namespace {

using korvpack::Bytes;
using Lines = std::vector<std::string>;
namespace layout = korvi::layout;

const std::string STUB = "MZ stub of the installer program";

// A record's length counts its tag and the length field, 8 bytes in all, besides the body. The
// body goes in as given, without a terminator, whereas title() and directory() build text records
// that end in one. That is why the directory \APPS\APP, 9 characters long, shows up as dir=10 in
// the summaries.
Bytes record(std::uint32_t tag, std::string_view body) { return korvpack::make_record(tag, body); }
Bytes title(std::string_view text) { return korvpack::make_text_record(layout::TAG_TITLE, text); }
Bytes intro(std::string_view body) { return record(layout::TAG_INTRO, body); }
Bytes licence(std::string_view body) { return record(layout::TAG_LICENCE, body); }
Bytes directory(std::string_view text) {
  return korvpack::make_text_record(layout::TAG_DEFAULT_DIR, text);
}

// A file-name record with the text as given (NAME!Xtitle or anything else)
// and its terminator, then the file-data record.
Bytes file(std::string_view nameText, std::uint32_t timeStamp = 0x40000000,
           std::string_view data = "DATA") {
  unsigned char stamp[4];
  // The time stamp stands in front of the name, low byte first: the default 0x40000000 is stored
  // as 00 00 00 40 and appears as 1073741824 in the summaries.
  layout::write_u32(stamp, timeStamp);
  std::string body(reinterpret_cast<const char*>(stamp), 4);
  body.append(nameText);
  // record() adds no terminator, so it has to be put here.
  body.push_back('\0');
  Bytes both = record(layout::TAG_FILE_NAME, body);
  // The name comes first in the file, so the backward walk meets the data record before the name
  // that belongs to it.
  korvpack::append(both, record(layout::TAG_FILE_DATA, data));
  return both;
}

// Each file's number is in its name, its title and its time stamp, so a summary shows which file
// landed in which entry and whether its parts belong together.
Bytes files(int count) {
  Bytes all;
  for (int i = 0; i < count; ++i) {
    char name[48];  // room for any two ints
    std::snprintf(name, sizeof name, "FILE%02d.DAT!PFile %d", i, i);
    korvpack::append(all, file(name, static_cast<std::uint32_t>(i)));
  }
  return all;
}

// The parts keep their order in the file, and the walk therefore reads the last one first.
Bytes join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) korvpack::append(all, part);
  return all;
}

// Stub, head, the records, a trailer that fits them.
Bytes installer(const Bytes& records) {
  Bytes bytes;
  korvpack::append(bytes, STUB);
  korvpack::append(bytes, korvpack::payload_head());
  korvpack::append(bytes, records);
  // The trailer has to come last: it is made to fit the bytes already there, and the walk starts
  // from it.
  korvpack::append_trailer(bytes);
  return bytes;
}

// The installer's tail with a u32 overwritten at `fromTrailer` bytes in front
// of the trailer (4: the last record's length).
Bytes patched(Bytes bytes, std::uint32_t fromTrailer, std::uint32_t value) {
  // The bytes are taken by value, so the caller's installer stays whole and can be patched again
  // for the next case. The trailer itself is not adjusted, which leaves exactly one wrong field.
  layout::write_u32(bytes.data() + bytes.size() - layout::TRAILER_SIZE - fromTrailer, value);
  return bytes;
}

// Writes the manifest as one line, so a case can state everything it expects in a single string. A
// null text prints as (none) and an empty one as nothing, which keeps "never read" apart from
// "read and empty". last=255 is what a manifest without files shows.
std::string summary(const korvi::InstallManifest& m) {
  std::ostringstream out;
  out << "title=" << (m.titleText ? m.titleText.get() : "(none)") << " dir=" << m.defaultDirSize
      << " last=" << m.lastEntry;
  for (std::int32_t i = 0; i < m.entry_count(); ++i) {
    const korvi::ManifestEntry& e = m.entries[i];
    out << " [" << (e.name ? e.name.get() : "(none)") << "|"
        << (e.typeLetter ? std::string(1, e.typeLetter) : "0") << "|"
        << (e.title ? e.title.get() : "(none)") << "|" << e.timeStamp << "|" << e.dataSize << "]";
  }
  // These two parts appear just when they are set, so a summary without them also states that no
  // file was left out and no damage was found.
  if (m.filesLeftOut) out << " leftOut=" << m.filesLeftOut;
  if (m.payloadDamaged) out << " damaged";
  return out.str();
}

// The installer's bytes as an unbuffered stream that notes every read
// reaching past the file's end, so that a test sees where the reader reads.
class RecordingFile {
 public:
  explicit RecordingFile(const Bytes& bytes) : bytes_(bytes) {
    // There is no write or close function: the stream is read-only, and the bytes belong to the
    // caller.
    const cookie_io_functions_t calls{read, nullptr, seek, nullptr};
    stream_ = fopencookie(this, "rb", calls);
    // With a buffer, the C library would ask for whole blocks and run past the end by itself, and
    // outside_ would then show its reads instead of the reader's.
    if (stream_ != nullptr) std::setvbuf(stream_, nullptr, _IONBF, 0);
  }
  ~RecordingFile() {
    if (stream_ != nullptr) std::fclose(stream_);
  }
  // The stream holds this object's address as its cookie, so a copy would share the stream and
  // close it twice.
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  std::FILE* stream() const { return stream_; }
  // Reads that asked for bytes past the end, as "position+size".
  const Lines& outside() const { return outside_; }
  std::size_t reads() const { return reads_; }

 private:
  static ssize_t read(void* cookie, char* buffer, std::size_t size) {
    auto& self = *static_cast<RecordingFile*>(cookie);
    ++self.reads_;
    // The request is what counts, not the bytes delivered: in a file of 100 bytes, a read of 8 at
    // position 96 is noted as "96+8" although it still returns 4.
    if (self.position_ + size > self.bytes_.size()) {
      self.outside_.push_back(std::to_string(self.position_) + "+" + std::to_string(size));
    }
    // A seek may have gone past the end, and the unsigned subtraction would then wrap round to a
    // huge count. Such a read returns 0, which the stream takes as the end of the file.
    const std::size_t count =
        self.position_ < self.bytes_.size()
            ? std::min(size, static_cast<std::size_t>(self.bytes_.size() - self.position_))
            : 0;
    std::memcpy(buffer, self.bytes_.data() + self.position_, count);
    self.position_ += count;
    return static_cast<ssize_t>(count);
  }
  // The C library expects the new position back through offset. For 100 bytes, SEEK_END with -4
  // gives 96. A target in front of the first byte fails and leaves the position as it was, while
  // one past the end is accepted and is noted once something is read there.
  static int seek(void* cookie, off64_t* offset, int whence) {
    auto& self = *static_cast<RecordingFile*>(cookie);
    const off64_t base = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? static_cast<off64_t>(self.position_)
                                              : static_cast<off64_t>(self.bytes_.size());
    if (base + *offset < 0) return -1;
    self.position_ = static_cast<std::size_t>(base + *offset);
    *offset = base + *offset;
    return 0;
  }

  // A reference, not a copy: the bytes must live as long as this object.
  const Bytes& bytes_;
  std::FILE* stream_ = nullptr;
  std::size_t position_ = 0;
  std::size_t reads_ = 0;
  Lines outside_;
};

struct WalkResult {
  std::string manifest;
  Lines introTexts;  // static 103
  Lines prompts;     // static 104
  Lines list;        // message list 101
  Lines tops;        // top indexes the message list was scrolled to
  int progress;
  Lines readsOutside;  // reads past the file's end
};

// Runs the reader inside a dialog rig and gathers what it left behind: the manifest, the texts
// sent to the dialog, the progress value and the reads past the end.
WalkResult walk(const Bytes& bytes) {
  DialogRig rig;
  RecordingFile file(bytes);
  EXPECT_NE(file.stream(), nullptr);
  korvi::InstallManifest manifest;
  const auto transcript = rig.run([&] { korvi::read_payload_directory(manifest, file.stream()); });
  // Without this check, an empty list of outside reads would also pass if nothing had been read
  // through the stream at all.
  EXPECT_GT(file.reads(), 0u);
  // The values fill WalkResult by position, so their order must follow its fields. Several
  // neighbours have the same type, and the compiler would not notice a swap.
  return {summary(manifest),
          rig_texts(transcript, "text", 103),
          rig_texts(transcript, "text", 104),
          rig_texts(transcript, "list", 101),
          rig_texts(transcript, "top", 101),
          rig.state().progress,
          file.outside()};
}

const std::string PROMPT = "Read the license above and press next to accept";

struct WalkCase {
  const char* what;
  Bytes bytes;
  std::string manifest;
  Lines introTexts;
  Lines list;
  bool licence = true;  // the payload has a licence record
};

TEST(PayloadWalk, WellFormedAndUnusualPayloads) {
  // The expected texts follow from these bytes: the closing LF of a text is not shown but the CR
  // in front of it is, so "Hello\r\n" gives "Hello\r". Inside the licence each CR LF parts two
  // lines, which gives "L1", an empty line and "L3\r".
  const Bytes texts = join(
      {title("App"), intro("Hello\r\n"), licence("L1\r\n\r\nL3\r\n"), directory("\\APPS\\APP")});
  std::string forty = "title=App dir=10 last=39";
  // Counts down because the walk comes from the end: FILE39 becomes entry 0 and FILE00 entry 39.
  // The closing 4 is the size of "DATA".
  for (int i = 39; i >= 0; --i) {
    forty += " [FILE" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".DAT|P|File " +
             std::to_string(i) + "|" + std::to_string(i) + "|4]";
  }
  const WalkCase cases[] = {
      {"one file",
       installer(join({texts, file("APP.EXE!PApplication")})),
       "title=App dir=10 last=0 [APP.EXE|P|Application|1073741824|4]",
       {"Hello\r"},
       {"L1", "", "L3\r"}},
      {"forty files, entry 0 the last",
       installer(join({texts, files(40)})),
       forty,
       {"Hello\r"},
       {"L1", "", "L3\r"}},
      {"names with and without '!', two '!', '!' last",
       installer(join({texts, file("README.TXT"), file("APP.EXE!PMy!Title"), file("BARE!")})),
       "title=App dir=10 last=2 [BARE|0|(none)|1073741824|4] [APP.EXE|P|My!Title|1073741824|4] "
       "[README.TXT|0|(none)|1073741824|4]",
       {"Hello\r"},
       {"L1", "", "L3\r"}},
      {"0x1A inside the introduction and the licence",
       installer(
           join({intro("Intro\x1A rest\r\n"), licence("Lic\r\n\x1Amore\r\n"), file("A.EXE!PA")})),
       "title=(none) dir=0 last=0 [A.EXE|P|A|1073741824|4]",
       {"Intro"},
       {"Lic"}},
      {"empty texts",
       installer(join({intro(""), licence(""), file("A.EXE!PA")})),
       "title=(none) dir=0 last=0 [A.EXE|P|A|1073741824|4]",
       {""},
       {}},
      {"no title, no default directory",
       installer(join({intro("I\r\n"), file("A.EXE!PA")})),
       "title=(none) dir=0 last=0 [A.EXE|P|A|1073741824|4]",
       {"I\r"},
       {},
       false},
      {"no files", installer(texts), "title=App dir=10 last=255", {"Hello\r"}, {"L1", "", "L3\r"}},
      {"files in front of the texts",
       installer(join({file("A.EXE!PA"), texts})),
       "title=App dir=10 last=0 [A.EXE|P|A|1073741824|4]",
       {"Hello\r"},
       {"L1", "", "L3\r"}},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.what);
    const WalkResult result = walk(c.bytes);
    EXPECT_EQ(result.manifest, c.manifest);
    EXPECT_EQ(result.introTexts, c.introTexts);
    EXPECT_EQ(result.list, c.list);
    // An empty introduction still counts as shown: its list holds one empty text and is not itself
    // empty, so the prompt and a progress of 10 are expected there too.
    EXPECT_EQ(result.prompts, c.introTexts.empty() ? Lines{} : Lines{PROMPT});
    EXPECT_EQ(result.progress, c.introTexts.empty() ? 0 : 10);
    // The licence is seen from its first line once the walk is done.
    if (c.licence) {
      // back() needs at least one element, so an empty list has to end the test here.
      ASSERT_FALSE(result.tops.empty());
      EXPECT_EQ(result.tops.back(), "0");
    } else {
      // Without a licence record nothing may scroll the list back to its first line.
      EXPECT_EQ(std::count(result.tops.begin(), result.tops.end(), "0"), 0);
    }
    EXPECT_EQ(result.readsOutside, Lines{});
  }
}

// Each record at the least length the reader takes, and one byte less
// (a length field that cannot even hold the tag and itself): a text record
// of 8 bytes has an empty body, a file-name record needs its 4-byte time
// stamp. The title in front shows whether the walk went on past the record.
TEST(PayloadWalk, SmallestRecordsAndOneByteLess) {
  const std::string damaged = "The installer file is damaged: part of its contents cannot be read";
  const Bytes data = record(layout::TAG_FILE_DATA, "DATA");
  struct Case {
    const char* what;
    Bytes bytes;
    std::string manifest;
    Lines list;
  };
  std::vector<Case> cases;
  const std::pair<const char*, std::uint32_t> texts[] = {
      {"title", layout::TAG_TITLE},
      {"introduction", layout::TAG_INTRO},
      {"licence", layout::TAG_LICENCE},
      {"default directory", layout::TAG_DEFAULT_DIR}};
  for (const auto& [what, tag] : texts) {
    const Bytes empty = record(tag, "");
    // Tag and length take 4 bytes each, so an empty body leaves the least record there is.
    ASSERT_EQ(empty.size(), 8u);
    const bool isDirectory = tag == layout::TAG_DEFAULT_DIR;
    // The record in front must be of another kind than the one under test, or its text could not
    // be told from the tested one's.
    const Bytes inFront = isDirectory ? title("App") : directory("\\APPS\\APP");
    // An empty title is held as an empty text, not as none, and an empty directory record gives
    // dir=0. The introduction and the licence leave no mark in the summary, so just the directory
    // in front of them shows.
    const std::string shown = tag == layout::TAG_TITLE ? "title= dir=10"
                              : isDirectory            ? "title=App dir=0"
                                                       : "title=(none) dir=10";
    cases.push_back({what, installer(join({inFront, empty})), shown + " last=255", {}});
    // The same bytes with 7 as the last length: the walk ends at once, and neither the record nor
    // the one in front of it is read. Hence no title, dir=0 and the line about the damage.
    cases.push_back({what,
                     patched(installer(join({inFront, empty})), 4, 7),
                     "title=(none) dir=0 last=255 damaged",
                     {damaged}});
  }
  // Four bytes of body are the time stamp alone, which gives an empty name and neither a letter
  // nor a title. The length is passed to std::string because the literal begins with a zero byte
  // and would otherwise count as empty.
  cases.push_back(
      {"file name",
       installer(
           join({title("App"), record(layout::TAG_FILE_NAME, std::string("\0\0\0\x40", 4)), data})),
       "title=App dir=0 last=0 [|0|(none)|1073741824|4]",
       {}});
  // The data record behind it was read first, so the entry exists already and keeps its size of 4,
  // but it gets no name and no time stamp. The title in front is no longer reached.
  cases.push_back({"file name",
                   installer(join({title("App"),
                                   record(layout::TAG_FILE_NAME, std::string("\0\0\0", 3)), data})),
                   "title=(none) dir=0 last=0 [(none)|0|(none)|0|4] damaged",
                   {damaged}});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(c.bytes.size()) + " bytes");
    const WalkResult result = walk(c.bytes);
    EXPECT_EQ(result.manifest, c.manifest);
    EXPECT_EQ(result.list, c.list);
    EXPECT_EQ(result.readsOutside, Lines{});
  }
}

TEST(PayloadWalk, DamagedPayloadsEndTheWalkWithALineAndNeverReadOutside) {
  // The last record is the data of A.EXE, so patched(good, 4, ...) spoils the very first length
  // the walk reads, and nothing of the title, the licence or the file gets into the manifest.
  const Bytes good = installer(join({title("App"), licence("L1\r\n"), file("A.EXE!PA")}));
  const std::string damaged = "The installer file is damaged: part of its contents cannot be read";
  const std::string tooMany =
      "This package holds more than 40 files: only 40 of them can be installed";
  std::string forty = "title=App dir=0 last=39";
  // Of FILE00 to FILE40 the walk takes the forty nearest the end, 40 down to 1, and leaves out
  // FILE00. The title in front of them still arrives, which shows that the walk goes on after the
  // limit is reached.
  for (int i = 40; i >= 1; --i) {
    forty += " [FILE" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".DAT|P|File " +
             std::to_string(i) + "|" + std::to_string(i) + "|4]";
  }
  forty += " leftOut=1";
  // There is no program and no record here, so the walk has nothing to read between head and
  // trailer. That counts as an empty payload, not as a damaged one.
  Bytes tiny;
  korvpack::append(tiny, korvpack::payload_head());
  korvpack::append_trailer(tiny);
  // Two kinds of case are mixed here. A missing terminator is no damage, as the record's length
  // already bounds the text. A bad length or an unknown tag ends the walk: what was read behind it
  // stays in the manifest, and what lies in front is lost, as the title is in the case of the
  // unknown tag.
  const WalkCase cases[] = {
      {"last record length under 8",
       patched(good, 4, 3),
       "title=(none) dir=0 last=255 damaged",
       {},
       {damaged}},
      {"length pointing in front of the file",
       patched(good, 4, 0x7FFFFFF0),
       "title=(none) dir=0 last=255 damaged",
       {},
       {damaged}},
      {"length reaching the file's first bytes",
       patched(good, 4, static_cast<std::uint32_t>(good.size() - layout::TRAILER_SIZE)),
       "title=(none) dir=0 last=255 damaged",
       {},
       {damaged}},
      {"title without its terminator",
       installer(join({record(layout::TAG_TITLE, "App"), file("A.EXE!PA")})),
       "title=App dir=0 last=0 [A.EXE|P|A|1073741824|4]",
       {},
       {}},
      {"file name without its terminator",
       installer(join({record(layout::TAG_FILE_NAME, std::string("\0\0\0\x40", 4) + "A.EXE!PA"),
                       record(layout::TAG_FILE_DATA, "D")})),
       "title=(none) dir=0 last=0 [A.EXE|P|A|1073741824|1]",
       {},
       {}},
      {"file-name record too short for its time stamp",
       installer(join({title("App"), record(layout::TAG_FILE_NAME, "ab"),
                       record(layout::TAG_FILE_DATA, "D")})),
       "title=(none) dir=0 last=0 [(none)|0|(none)|0|1] damaged",
       {},
       {damaged}},
      {"a 41st file is left out, the texts are still read",
       installer(join({title("App"), files(41)})),
       forty,
       {},
       {tooMany}},
      {"nothing but the head and the trailer", tiny, "title=(none) dir=0 last=255", {}, {}},
      {"an unknown tag in the middle: what is in front of it is not read",
       installer(join({title("App"), record(0x55555555, "??"), file("A.EXE!PA")})),
       "title=(none) dir=0 last=0 [A.EXE|P|A|1073741824|4] damaged",
       {},
       {damaged}},
      // One byte of the last record's length changed: the walk lands in the
      // program's bytes and reads a "tag" there.
      {"a length into the code image",
       patched(good, 4, static_cast<std::uint32_t>(good.size() - 60)),
       "title=(none) dir=0 last=255 damaged",
       {},
       {damaged}},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.what);
    const WalkResult result = walk(c.bytes);
    EXPECT_EQ(result.manifest, c.manifest);
    EXPECT_EQ(result.list, c.list);
    // However far a wrong length points, the reader must find out before it reads there.
    EXPECT_EQ(result.readsOutside, Lines{});
  }
}

// No record's length decides how much the reader holds: the title and a
// file-name record's text are cut at MAX_SHORT_TEXT characters, the
// introduction at MAX_DISPLAY_TEXT (what the message list shows of a text).
TEST(PayloadWalk, TextsAreCutAtTheirBounds) {
  const std::size_t shortText = layout::MAX_SHORT_TEXT;
  const std::size_t displayText = layout::MAX_DISPLAY_TEXT;
  struct Case {
    const char* what;
    std::size_t titleLength;        // of the stored title
    std::size_t objectTitleLength;  // of the stored file's object title, behind "A.EXE!P"
    std::size_t introLength;        // of the stored introduction, behind which CR LF follows
    std::size_t titleHeld, objectTitleHeld, introShown;
  };
  // The bound covers the whole text of the file-name record, so the 7 characters of "A.EXE!P" are
  // taken off what is left for the object title.
  const std::size_t namePart = std::string("A.EXE!P").size();
  // The introduction at its bound has one character less than displayText because the CR behind it
  // is shown too and fills the last place. One character more pushes the CR out, and the length
  // shown stays the same.
  const Case cases[] = {
      {"at the bounds", shortText, shortText - namePart, displayText - 1, shortText,
       shortText - namePart, displayText},
      {"one beyond", shortText + 1, shortText - namePart + 1, displayText, shortText,
       shortText - namePart, displayText},
      {"far beyond", 10 * shortText, 10 * shortText, 4 * displayText, shortText,
       shortText - namePart, displayText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WalkResult result = walk(installer(join(
        {title(std::string(c.titleLength, 'T')), intro(std::string(c.introLength, 'i') + "\r\n"),
         file("A.EXE!P" + std::string(c.objectTitleLength, 'o'))})));
    const std::string expected = "title=" + std::string(c.titleHeld, 'T') +
                                 " dir=0 last=0 [A.EXE|P|" + std::string(c.objectTitleHeld, 'o') +
                                 "|1073741824|4]";
    // Compared with == instead of EXPECT_EQ so that a failure prints the two lengths and not the
    // long texts themselves.
    EXPECT_TRUE(result.manifest == expected)
        << result.manifest.size() << " characters instead of " << expected.size();
    // Must hold before element 0 is used below.
    ASSERT_EQ(result.introTexts.size(), 1u);
    EXPECT_EQ(result.introTexts[0].size(), c.introShown);
  }
}

}  // namespace
}  // namespace korvi_test
