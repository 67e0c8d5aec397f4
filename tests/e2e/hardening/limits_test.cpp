// Limits at their edges, end to end through the installer run in-process:
// the longest text targetPath holds, names of 20 and 21 characters (the
// 32-byte identifiers), output paths of 399 and 400 characters, 40 and 41
// files, licences of 65535 and 65536 characters, and installer files on
// both sides of 2 GiB.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "core/compiler_quirks.h"
#include "core/layout.h"
#include "hardening_fixture.h"
#include "korvpack/installer_writer.h"
#include "korvpack/raw_deflate.h"
#include "korvpack/records.h"
#include "payload/payload_reader.h"
#include "platform/desktop/object_store.h"
#include "platform/files/path_view.h"
#include "support/in_process_run.h"

namespace korvi_test {
namespace {

namespace fs = std::filesystem;
namespace layout = korvi::layout;
using korvpack::Bytes;
using Lines = std::vector<std::string>;

constexpr std::uint32_t TIME_STAMP = 0x40000000;
constexpr const char* TOO_LONG_PATH_LINE =
    "The path is too long, please enter a shorter path (at most 253 characters)";
const std::string QUIT_SCRIPT = "press Cancel\npress Yes\n";

korvpack::PackFile file(const std::string& name, const std::string& contents = "contents\r\n") {
  return korvpack::file_from_contents(name, 'T', "Title " + name, contents, TIME_STAMP);
}

// C:\ and directories of up to 50 letters, `length` characters in all, not
// ending in a backslash.
std::string path_of_length(std::size_t length) {
  constexpr std::size_t LONGEST_NAME = 50;
  std::string path = "C:";
  char letter = 'A';
  while (length - path.size() > LONGEST_NAME + 1)
    path += "\\" + std::string(LONGEST_NAME, letter++);
  path += "\\" + std::string(length - path.size() - 1, letter);
  return path;
}

// Accepts the licence, types `path`, answers `answer` if the path is
// missing, installs and ends.
std::string script_typing(const std::string& path, const std::string& answer = "press Yes\n") {
  return "press Next>>\npress Next>>\ntype 117 " + path + "\npress Next>>\n" + answer +
         "press Next>>\npress END\n";
}

class Limits : public ::testing::Test {
 protected:
  InstallerRun install(const korvpack::PackManifest& m, const std::string& script) {
    const fs::path installer = machine_.host_file("setup.exe");
    korvpack::BuildOptions options;
    options.stubBytes = "stub";
    EXPECT_FALSE(korvpack::build_installer(m, options, installer).problem);
    return run_installer_in_process(machine_.root(), installer, {script, ""});
  }
  InstallerRun install_bytes(const Bytes& bytes, const std::string& script) {
    const fs::path installer = machine_.host_file("setup.exe");
    korvpack::write_host_file(installer, bytes);
    return run_installer_in_process(machine_.root(), installer, {script, ""});
  }
  static std::optional<std::string> host_of(const std::string& platformPath) {
    return path_view::to_host(platformPath);
  }
  static bool has_line(const InstallerRun& run, const std::string& line) {
    const Lines lines = run.list_lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  HardeningMachine machine_;
};

TEST_F(Limits, TheLongestTargetPathThatTargetPathHolds) {
  struct Case {
    std::string typed;
    bool accepted;
  } cases[] = {
      {path_of_length(253), true},  // with its backslash and the probe: 255
      {path_of_length(254), false},
      {path_of_length(253) + "\\", true},  // already ends in its backslash
      {path_of_length(254) + "\\", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.typed.size()) + " characters typed");
    machine_.clear_installation();
    fs::remove_all(*host_of(c.typed.substr(0, c.typed.find('\\', 3))));  // made by the case before
    const std::string script = c.accepted ? script_typing(c.typed)
                                          : "press Next>>\npress Next>>\ntype 117 " + c.typed +
                                                "\npress Next>>\n" + QUIT_SCRIPT;
    const InstallerRun run = install(hardening_product({file("F.TXT")}), script);
    const std::string accepted = c.typed.back() == '\\' ? c.typed : c.typed + "\\";
    const std::optional<std::string> installed = host_of(accepted + "F.TXT");
    ASSERT_TRUE(installed);
    EXPECT_EQ(fs::exists(*installed), c.accepted);
    EXPECT_EQ(has_line(run, TOO_LONG_PATH_LINE), !c.accepted);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(last_prompt(run),
              c.accepted ? CLEAN_PROMPT : "Enter or select the path to install to:");
  }
}

TEST_F(Limits, NamesOf20And21CharactersKeepTheirWholeIdentifiers) {
  const std::string name20 = "ABCDEFGHIJKLMNOP.TXT";
  const std::string name21 = "ABCDEFGHIJKLMNOPQ.TXT";
  ASSERT_EQ(name20.size(), 20u);
  ASSERT_EQ(name21.size(), 21u);
  const InstallerRun run =
      install(hardening_product({file(name20), file(name21)}), install_script());
  EXPECT_EQ(run.exitCode, 0) << run.errors;

  const std::optional<std::vector<object_store::StoredObject>> store = object_store::load_store();
  ASSERT_TRUE(store);
  std::vector<std::string> ids;
  for (const auto& object : *store) ids.push_back(object.objectId);
  for (const char* id : {"<ABCDEFGHIJKLMNOP_TXT_SHORTCUT>", "<ABCDEFGHIJKLMNOPQ_TXT_SHORTCUT>"}) {
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
  }
}

TEST_F(Limits, OutputPathsOf399And400Characters) {
  const std::string target = path_of_length(253) + "\\";  // the longest target path
  const std::string name399(399 - target.size(), 'N');
  const std::string name400(400 - target.size(), 'M');
  const InstallerRun run = install(hardening_product({file(name399, "399"), file(name400, "400")}),
                                   script_typing(target));

  EXPECT_EQ(run.exitCode, 2) << run.errors;
  const std::optional<std::string> installed = host_of(target + name399);
  ASSERT_TRUE(installed);
  std::ifstream in(*installed, std::ios::binary);
  std::string contents;
  std::getline(in, contents);
  EXPECT_EQ(contents, "399");
  EXPECT_TRUE(has_line(
      run, "Refused the file [" + name400 + "]: its path would be longer than 399 characters"));
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(*installed).parent_path()),
                          fs::directory_iterator()),
            1);

  // The object of the 399-character path names it whole; the refused file has none.
  const std::optional<std::vector<object_store::StoredObject>> store = object_store::load_store();
  ASSERT_TRUE(store);
  bool named = false;
  bool refusedNamed = false;
  for (const auto& object : *store) {
    named = named || object.setup.find(target + name399 + ";") != std::string::npos;
    refusedNamed = refusedNamed || object.setup.find(name400) != std::string::npos;
  }
  EXPECT_TRUE(named);
  EXPECT_FALSE(refusedNamed);
}

Bytes payload_of_files(int count) {
  Bytes file = korvpack::payload_head();
  korvpack::append(file, korvpack::make_text_record(layout::TAG_TITLE, "Tool"));
  korvpack::append(file,
                   korvpack::make_record(layout::TAG_LICENCE, korvpack::text_body("Free\r\n")));
  korvpack::append(file, korvpack::make_text_record(layout::TAG_DEFAULT_DIR, "\\TOOL"));
  for (int i = 1; i <= count; ++i) {
    const std::string name = "F" + std::to_string(i) + ".TXT";
    korvpack::append(file, korvpack::make_file_name_record(TIME_STAMP, name, 'T', name));
    const Bytes data = korvpack::compress_raw(name);
    korvpack::append(
        file, korvpack::make_record(
                  layout::TAG_FILE_DATA,
                  std::string_view(reinterpret_cast<const char*>(data.data()), data.size())));
  }
  Bytes installer(4, 's');
  korvpack::append(installer, file);
  korvpack::append_trailer(installer);
  return installer;
}

TEST_F(Limits, FortyFilesInstallAndAFortyFirstIsNamed) {
  for (const int count : {40, 41}) {
    SCOPED_TRACE(std::to_string(count) + " files");
    machine_.clear_installation();
    const InstallerRun run = install_bytes(payload_of_files(count), install_script());
    EXPECT_EQ(run.exitCode, count == 40 ? 0 : 2) << run.errors;
    // The walk meets the payload's last files first: the first one is left out.
    for (int i = 1; i <= count; ++i) {
      const bool left_out = count == 41 && i == 1;
      KORVI_GCC_FALSE_POSITIVE_BEGIN("-Wrestrict")  // GCC bug 105329: "x" + std::string at -O3
      EXPECT_EQ(fs::exists(machine_.target() / ("F" + std::to_string(i) + ".TXT")), !left_out) << i;
      KORVI_GCC_FALSE_POSITIVE_END
    }
    EXPECT_EQ(has_line(run, korvi::TOO_MANY_FILES_TEXT), count == 41);
  }
}

// A licence text of `length` characters: lines of 80 bytes with CR LF, the
// last line "TAIL0123456789Z" followed by as many "Y" as reach `length`.
std::string licence_of(std::size_t length) {
  std::string text;
  const std::string tail = "TAIL0123456789Z";
  for (int line = 0; text.size() + 80 + tail.size() <= 65535; ++line) {
    std::string number = std::to_string(line);
    text += "L" + std::string(4 - number.size(), '0') + number + std::string(73, 'x') + "\r\n";
  }
  text += tail;
  text += std::string(length - text.size(), 'Y');
  return text;
}

TEST_F(Limits, LicencesOf65535And65536Characters) {
  for (const std::size_t length : {std::size_t{65535}, std::size_t{65536}}) {
    SCOPED_TRACE(std::to_string(length) + " characters");
    korvpack::PackManifest m = hardening_product();
    m.licence = licence_of(length);  // no line end at its end: korvpack adds the zero byte
    ASSERT_EQ(korvpack::text_body(m.licence).size(), length + 1);
    const InstallerRun run = install(m, QUIT_SCRIPT);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const Lines lines = run.list_lines();
    ASSERT_EQ(lines.size(), 820u);
    EXPECT_EQ(lines.front(), "L0000" + std::string(73, 'x'));
    // A text holds at most 65535 characters: the 65536th is cut.
    EXPECT_EQ(lines.back(), "TAIL0123456789Z");
  }
}

// A raw DEFLATE stream of `copies` times `chunk` zero bytes, small: zlib
// packs the chunk once, flushed so that it stands alone and ends on a byte,
// and the copies follow one another, closed by an empty final block.
Bytes zeros_stream(std::size_t chunk, std::size_t copies) {
  const std::string zeros(chunk, '\0');
  z_stream z{};
  constexpr int RAW_DEFLATE_BITS = -15;
  constexpr int MEMORY_LEVEL = 8;
  EXPECT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, RAW_DEFLATE_BITS, MEMORY_LEVEL,
                         Z_DEFAULT_STRATEGY),
            Z_OK);
  Bytes packed(deflateBound(&z, chunk) + 16);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
  z.avail_in = static_cast<uInt>(chunk);
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  EXPECT_EQ(deflate(&z, Z_FULL_FLUSH), Z_OK);
  packed.resize(packed.size() - z.avail_out);
  deflateEnd(&z);
  Bytes stream;
  for (std::size_t i = 0; i < copies; ++i) korvpack::append(stream, packed);
  korvpack::append(stream, Bytes{0x03, 0x00});  // a final fixed block holding only its end
  return stream;
}

// The installed file at `path`, emptied behind the writer as it grows
// (holes punched into it), so that gigabytes written cost neither disk nor
// memory while its size stays what was written.
class HolePuncher {
 public:
  explicit HolePuncher(fs::path path) : path_(std::move(path)) {
    puncher_ = std::thread([this] {
      while (!done_) {
        punch();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  ~HolePuncher() {
    size();
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  HolePuncher(const HolePuncher&) = delete;
  HolePuncher& operator=(const HolePuncher&) = delete;

  // Stops the punching: the size of the file, 0 when the run made none.
  std::uint64_t size() {
    if (puncher_.joinable()) {
      done_ = true;
      puncher_.join();
    }
    struct ::stat status {};
    return ::stat(path_.c_str(), &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
  }

 private:
  void punch() {
    if (descriptor_ < 0) descriptor_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    struct ::stat status {};
    if (descriptor_ < 0 || ::fstat(descriptor_, &status) != 0 || status.st_size == 0) return;
    (void)::fallocate(descriptor_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, status.st_size);
  }

  fs::path path_;
  std::thread puncher_;
  std::atomic<bool> done_ = false;
  int descriptor_ = -1;
};

// 4.7 MB of DEFLATE that expand to 4.5 GiB: the count passes 32 bits.
TEST_F(Limits, AStreamExpandingPast4GiBIsCountedWhole) {
  constexpr std::size_t CHUNK = 8u << 20;
  constexpr std::size_t COPIES = 576;  // 4.5 GiB
  constexpr std::uint64_t EXPANDED = std::uint64_t{CHUNK} * COPIES;
  static_assert(EXPANDED > 0xFFFFFFFFull);
  const Bytes stream = zeros_stream(CHUNK, COPIES);
  Bytes bytes = {'s', 't', 'u', 'b'};
  korvpack::append(bytes, korvpack::payload_head());
  korvpack::append(bytes, korvpack::make_text_record(layout::TAG_TITLE, "Big"));
  korvpack::append(bytes,
                   korvpack::make_record(layout::TAG_LICENCE, korvpack::text_body("Free\r\n")));
  korvpack::append(bytes, korvpack::make_text_record(layout::TAG_DEFAULT_DIR, "\\BIG"));
  korvpack::append(bytes, korvpack::make_file_name_record(TIME_STAMP, "BIG.DAT", 'U', "Big"));
  korvpack::append(
      bytes, korvpack::make_record(
                 layout::TAG_FILE_DATA,
                 std::string_view(reinterpret_cast<const char*>(stream.data()), stream.size())));
  korvpack::append_trailer(bytes);

  HolePuncher file(machine_.target() / "BIG.DAT");
  const InstallerRun run = install_bytes(bytes, install_script());
  EXPECT_EQ(file.size(), EXPANDED);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_TRUE(has_line(
      run, "Copy of " + std::to_string(EXPANDED) + " bytes for C:\\TARGET\\BIG.DAT done."));
}

// The records after the title of the sparse installers below: the licence,
// the default directory and one small file.
Bytes far_product_records() {
  Bytes records;
  korvpack::append(records,
                   korvpack::make_record(layout::TAG_LICENCE, korvpack::text_body("Free\r\n")));
  korvpack::append(records, korvpack::make_text_record(layout::TAG_DEFAULT_DIR, "\\BIG"));
  korvpack::append(records, korvpack::make_file_name_record(TIME_STAMP, "FAR.TXT", 'T', "Far"));
  const Bytes data = korvpack::compress_raw("far away\r\n");
  korvpack::append(records,
                   korvpack::make_record(
                       layout::TAG_FILE_DATA,
                       std::string_view(reinterpret_cast<const char*>(data.data()), data.size())));
  return records;
}

// Ends `tail` with a trailer without its marker, so that the check answers
// at once (no read of the whole file) and the user goes on after the box.
void append_unmarked_trailer(Bytes& tail, std::uint64_t length) {
  korvpack::Trailer trailer = korvpack::make_trailer(0, static_cast<std::uint32_t>(length));
  trailer[0] = 'X';  // no marker
  tail.insert(tail.end(), trailer.begin(), trailer.end());
}

// Writes `head` at the start of `path` and `tail` at `tailAt`, a hole between
// them. Nothing when the file system does not keep the hole.
std::optional<fs::path> write_sparse(const fs::path& path, const Bytes& head, std::uint64_t tailAt,
                                     const Bytes& tail) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(head.data()),
              static_cast<std::streamsize>(head.size()));
    out.seekp(static_cast<std::streamoff>(tailAt));
    out.write(reinterpret_cast<const char*>(tail.data()),
              static_cast<std::streamsize>(tail.size()));
    if (!out) return std::nullopt;
  }
  struct stat status {};
  constexpr std::uint64_t MOST_BLOCK_BYTES = 16ull << 20;
  if (::stat(path.c_str(), &status) != 0 ||
      static_cast<std::uint64_t>(status.st_size) != tailAt + tail.size() ||
      static_cast<std::uint64_t>(status.st_blocks) * 512 > MOST_BLOCK_BYTES) {
    fs::remove(path);
    return std::nullopt;
  }
  return path;
}

// An installer file of `size` bytes, sparse: a hole where the program image
// would be, then the payload and an unmarked trailer.
std::optional<fs::path> sparse_installer(const fs::path& path, std::uint64_t size) {
  Bytes tail = korvpack::payload_head();
  korvpack::append(tail, korvpack::make_text_record(layout::TAG_TITLE, "Big"));
  korvpack::append(tail, far_product_records());
  append_unmarked_trailer(tail, size - layout::TRAILER_SIZE);
  return write_sparse(path, {}, size - tail.size(), tail);
}

// An installer whose title record holds `titleBytes`: 5000 letters, then a
// hole of zeros (sparse, so that hundreds of MB cost no disk), then the rest
// of the product and an unmarked trailer.
std::optional<fs::path> installer_with_long_title(const fs::path& path, std::uint32_t titleBytes) {
  const std::string letters(5000, 'T');
  Bytes head = {'s', 't', 'u', 'b'};
  korvpack::append(head, korvpack::payload_head());
  unsigned char word[4];
  layout::write_u32(word, layout::TAG_TITLE);
  head.insert(head.end(), word, word + 4);
  korvpack::append(head, letters);
  Bytes tail(4);
  layout::write_u32(tail.data(), titleBytes + layout::RECORD_OVERHEAD);
  korvpack::append(tail, far_product_records());
  const std::uint64_t tailAt = head.size() + titleBytes - letters.size();
  append_unmarked_trailer(tail, tailAt + tail.size());
  return write_sparse(path, head, tailAt, tail);
}

// A 300 MB title is cut where every title is, and the run's peak memory is
// that of a run with a short one.
TEST_F(Limits, AHugeTitleIsCutAndMemoryStaysFlat) {
  std::vector<long> peaks;
  for (const std::uint32_t titleBytes : {std::uint32_t{6000}, std::uint32_t{300} << 20}) {
    SCOPED_TRACE(std::to_string(titleBytes) + " bytes of title");
    machine_.clear_installation();
    const std::optional<fs::path> installer =
        installer_with_long_title(machine_.host_file("title-setup.exe"), titleBytes);
    if (!installer)
      GTEST_SKIP() << "the file system of " << machine_.root().path() << " keeps no sparse files";
    const InstallerRun run = run_installer_in_child(machine_.root(), *installer,
                                                    {install_script_after_box("Cancel"), ""});
    fs::remove(*installer);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(fs::exists(machine_.target() / "FAR.TXT"));
    const auto objects = run.lines_of("object");
    ASSERT_FALSE(objects.empty());
    EXPECT_EQ(objects.front().at(4),
              std::string(layout::MAX_SHORT_TEXT, 'T'));  // the folder's title
    peaks.push_back(run.peakMemoryKiB);
  }
  ASSERT_EQ(peaks.size(), 2u);
  constexpr long FLAT_KIB = 8 * 1024;
  EXPECT_LT(peaks[1] - peaks[0], FLAT_KIB)
      << "peak memory " << peaks[0] << " KiB, then " << peaks[1] << " KiB";
}

TEST_F(Limits, InstallerFilesOnBothSidesOf2GiB) {
  struct Case {
    std::uint64_t size;
    int exitCode;
    bool installed;
  } cases[] = {
      {layout::MAX_INSTALLER_SIZE - 1, 0, true},  // the last byte at 2^31 - 1
      {layout::MAX_INSTALLER_SIZE, 2, false},     // positions no longer fit a signed seek
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes");
    machine_.clear_installation();
    const std::optional<fs::path> installer =
        sparse_installer(machine_.host_file("big-setup.exe"), c.size);
    if (!installer)
      GTEST_SKIP() << "the file system of " << machine_.root().path() << " keeps no sparse files";
    const InstallerRun run = run_installer_in_process(machine_.root(), *installer,
                                                      {install_script_after_box("Cancel"), ""});
    fs::remove(*installer);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
    EXPECT_EQ(fs::exists(machine_.target() / "FAR.TXT"), c.installed);
    EXPECT_EQ(has_line(run, korvi::PAYLOAD_DAMAGED_TEXT), !c.installed);
  }
}

}  // namespace
}  // namespace korvi_test
