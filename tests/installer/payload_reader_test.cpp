// The backward walk over real installer bytes: what lands in the manifest
// and what the walk shows on the dialog, for well-formed, unusual and
// damaged payloads.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "dialog_rig.h"
#include "korvpack/records.h"
#include "payload/install_manifest.h"
#include "core/layout.h"
#include "payload/payload_reader.h"

namespace korvi_test {
namespace {

using korvpack::Bytes;
using Lines = std::vector<std::string>;
namespace layout = korvi::layout;

const std::string STUB = "MZ stub of the installer program";

Bytes record(std::uint32_t tag, std::string_view body) { return korvpack::make_record(tag, body); }
// Adds the terminator that record() leaves out; the cases for unterminated texts therefore call
// record() directly. The terminator counts in the stored size: \APPS\APP has 9 characters and
// shows up as dir=10.
Bytes title(std::string_view text) { return korvpack::make_text_record(layout::TAG_TITLE, text); }
Bytes intro(std::string_view body) { return record(layout::TAG_INTRO, body); }
Bytes licence(std::string_view body) { return record(layout::TAG_LICENCE, body); }
Bytes directory(std::string_view text) { return korvpack::make_text_record(layout::TAG_DEFAULT_DIR, text); }

// A file-name record with the text as given (NAME!Xtitle or anything else)
// and its terminator, then the file-data record.
Bytes file(std::string_view nameText, std::uint32_t timeStamp = 0x40000000, std::string_view data = "DATA") {
  unsigned char stamp[4];
  layout::write_u32(stamp, timeStamp);
  // The explicit length keeps the stamp's zero bytes, which would otherwise end the string:
  // 0x40000000 is stored as 00 00 00 40.
  std::string body(reinterpret_cast<const char*>(stamp), 4);
  body.append(nameText);
  body.push_back('\0');
  Bytes both = record(layout::TAG_FILE_NAME, body);
  // The data record stands behind its name, so the backward walk meets the data first and the name
  // after it.
  korvpack::append(both, record(layout::TAG_FILE_DATA, data));
  return both;
}

Bytes files(int count) {
  Bytes all;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "FILE%02d.DAT!PFile %d", i, i);
    // Uses the file's number as its time stamp too, so the summary shows which stored file ended
    // up in which entry.
    korvpack::append(all, file(name, static_cast<std::uint32_t>(i)));
  }
  return all;
}

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) korvpack::append(all, part);
  return all;
}

// Stub, head, the records, a trailer that fits them.
Bytes installer(const Bytes& records) {
  // The order is fixed: the trailer goes in last because it has to fit the bytes in front of it.
  Bytes bytes;
  korvpack::append(bytes, STUB);
  korvpack::append(bytes, korvpack::payload_head());
  korvpack::append(bytes, records);
  korvpack::append_trailer(bytes);
  return bytes;
}

// The installer's tail with a u32 overwritten at `fromTrailer` bytes in front
// of the trailer (4: the last record's length).
Bytes patched(Bytes bytes, std::uint32_t fromTrailer, std::uint32_t value) {
  // Works on a copy, so one good installer can serve many damaged cases. With fromTrailer 4 it
  // replaces the four bytes right in front of the trailer, which hold the last record's length.
  layout::write_u32(bytes.data() + bytes.size() - layout::TRAILER_SIZE - fromTrailer, value);
  return bytes;
}

// Flattens the manifest into one line so that a case can state it as a literal. A missing text
// reads "(none)" and a missing type letter "0", as in [BARE|0|(none)|1073741824|4], where the last
// two are time stamp and data size. The leftOut and damaged marks appear only when set, so their
// absence is checked too.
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
  if (m.filesLeftOut) out << " leftOut=" << m.filesLeftOut;
  if (m.payloadDamaged) out << " damaged";
  return out.str();
}

struct WalkResult {
  std::string manifest;
  Lines introTexts;  // static 103
  Lines prompts;     // static 104
  Lines list;        // message list 101
  int progress;
};

// Writes the bytes to a real file and reads them back through a stream, as the installer does with
// itself, while the rig records what reaches the dialog.
WalkResult walk(const Bytes& bytes) {
  DialogRig rig;
  const auto path = rig.root().write_file(rig.root().path() / "setup.exe",
                                          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  std::FILE* stream = std::fopen(path.c_str(), "rb");
  korvi::InstallManifest manifest;
  // Runs inside the rig because the walk writes to the dialog as it reads; the stream must stay
  // open until it returns.
  const auto transcript = rig.run([&] { korvi::read_payload_directory(manifest, stream); });
  std::fclose(stream);
  return {summary(manifest), rig_texts(transcript, "text", 103), rig_texts(transcript, "text", 104),
          rig_texts(transcript, "list", 101), rig.state().progress};
}

const std::string PROMPT = "Read the license above and press next to accept";

struct WalkCase {
  const char* what;
  Bytes bytes;
  std::string manifest;
  Lines introTexts;
  Lines list;
};

TEST(PayloadWalk, WellFormedAndUnusualPayloads) {
  // The introduction loses its line feed but keeps the carriage return, "Hello\r". In the licence
  // the lines split off lose both, while the last one keeps its carriage return: "L1", "", "L3\r".
  const Bytes texts = join({title("App"), intro("Hello\r\n"), licence("L1\r\n\r\nL3\r\n"), directory("\\APPS\\APP")});
  std::string forty = "title=App dir=10 last=39";
  // Counts down because the walk runs backward: the file stored last, FILE39.DAT, becomes entry 0
  // and the first stored becomes entry 39.
  for (int i = 39; i >= 0; --i) {
    forty += " [FILE" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".DAT|P|File " + std::to_string(i) +
             "|" + std::to_string(i) + "|4]";
  }
  // The first '!' ends the name and the next character is the type, so APP.EXE!PMy!Title gives P
  // and "My!Title"; with nothing behind the '!' both stay unset. A 0x1A ends a text early. Without
  // files, last stays at 255.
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
       {}},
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
    // The prompt and the progress of 10 go with the introduction and not with the licence. An
    // empty introduction still counts, as it shows one empty text.
    EXPECT_EQ(result.prompts, c.introTexts.empty() ? Lines{} : Lines{PROMPT});
    EXPECT_EQ(result.progress, c.introTexts.empty() ? 0 : 10);
  }
}

TEST(PayloadWalk, DamagedPayloadsEndTheWalkWithALineAndNeverReadOutside) {
  // The title stands in front of the file, so a walk that breaks at the last record must lose
  // both.
  const Bytes good = installer(join({title("App"), licence("L1\r\n"), file("A.EXE!PA")}));
  const std::string damaged = "The installer file is damaged: part of its contents cannot be read";
  const std::string tooMany = "This package holds more than 40 files: only 40 of them can be installed";
  std::string forty = "title=App dir=0 last=39";
  // Runs from 40 down to 1: the walk takes the 41 files from the back, so the one left out is
  // FILE00.DAT, the first stored.
  for (int i = 40; i >= 1; --i) {
    forty += " [FILE" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".DAT|P|File " + std::to_string(i) +
             "|" + std::to_string(i) + "|4]";
  }
  forty += " leftOut=1";
  // Has neither stub nor records: the walk ends at the head straight away, without a damage line.
  Bytes tiny;
  korvpack::append(tiny, korvpack::payload_head());
  korvpack::append_trailer(tiny);
  // The walk keeps what it read behind the damage and loses what lies in front of it: with an
  // unknown tag between title and file, the entry stays and the title is missing. A file-name
  // record too short for its stamp leaves the entry begun by its data record, with size 1 and no
  // name. A missing terminator alone is no damage.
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
       installer(join({title("App"),
                       [] {
                         Bytes all;
                         // Numbers 0 to 40, one file more than the manifest takes.
                         for (int i = 0; i <= 40; ++i) {
                           char name[32];
                           std::snprintf(name, sizeof name, "FILE%02d.DAT!PFile %d", i, i);
                           korvpack::append(all, file(name, static_cast<std::uint32_t>(i)));
                         }
                         return all;
                       }()})),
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
  }
}

// No record's length decides how much the reader holds: the title and a
// file-name record's text are cut at MAX_SHORT_TEXT characters, the
// introduction at MAX_DISPLAY_TEXT (what the message list shows of a text).
TEST(PayloadWalk, TextsAreCutAtTheirBounds) {
  const std::size_t shortText = layout::MAX_SHORT_TEXT;
  const std::size_t displayText = layout::MAX_DISPLAY_TEXT;
  // The first three lengths are what the installer stores, the last three what must be left of
  // them after the walk.
  struct Case {
    const char* what;
    std::size_t titleLength;        // of the stored title
    std::size_t objectTitleLength;  // of the stored file's object title, behind "A.EXE!P"
    std::size_t introLength;        // of the stored introduction, behind which CR LF follows
    std::size_t titleHeld, objectTitleHeld, introShown;
  };
  // The bound covers the file-name record's whole text, so the 7 characters of "A.EXE!P" come off
  // the room for the object title.
  const std::size_t namePart = std::string("A.EXE!P").size();
  // The shown introduction keeps its carriage return when there is room: displayText - 1 letters
  // plus CR just reach the bound. With one letter more the letters fill it alone and the CR is
  // cut.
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
    // Compares with EXPECT_TRUE and prints only the sizes, since a failure would otherwise print
    // both long texts in full.
    EXPECT_TRUE(result.manifest == expected)
        << result.manifest.size() << " characters instead of " << expected.size();
    // Must hold before the next line, which reads the first element.
    ASSERT_EQ(result.introTexts.size(), 1u);
    EXPECT_EQ(result.introTexts[0].size(), c.introShown);
  }
}

}  // namespace
}  // namespace korvi_test
