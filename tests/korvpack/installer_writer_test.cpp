/*
 * Builds installers into a temporary folder and compares what lands on disk with bytes, records
 * and messages worked out by hand. A test takes a manifest and options, often the fixture's
 * samples, adjusts or spoils something, runs build_installer and then looks at two results: the
 * BuildReport, whose problem is true on failure, and the file at OUT. Zlib and a bitwise CRC serve
 * as independent controls, so that an error in the writer's own helpers still shows. Each test
 * gets a new folder from the fixture and shares no files with the others.
 */
#include "korvpack/installer_writer.h"

#include <functional>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/compiler_quirks.h"
#include "core/layout.h"
#include "korvpack/manifest_file.h"
#include "korvpack_fixture.h"
#include "support/bitwise_crc16.h"

namespace korvpack_test {
namespace {

namespace layout = korvi::layout;
using korvpack::BuildOptions;
using korvpack::BuildReport;
using korvpack::PackFile;
using korvpack::PackManifest;

// ASSERT_ macros need a function returning void, so a failed stat is recorded with EXPECT_ and the
// function goes on; status is zeroed beforehand so that the result is then 0 and not a stray
// value.
std::uint32_t modification_time(const std::string& path) {
  struct ::stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0);
  return static_cast<std::uint32_t>(status.st_mtime);
}

class InstallerWriter : public KorvpackTest {};

// A product whose every byte is known: one empty file (whose stream is the
// empty fixed block 03 00 at every level), every record and the trailer as
// literal bytes, the CRC from the bitwise definition.
TEST_F(InstallerWriter, ASmallInstallerByteForByte) {
  PackManifest manifest;
  manifest.title = "App";
  manifest.intro = "This installs App.\r\n";
  manifest.licence = "Free to use.\r\n";
  manifest.defaultDir = "\\APPS\\APP";
  // The time stamp is fixed at 1 so that the bytes do not depend on the clock.
  manifest.files.push_back(korvpack::file_from_contents("EMPTY.DAT", 'U', "", "", 1));
  const fs::path out = dir / "small-setup.exe";
  const BuildReport report = korvpack::build_installer(manifest, stub_options(), out);
  ASSERT_FALSE(report.problem) << report.problem;
  auto text = [](std::string_view t) { return Bytes(t.begin(), t.end()); };
  // A record is tag, body and length, and the length counts the whole record. The title is 4 bytes
  // of tag, App with its zero, and 4 of length: 12, or 0x0C. The introduction ends in a line end
  // and gets no zero: 4 + 20 + 4 = 28, or 0x1C. A name record has its stamp between tag and text:
  // 4 + 4 + 11 + 1 + 4 = 24, or 0x18. Numbers are stored low byte first.
  const std::vector<Bytes> parts = {
      text("MZ stub of the installer"),
      {0x32, 0x54, 0x76, 0x98},                                               // payload magic
      {0x97, 0x97, 0x97, 0x97, 'A', 'p', 'p', 0x00, 0x0C, 0x00, 0x00, 0x00},  // title
      {0x12, 0x12, 0x12, 0x12},                                               // introduction
      text("This installs App.\r\n"),
      {0x1C, 0x00, 0x00, 0x00},
      {0x13, 0x13, 0x13, 0x13},  // licence
      text("Free to use.\r\n"),
      {0x16, 0x00, 0x00, 0x00},
      {0x22, 0x11, 0x22, 0x11},  // default directory
      text("\\APPS\\APP"),
      {0x00, 0x12, 0x00, 0x00, 0x00},
      {0x77, 0x56, 0x34, 0x12, 0x01, 0x00, 0x00, 0x00},  // file name, time stamp 1
      text("EMPTY.DAT!U"),
      {0x00, 0x18, 0x00, 0x00, 0x00},
      {0x78, 0x56, 0x34, 0x12, 0x03, 0x00, 0x0A, 0x00, 0x00, 0x00},  // file data: 03 00
      text("KORVI SELF-CHECK TRAILER "),
      {0xE9, 0x1E},              // CRC-16 0x1EE9 of the 142 bytes above
      {0x8E, 0x00, 0x00, 0x00},  // 142 bytes covered
      text("packed by korvpack"),
      {0x00},
  };
  Bytes expected;
  for (const Bytes& part : parts) expected.insert(expected.end(), part.begin(), part.end());
  // Checks the table itself before it is used: 24 bytes of stub, 4 of magic and 114 of records
  // make the 142 covered bytes, and 25 + 2 + 4 + 19 make the 50 of the trailer.
  ASSERT_EQ(expected.size(), 192u);
  EXPECT_EQ(read_host_bytes(out), expected);
  EXPECT_EQ(report.size, 192u);
}

// Walks the written file with the report's positions and checks every byte
// of the layout: records with literal bytes, every file inflated back, the
// trailer's CRC against the bitwise definition.
TEST_F(InstallerWriter, WritesTheLayoutAndEveryFileInflatesBack) {
  const PackManifest manifest = sample_manifest();
  const BuildOptions options = stub_options();
  const fs::path out = dir / "app-setup.exe";
  const BuildReport report = korvpack::build_installer(manifest, options, out);
  ASSERT_FALSE(report.problem) << report.problem;
  const Bytes file = read_host_bytes(out);
  // An ASSERT, since the report's positions are used below as offsets into these bytes.
  ASSERT_EQ(file.size(), report.size);
  EXPECT_TRUE((fs::status(out).permissions() & fs::perms::owner_exec) != fs::perms::none);

  const std::string& stub = *options.stubBytes;
  EXPECT_EQ(std::string(file.begin(), file.begin() + stub.size()), stub);
  EXPECT_EQ(report.payloadHead, stub.size());
  EXPECT_EQ(layout::read_u32(file.data() + stub.size()), layout::PAYLOAD_MAGIC);

  const std::vector<std::uint32_t> kinds = {
      layout::TAG_TITLE,     layout::TAG_INTRO,     layout::TAG_LICENCE,   layout::TAG_DEFAULT_DIR,
      layout::TAG_FILE_NAME, layout::TAG_FILE_DATA, layout::TAG_FILE_NAME, layout::TAG_FILE_DATA,
      layout::TAG_FILE_NAME, layout::TAG_FILE_DATA};
  ASSERT_EQ(report.records.size(), kinds.size());
  // The first record follows the magic directly, here at 24 + 4 = 28. The 12-byte title then puts
  // the introduction at 40, and so on until the sum reaches the trailer.
  std::uint32_t position = report.payloadHead + layout::MAGIC_SIZE;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    SCOPED_TRACE(i);
    const korvpack::WrittenRecord& record = report.records[i];
    EXPECT_EQ(record.position, position);  // no gaps
    EXPECT_EQ(layout::read_u32(file.data() + position), kinds[i]);
    EXPECT_EQ(layout::read_u32(file.data() + position + record.length - 4), record.length);
    position += record.length;
  }
  const std::size_t covered = file.size() - layout::TRAILER_SIZE;
  EXPECT_EQ(position, covered);

  // Strips the four-byte tag and the four-byte length. A name record would still start with its
  // stamp, so those are compared whole below.
  auto body = [&](std::size_t i) {
    const korvpack::WrittenRecord& r = report.records[i];
    return std::string(file.begin() + r.position + 4, file.begin() + r.position + r.length - 4);
  };
  EXPECT_EQ(body(0), std::string("App") + '\0');
  EXPECT_EQ(body(1), manifest.intro);
  EXPECT_EQ(body(2), manifest.licence);
  EXPECT_EQ(body(3), std::string("\\APPS\\APP") + '\0');

  // The name records: tag, time stamp, NAME!Xtitle and its zero, length.
  const std::uint32_t readmeTime = modification_time(manifest.files[1].source);
  // The README is added to the sample without a time, so its stamp is the source's modification
  // time and has to be read from the disk. The other two stamps are fixed; low byte first,
  // 0x40000000 is 00 00 00 40.
  auto le32 = [](std::uint32_t v) {
    return Bytes{static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                 static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  };
  // The length is passed as one byte, so this serves records shorter than 256 bytes. For APP.EXE
  // the text has 12 characters: 4 + 4 + 12 + 1 + 4 = 25, or 0x19.
  auto name_record = [&](const Bytes& stamp, std::string_view text, unsigned char length) {
    // GCC bug 107852: vector inserts of a few bytes at -O3.
    KORVI_GCC_FALSE_POSITIVE_BEGIN("-Warray-bounds")
    KORVI_GCC_FALSE_POSITIVE_BEGIN("-Wstringop-overread")
    Bytes bytes = {0x77, 0x56, 0x34, 0x12};
    bytes.insert(bytes.end(), stamp.begin(), stamp.end());
    KORVI_GCC_FALSE_POSITIVE_END
    KORVI_GCC_FALSE_POSITIVE_END
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.insert(bytes.end(), {0x00, length, 0x00, 0x00, 0x00});
    return bytes;
  };
  const Bytes nameRecords[] = {
      name_record({0x00, 0x00, 0x00, 0x40}, "APP.EXE!PApp", 0x19),
      name_record(le32(readmeTime), "README.TXT!TRead me", 0x20),
      name_record({0x01, 0x00, 0x00, 0x00}, "EMPTY.DAT!U", 0x18),
  };
  for (std::size_t f = 0; f < manifest.files.size(); ++f) {
    SCOPED_TRACE(manifest.files[f].name);
    const PackFile& source = manifest.files[f];
    // Four text records come first, so files 0, 1 and 2 have their names in records 4, 6 and 8 and
    // their packed data in 5, 7 and 9.
    const std::size_t nameRecord = 4 + 2 * f;
    const korvpack::WrittenRecord& r = report.records[nameRecord];
    EXPECT_EQ(Bytes(file.begin() + r.position, file.begin() + r.position + r.length),
              nameRecords[f]);
    const std::string packed = body(nameRecord + 1);
    std::string inflated;
    // zlib_inflate also fails on bytes left over, so the body has to hold the stream and nothing
    // after it.
    ASSERT_TRUE(zlib_inflate(reinterpret_cast<const unsigned char*>(packed.data()), packed.size(),
                             inflated));
    EXPECT_EQ(inflated, read_text(source.source));
  }

  const unsigned char* trailer = file.data() + covered;
  EXPECT_EQ(std::string(trailer, trailer + layout::TRAILER_MARKER_SIZE), layout::TRAILER_MARKER);
  // The CRC starts from 0 and covers the stub as well, from the first byte of the file up to the
  // trailer.
  EXPECT_EQ(layout::read_u16(trailer + layout::TRAILER_CRC_OFFSET),
            korvi_test::bitwise_crc16(0, file.data(), covered));
  EXPECT_EQ(layout::read_u32(trailer + layout::TRAILER_LENGTH_OFFSET), covered);
}

// Every level gives a stream that inflates back; stored (0) is larger.
TEST_F(InstallerWriter, CompressionLevels) {
  const std::string text(50000, 'k');
  std::size_t storedSize = 0, bestSize = 0;
  // After the loop bestSize holds the size at level 9, the last one to set it. There 50000 equal
  // bytes must shrink below 500, while level 0 adds block headers and ends up larger than the
  // text.
  for (int level : {0, 1, 6, 9}) {
    SCOPED_TRACE(level);
    const Bytes packed = korvpack::compress_raw(text, level);
    std::string inflated;
    ASSERT_TRUE(zlib_inflate(packed.data(), packed.size(), inflated));
    EXPECT_EQ(inflated, text);
    (level == 0 ? storedSize : bestSize) = packed.size();
  }
  EXPECT_GT(storedSize, text.size());
  EXPECT_LT(bestSize, text.size() / 100);
}

// A text ending in CR LF or in 0x1A is taken as it is; the others get a zero byte to mark their
// end. An empty text becomes a single zero, so its body is not empty.
TEST_F(InstallerWriter, TextsWithoutALineEndGetATerminator) {
  EXPECT_EQ(korvpack::text_body("Line\r\n"), "Line\r\n");
  EXPECT_EQ(korvpack::text_body("Line\x1A"), "Line\x1A");
  EXPECT_EQ(korvpack::text_body("Line"), std::string("Line") + '\0');
  EXPECT_EQ(korvpack::text_body(""), std::string(1, '\0'));
}

// One way to spoil a good build: change edits a fresh manifest and options, and gets the test's
// folder to make or name files in.
struct ErrorCase {
  std::string what;
  std::function<void(PackManifest&, BuildOptions&, const fs::path& dir)> change;
  std::string message;  // a part of the error that names the input
};

TEST_F(InstallerWriter, ErrorsNameTheirInputAndLeaveNothingAtOut) {
  auto name = [](std::string n) {
    return [n](PackManifest& m, BuildOptions&, const fs::path&) { m.files[0].name = n; };
  };
  // The sample has APP.EXE, README.TXT and EMPTY.DAT at 0, 1 and 2, while messages count from 1.
  // Growing the list to 41 repeats EMPTY.DAT, yet the count is what has to be reported. The limit
  // of 50000 is passed inside APP.EXE, whose 100000 random bytes do not compress. Strings with a
  // zero byte are given their length, because a plain literal would stop at the zero.
  const ErrorCase cases[] = {
      {"missing source",
       [](PackManifest& m, BuildOptions&, const fs::path& d) {
         m.files[1].source = (d / "gone.txt").string();
       },
       "gone.txt\": cannot be read"},
      {"a folder as source",
       [](PackManifest& m, BuildOptions&, const fs::path& d) { m.files[1].source = d.string(); },
       "is not a regular file"},
      {"41 files",
       [](PackManifest& m, BuildOptions&, const fs::path&) {
         while (m.files.size() < 41) m.files.push_back(m.files[2]);
       },
       "41 files given; an installer holds at most 40"},
      {"'!' in a name", name("A!B.EXE"), "\"A!B.EXE\"): the installed name contains '!'"},
      {"a drive", name("C:APP.EXE"), "holds a drive"},
      {"a ';'", name("H1;OBJECTID=<TALLY_EXE_SHORTCUT>;"), "contains ';'"},
      {"a leading backslash", name("\\APP.EXE"), "starts with a separator"},
      {"a leading slash", name("/APP.EXE"), "starts with a separator"},
      {"the network form", name("\\\\SERVER\\SHARE\\APP.EXE"), "starts with a separator"},
      {"a '..' part", name("BIN\\..\\..\\APP.EXE"), "'..' part"},
      {"only '..'", name(".."), "'..' part"},
      {"a folder part", name("BIN\\APP.EXE"),
       "\"BIN\\APP.EXE\" names a folder below the target directory"},
      {"two names differing only in case",
       [](PackManifest& m, BuildOptions&, const fs::path&) { m.files[2].name = "app.exe"; },
       "file 3 (\"app.exe\") differs only in case from file 1 (\"APP.EXE\")"},
      {"a FIFO as source",
       [](PackManifest& m, BuildOptions&, const fs::path& d) {
         ::mkfifo((d / "fifo").c_str(), 0600);
         // Opening a FIFO for reading normally waits for a writer, and none comes here, so the
         // build has to look at the kind of file first or the test would hang.
         m.files[1].source = (d / "fifo").string();
       },
       "fifo\": is not a regular file"},
      {"an empty name", name(""), "the installed name is empty"},
      {"a zero byte in the title",
       [](PackManifest& m, BuildOptions&, const fs::path&) { m.title = std::string("Ap\0p", 4); },
       "the title \"Ap\" contains a zero byte"},
      {"a zero byte in the directory",
       [](PackManifest& m, BuildOptions&, const fs::path&) {
         m.defaultDir = std::string("\\APPS\0X", 7);
       },
       "the default directory \"\\APPS\" contains a zero byte"},
      {"a zero byte in a file title",
       [](PackManifest& m, BuildOptions&, const fs::path&) {
         m.files[2].title = std::string("E\0", 2);
       },
       "file 3 (\"EMPTY.DAT\"): title \"E\" contains a zero byte"},
      {"a zero byte in a name", name(std::string("APP\0.EXE", 8)),
       "installed name \"APP\" contains a zero byte"},
      {"a directory without backslash",
       [](PackManifest& m, BuildOptions&, const fs::path&) { m.defaultDir = "APPS"; },
       "must start with a backslash"},
      {"a ';' in the directory",
       [](PackManifest& m, BuildOptions&, const fs::path&) { m.defaultDir = "\\APPS;X"; },
       "the default directory \"\\APPS;X\" contains ';'"},
      {"licence lines ending in LF alone",
       [](PackManifest& m, BuildOptions&, const fs::path&) { m.licence = "One\r\nTwo\nThree\r\n"; },
       "licence line 2 ends with a line feed alone"},
      {"no type letter",
       [](PackManifest& m, BuildOptions&, const fs::path&) { m.files[0].typeLetter = '\0'; },
       "type letter is missing"},
      {"missing stub",
       [](PackManifest&, BuildOptions& o, const fs::path& d) {
         // The sample options carry the stub in memory; it is dropped so that the build has to
         // turn to stubPath, where there is no file.
         o.stubBytes.reset();
         o.stubPath = d / "nostub";
       },
       "stub \""},
      {"reaching the size limit",
       [](PackManifest&, BuildOptions& o, const fs::path&) { o.sizeLimit = 50000; },
       "would reach 50000 bytes (the limit is below 2 GiB) while writing the data of APP.EXE"},
      {"a bad level", [](PackManifest&, BuildOptions& o, const fs::path&) { o.level = 12; },
       "compression level 12"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh product and fresh options for each case keep one change from reaching the next; the
    // source files are written again too.
    PackManifest manifest = sample_manifest();
    BuildOptions options = stub_options();
    c.change(manifest, options, dir);
    const fs::path out = dir / "out" / "setup.exe";
    // OUT gets a folder of its own, away from the sources, so that the emptiness check below also
    // finds a temporary file left beside it.
    fs::create_directories(out.parent_path());
    const BuildReport report = korvpack::build_installer(manifest, options, out);
    EXPECT_TRUE(report.problem);
    EXPECT_NE(report.problem.text().find(c.message), std::string::npos) << report.problem;
    EXPECT_TRUE(fs::is_empty(out.parent_path())) << "something was left beside OUT";
  }
}

// A failed build leaves a file already at OUT as it was; a good one replaces it.
TEST_F(InstallerWriter, FailedBuildKeepsTheOldOutput) {
  const fs::path out = write("setup.exe", "old installer");
  PackManifest manifest = sample_manifest();
  BuildOptions options = stub_options();
  // The records before APP.EXE's data need 147 bytes with stub and magic, so the build gets under
  // way and passes 1000 inside that data.
  options.sizeLimit = 1000;
  EXPECT_TRUE(korvpack::build_installer(manifest, options, out).problem);
  EXPECT_EQ(read_text(out), "old installer");
  options.sizeLimit = layout::MAX_INSTALLER_SIZE;
  EXPECT_FALSE(korvpack::build_installer(manifest, options, out).problem);
  EXPECT_NE(read_text(out), "old installer");
}

// What an interrupted build left beside OUT under the name it wrote to
// (".OUT.korvpack-" and its process id), a link to another file or a
// folder, neither stops a build nor is written through.
TEST_F(InstallerWriter, LeftoversOfAnInterruptedBuildBesideOutAreNotInTheWay) {
  const fs::path out = dir / "setup.exe";
  // The build runs in this process, so getpid() gives the same number that it sees.
  const fs::path left = dir / (".setup.exe.korvpack-" + std::to_string(::getpid()));
  const fs::path victim = write("victim.txt", "mine");
  for (const bool link : {true, false}) {
    SCOPED_TRACE(link ? "a link" : "a folder");
    if (link) {
      fs::create_symlink(victim, left);
    } else {
      fs::create_directory(left);
    }
    const BuildReport report = korvpack::build_installer(sample_manifest(), stub_options(), out);
    EXPECT_FALSE(report.problem) << report.problem;
    // symlink_status does not follow links: OUT must be a file itself and not the leftover link
    // moved into place.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out)));
    EXPECT_EQ(read_host_bytes(out).size(), report.size);
    EXPECT_TRUE(read_text(victim) == "mine") << "written through the link";
    // The leftover must survive the build; it is removed here by the test, to free the name for
    // the second round.
    EXPECT_TRUE(fs::exists(fs::symlink_status(left)));
    fs::remove(left);
  }
}

TEST_F(InstallerWriter, OutputInAMissingFolder) {
  const BuildReport report =
      korvpack::build_installer(sample_manifest(), stub_options(), dir / "no" / "setup.exe");
  EXPECT_TRUE(report.problem);
  EXPECT_NE(report.problem.text().find("setup.exe\": cannot be created"), std::string::npos)
      << report.problem;
}

// The file stub beside OUT: read in pieces, copied unchanged.
TEST_F(InstallerWriter, CopiesAStubFile) {
  // stubBytes stays unset, so the stub comes from stubPath. With random bytes a piece that is
  // lost, doubled or out of order shows in the comparison.
  const std::string stub = random_bytes(300000, 3);
  BuildOptions options;
  options.stubPath = write("korvinst", stub);
  const fs::path out = dir / "setup.exe";
  ASSERT_FALSE(korvpack::build_installer(sample_manifest(), options, out).problem);
  const Bytes file = read_host_bytes(out);
  EXPECT_EQ(std::string(file.begin(), file.begin() + stub.size()), stub);
  EXPECT_EQ(layout::read_u32(file.data() + stub.size()), layout::PAYLOAD_MAGIC);
}

// Another program cuts a source short or writes to it while the build
// reads it (here as the first compressed bytes come out, long before the
// reader reaches its end): the build fails naming it, nothing at OUT.
TEST_F(InstallerWriter, ASourceWhoseSizeChangesWhileReadIsAnError) {
  constexpr std::uintmax_t SIZE = 64u << 20;
  for (const bool shrinks : {true, false}) {
    SCOPED_TRACE(shrinks ? "shrinks" : "grows");
    // Writing an empty text truncates what the first round left, and resize_file then extends it
    // with zeros to exactly 67108864 bytes, so both rounds start from the same size.
    const fs::path source = write("big.dat", "");
    fs::resize_file(source, SIZE);
    PackManifest manifest = sample_manifest();
    manifest.files = {korvpack::file_from_source(source.string(), "BIG.DAT", 'U', "")};
    BuildOptions options = stub_options();
    options.level = 1;
    options.threads = 1;
    bool changed = false;
    // Runs while build_installer is still at work, so the locals it refers to are alive. The flag
    // limits it to one change and shows afterwards that the callback ran at all.
    options.onRead = [&](std::uint64_t, const std::string&) {
      if (changed) return;
      changed = true;
      // One byte more is the smallest growth: a reader that stopped at the size it first saw would
      // have all it expected and would miss it without looking again.
      fs::resize_file(source, shrinks ? SIZE / 2 : SIZE + 1);
    };
    const fs::path out = dir / "out.exe";
    const BuildReport report = korvpack::build_installer(manifest, options, out);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(report.problem);
    EXPECT_NE(report.problem.text().find("\"" + source.string() +
                                         "\": its size changed while it was read ("),
              std::string::npos)
        << report.problem;
    EXPECT_FALSE(fs::exists(out));
  }
}

}  // namespace
}  // namespace korvpack_test
