#include "app/installer_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "core/crc16.h"
#include "core/crc16_paths.h"
#include "core/shared_state.h"
#include "korvpack/installer_writer.h"
#include "korvpack/records.h"
#include "core/layout.h"
#include "platform/api/crt.h"
#include "support/host_file.h"
#include "support/random_bytes.h"
#include "support/temp_root.h"

namespace korvi {
namespace {

namespace fs = std::filesystem;
using korvpack::Bytes;

// Host files are reached through drive Z:, the host root.
std::string platform_path(const fs::path& host) {
  std::string path = "Z:" + host.string();
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// An installer file as korvpack writes it, a stub and two files of payload.
// Answers its bytes.
Bytes packed_installer(const fs::path& out, std::size_t programBytes = 7000) {
  korvpack::PackManifest manifest;
  manifest.title = "Check Tool";
  manifest.intro = "Welcome\r\n";
  manifest.licence = "Use it freely\r\n";
  manifest.defaultDir = "\\APPS\\CHECK";
  manifest.files.push_back(korvpack::file_from_contents(
      "CHECK.EXE", 'P', "Check", korvi_test::random_bytes(programBytes, 1), 0x40000000));
  manifest.files.push_back(korvpack::file_from_contents("README.TXT", 'T', "Read me",
                                                        std::string(3000, 'a'), 0x40000000));
  korvpack::BuildOptions options;
  options.stubBytes = korvi_test::random_bytes(5000, 2);
  const korvpack::BuildReport report = korvpack::build_installer(manifest, options, out);
  EXPECT_FALSE(report.problem) << report.problem;
  return korvi_test::read_host_bytes(out);
}

// Covered bytes of CRC 0: with no reflection and no final XOR, ending them
// with their own CRC, high byte first, clears the register.
Bytes zero_crc_file() {
  Bytes file = {'s', 't', 'u', 'b'};
  const std::uint16_t crc = crc16(file.data(), file.size());
  file.push_back(static_cast<unsigned char>(crc >> 8));
  file.push_back(static_cast<unsigned char>(crc & 0xFF));
  korvpack::append_trailer(file);
  return file;
}

class InstallerCheck : public ::testing::Test {
 protected:
  korvi_test::TempRoot root;
  fs::path folder = root.path() / "host";
  char targetPath[TARGET_PATH_SIZE] = {};

  void SetUp() override { fs::create_directories(folder); }

  std::string write(const std::string& name, const Bytes& bytes) {
    EXPECT_TRUE(korvpack::write_host_file(folder / name, bytes));
    return platform_path(folder / name);
  }
};

using Damage = std::function<void(Bytes&)>;

void flip(Bytes& file, std::size_t position) { file.at(position) ^= 0x5A; }

TEST_F(InstallerCheck, FilesKorvpackWroteAndDamagedCopies) {
  const Bytes good = packed_installer(folder / "good.exe");
  const std::size_t trailer = good.size() - layout::TRAILER_SIZE;
  constexpr std::size_t STUB_SIZE = 5000;  // PAYLOAD_MAGIC stands here
  const std::size_t titleRecord = STUB_SIZE + layout::MAGIC_SIZE;

  struct Case {
    std::string what;
    Damage damage;
    CheckResult expected;
  };
  const Case cases[] = {
      {"as written", [](Bytes&) {}, CheckResult::Ok},
      {"first byte of the code image", [](Bytes& f) { flip(f, 0); }, CheckResult::Mismatch},
      {"inside the code image", [](Bytes& f) { flip(f, 2048 + 17); }, CheckResult::Mismatch},
      {"last byte of the code image", [](Bytes& f) { flip(f, STUB_SIZE - 1); },
       CheckResult::Mismatch},
      {"payload magic", [&](Bytes& f) { flip(f, STUB_SIZE + 2); }, CheckResult::Mismatch},
      {"title record tag", [&](Bytes& f) { flip(f, titleRecord); }, CheckResult::Mismatch},
      {"title record length", [&](Bytes& f) { flip(f, titleRecord + 16); }, CheckResult::Mismatch},
      {"middle of the file data", [&](Bytes& f) { flip(f, (titleRecord + trailer) / 2); },
       CheckResult::Mismatch},
      {"last record length", [&](Bytes& f) { flip(f, trailer - 1); }, CheckResult::Mismatch},
      {"first marker byte", [&](Bytes& f) { flip(f, trailer); }, CheckResult::Mismatch},
      {"24th marker byte", [&](Bytes& f) { flip(f, trailer + 23); }, CheckResult::Mismatch},
      {"25th marker byte", [&](Bytes& f) { flip(f, trailer + 24); }, CheckResult::Ok},
      {"stored CRC", [&](Bytes& f) { flip(f, trailer + layout::TRAILER_CRC_OFFSET + 1); },
       CheckResult::Mismatch},
      {"stored length", [&](Bytes& f) { flip(f, trailer + layout::TRAILER_LENGTH_OFFSET); },
       CheckResult::Mismatch},
      {"all 19 free bytes",
       [&](Bytes& f) {
         for (std::size_t i = layout::TRAILER_FREE_OFFSET; i < layout::TRAILER_SIZE; ++i)
           flip(f, trailer + i);
       },
       CheckResult::Ok},
      {"bytes appended",
       [](Bytes& f) {
         f.insert(f.end(), {'x', 'y', 'z'});
       },
       CheckResult::Mismatch},
      {"one byte cut off", [](Bytes& f) { f.pop_back(); }, CheckResult::Mismatch},
      {"only a trailer: nothing covered",
       [](Bytes& f) {
         f = {};
         korvpack::append_trailer(f);
       },
       CheckResult::CannotOpen},
      {"shorter than a trailer", [](Bytes& f) { f.resize(layout::TRAILER_SIZE - 1); },
       CheckResult::Mismatch},
      {"empty file", [](Bytes& f) { f.clear(); }, CheckResult::Mismatch},
      {"stored CRC 0 that matches", [](Bytes& f) { f = zero_crc_file(); }, CheckResult::Ok},
      {"stored CRC 0 that does not match",
       [](Bytes& f) {
         f = zero_crc_file();
         flip(f, 0);
       },
       CheckResult::Mismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = good;
    c.damage(file);
    const std::string name = write("case.exe", file);
    EXPECT_EQ(check_installer_file(name.c_str(), targetPath), c.expected);
  }
}

// The check reads the file in several blocks and carries the register from
// one into the next: a change on either side of a block boundary, or in a
// later block, is seen, and a short last block is covered too.
TEST_F(InstallerCheck, DamageAcrossItsReadBlocks) {
  constexpr std::size_t block = CHECK_BUFFER_SIZE;
  // Random bytes do not compress: the file spans three blocks and a part.
  const Bytes good = packed_installer(folder / "big.exe", 3 * block + block / 2);
  ASSERT_GT(good.size(), 3 * block + layout::TRAILER_SIZE);
  EXPECT_EQ(check_installer_file(write("case.exe", good).c_str(), targetPath), CheckResult::Ok);
  const std::size_t positions[] = {block - 1, block, 2 * block + 5,
                                   good.size() - layout::TRAILER_SIZE - 1};
  for (const std::size_t position : positions) {
    SCOPED_TRACE(position);
    Bytes file = good;
    flip(file, position);
    EXPECT_EQ(check_installer_file(write("case.exe", file).c_str(), targetPath),
              CheckResult::Mismatch);
  }
}

// A large file's two halves are read on two threads and their registers
// combined: a change in either half or on either side of the split is seen,
// on every CRC path the CPU has, and a file cut short still cannot pass.
TEST_F(InstallerCheck, LargeFileReadInTwoHalves) {
  constexpr std::size_t covered = 9 * 1024 * 1024 + 4321;
  const std::string random = korvi_test::random_bytes(covered, 5);
  Bytes good(random.begin(), random.end());
  korvpack::append_trailer(good);
  const std::size_t middle = covered / 2;
  const std::size_t positions[] = {0,      middle - 70000, middle - 4321, middle - 4320,
                                   middle, middle + 65536, covered - 1};
  for (const Crc16Path path :
       {Crc16Path::Sliced, Crc16Path::Folded, Crc16Path::FoldedWide, Crc16Path::FoldedWidest}) {
    if (!crc16_path_available(path)) continue;
    SCOPED_TRACE(static_cast<int>(path));
    const std::string name = write("large.exe", good);
    EXPECT_EQ(check_installer_file(name.c_str(), targetPath, path), CheckResult::Ok);
    for (const std::size_t position : positions) {
      SCOPED_TRACE(position);
      Bytes file = good;
      flip(file, position);
      EXPECT_EQ(check_installer_file(write("large.exe", file).c_str(), targetPath, path),
                CheckResult::Mismatch);
    }
    Bytes cut = good;
    cut.erase(cut.begin() + static_cast<std::ptrdiff_t>(middle), cut.begin() + middle + 1);
    EXPECT_EQ(check_installer_file(write("large.exe", cut).c_str(), targetPath, path),
              CheckResult::Mismatch);
  }
}

TEST_F(InstallerCheck, LocatingTheFile) {
  const Bytes good = packed_installer(folder / "APP.EXE");
  write("TOOL.BIN.EXE", good);
  const std::string base = platform_path(folder);
  const std::string tooLong = base + "\\" + std::string(TARGET_PATH_SIZE - 4 - base.size(), 'N');
  struct Case {
    std::string name;
    CheckResult expected;
    std::string settledOn;  // empty: the name as given
  };
  const Case cases[] = {
      {base + "\\APP.EXE", CheckResult::Ok, ""},
      {base + "\\APP", CheckResult::Ok, base + "\\APP.EXE"},
      {base + "\\app", CheckResult::Ok, base + "\\app.EXE"},  // lookup ignores case
      {base + "\\TOOL.BIN", CheckResult::CannotOpen, ""},  // '.' fourth from the end: not extended
      {base + "\\MISSING", CheckResult::CannotOpen, ""},
      {base + "\\NOWHERE\\APP", CheckResult::CannotOpen, ""},
      {tooLong, CheckResult::CannotOpen, ""},  // with ".EXE" it would not fit
      {"", CheckResult::NoName, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(std::begin(targetPath), std::end(targetPath), '\0');
    EXPECT_EQ(check_installer_file(c.name.c_str(), targetPath), c.expected);

    const InstallerFileOpening opening = open_installer_file(c.name.c_str(), targetPath);
    EXPECT_EQ(opening.result, c.expected == CheckResult::Ok ? CheckResult::Ok : c.expected);
    if (opening.stream != nullptr) {
      EXPECT_EQ(std::string(opening.name), c.settledOn.empty() ? c.name : c.settledOn);
      crt::fclose(opening.stream);
    }
  }
  EXPECT_EQ(check_installer_file(nullptr, targetPath), CheckResult::NoName);
}

// The one-argument form builds the ".EXE" name in the shared state block, or
// in storage of its own while there is none.
TEST_F(InstallerCheck, StartUpFormUsesTheSharedTargetPath) {
  packed_installer(folder / "APP.EXE");
  const std::string name = platform_path(folder / "APP");
  SharedState* const previous = sharedState;
  sharedState = nullptr;
  EXPECT_EQ(check_installer_file(name.c_str()), CheckResult::Ok);

  SharedState state;
  sharedState = &state;
  EXPECT_EQ(check_installer_file(name.c_str()), CheckResult::Ok);
  sharedState = previous;
  EXPECT_EQ(std::string(state.targetPath), name + ".EXE");
}

}  // namespace
}  // namespace korvi
