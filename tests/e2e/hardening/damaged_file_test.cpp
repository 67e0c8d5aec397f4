// Damaged installer files: one small installer cut at every byte from its
// first record to its end, and changed at every byte of its records and its
// trailer, each file once as it stands (the corrupt-file box, answered
// Cancel, lets the wizard go on) and, for the records, once with a trailer
// made right for the damage (so that it reaches the reader unannounced).
// Every run installs with the same script and must end with a code the
// README documents, say plainly whether it installed everything, write
// nothing outside the target and keep what another product installed. Runs
// are in-process; a sample runs the real program, which must end normally,
// not by a signal.
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/layout.h"
#include "hardening_fixture.h"
#include "korvpack/installer_file.h"
#include "korvpack/installer_writer.h"
#include "korvpack/records.h"
#include "platform/files/path_view.h"
#include "support/in_process_run.h"
#include "support/installer_session.h"

namespace korvi_test {
namespace {

namespace fs = std::filesystem;
namespace layout = korvi::layout;
using korvpack::Bytes;

// The bytes with a trailer right for them behind.
Bytes closed_with_trailer(Bytes file) {
  korvpack::append_trailer(file);
  return file;
}

// The trailer replaced by the one right for the bytes in front of it.
Bytes with_trailer_recomputed(Bytes file) {
  file.resize(file.size() - layout::TRAILER_SIZE);
  return closed_with_trailer(std::move(file));
}

// Lines that name something not installed (the reader's, the extraction's,
// the wizard's summary and the desktop objects').
bool is_failure_line(const std::string& line) {
  for (const char* start : {"Not installed", "Incomplete", "Refused",
                            "Files of the package may be missing", "The installer file is damaged",
                            "This package holds more than 40 files", "Error creating"}) {
    if (line.rfind(start, 0) == 0) return true;
  }
  return false;
}

// "Copy of N bytes for PATH done.": each PATH with its N.
std::vector<std::pair<std::string, std::uintmax_t>> copied_files(
    const std::vector<std::string>& lines) {
  static const std::regex copied("Copy of ([0-9]+) bytes for (.*) done\\.");
  std::vector<std::pair<std::string, std::uintmax_t>> files;
  std::smatch match;
  for (const std::string& line : lines) {
    if (std::regex_match(line, match, copied))
      files.emplace_back(match[2].str(), std::stoull(match[1].str()));
  }
  return files;
}

enum class Box { Cancel, Ok };

class DamagedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    original_ = packed_bytes(small_product(), machine_.host_file("original.exe"));
    firstRecord_ = STUB_SIZE + layout::MAGIC_SIZE;
    recordsEnd_ = original_.size() - layout::TRAILER_SIZE;
  }

  // What went wrong in the run of `file`, or "" when nothing did.
  std::string problems_of(const Bytes& file, Box answer = Box::Cancel) {
    const fs::path installer = machine_.host_file("setup.exe");
    korvpack::write_host_file(installer, file);
    const bool boxShown = [&] {
      korvi::Result<korvpack::InstallerFile> opened = korvpack::InstallerFile::open(installer);
      return !opened ||
             korvpack::check_trailer(*opened).verdict != korvi::payload::TrailerVerdict::Match;
    }();
    const std::string script = !boxShown           ? install_script()
                               : answer == Box::Ok ? install_script_after_box("OK")
                                                   : install_script_after_box("Cancel");
    machine_.clear_installation();
    machine_.plant_bystanders();
    const InstallerRun run = run_installer_in_process(machine_.root(), installer, {script, ""});
    return judge(run, boxShown && answer == Box::Ok);
  }

  std::string judge(const InstallerRun& run, bool stopped) const {
    std::string problems;
    const auto note = [&](const std::string& problem) { problems += problem + "; "; };
    if (!run.errors.empty()) note("standard error: " + run.errors);
    for (const std::string& path : machine_.written_outside_target())
      note("written outside the target: " + path);
    for (const std::string& lost : machine_.bystanders_lost())
      note("another product's lost: " + lost);
    if (stopped) {
      if (run.exitCode != 1) note("exit code " + std::to_string(run.exitCode) + " after OK");
      if (std::distance(fs::directory_iterator(machine_.target()), fs::directory_iterator()) != 1) {
        note("installed after OK");
      }
      return problems;
    }
    // A clean end says so, an end with errors says that instead.
    const std::string prompt = last_prompt(run);
    if (run.exitCode == 0 && prompt != CLEAN_PROMPT)
      note("exit code 0 with the prompt [" + prompt + "]");
    if (run.exitCode == 2 && prompt != ERRORS_PROMPT)
      note("exit code 2 with the prompt [" + prompt + "]");
    if (run.exitCode != 0 && run.exitCode != 2) note("exit code " + std::to_string(run.exitCode));
    const std::vector<std::string> lines = run.list_lines();
    for (const std::string& line : lines) {
      if (run.exitCode != 2 && is_failure_line(line))
        note("a failure without exit code 2: " + line);
    }
    // Every file reported as copied holds the bytes the line gives.
    for (const auto& [path, size] : copied_files(lines)) {
      const std::optional<std::string> host = path_view::to_host(path);
      std::error_code error;
      if (!host || fs::file_size(*host, error) != size || error) note("not as reported: " + path);
    }
    return problems;
  }

  static constexpr std::size_t STUB_SIZE = 4;  // packed_bytes puts "stub" in front
  HardeningMachine machine_;
  Bytes original_;
  std::size_t firstRecord_ = 0;
  std::size_t recordsEnd_ = 0;
};

TEST_F(DamagedFiles, TheUndamagedFileInstallsCleanly) {
  EXPECT_EQ(problems_of(original_), "");
  EXPECT_TRUE(fs::exists(machine_.target() / "A.TXT"));
  EXPECT_TRUE(fs::exists(machine_.target() / "B.EXE"));
}

TEST_F(DamagedFiles, CutAtEveryByteFromTheFirstRecord) {
  for (std::size_t length = firstRecord_; length < original_.size(); ++length) {
    const Bytes cut(original_.begin(), original_.begin() + static_cast<std::ptrdiff_t>(length));
    SCOPED_TRACE("cut to " + std::to_string(length) + " bytes");
    EXPECT_EQ(problems_of(cut), "");
    EXPECT_EQ(problems_of(closed_with_trailer(cut)), "") << "closed with a trailer";
  }
}

TEST_F(DamagedFiles, ChangedAtEveryByteOfTheRecordsAndTheTrailer) {
  const unsigned char changes[] = {0x01, 0xFF};  // an off-by-one in a length; every bit of a byte
  for (std::size_t pos = firstRecord_; pos < original_.size(); ++pos) {
    for (const unsigned char change : changes) {
      Bytes changed = original_;
      changed[pos] = static_cast<unsigned char>(changed[pos] ^ change);
      SCOPED_TRACE("byte " + std::to_string(pos) + " xor " + std::to_string(change));
      EXPECT_EQ(problems_of(changed), "");
      if (pos < recordsEnd_) {
        EXPECT_EQ(problems_of(with_trailer_recomputed(changed)), "") << "trailer recomputed";
      }
    }
  }
}

TEST_F(DamagedFiles, OkInTheCorruptFileBoxStopsBeforeAnythingIsWritten) {
  for (std::size_t length = firstRecord_; length < original_.size(); length += 7) {
    const Bytes cut(original_.begin(), original_.begin() + static_cast<std::ptrdiff_t>(length));
    SCOPED_TRACE("cut to " + std::to_string(length) + " bytes");
    EXPECT_EQ(problems_of(cut, Box::Ok), "");
  }
}

// The same damage behind the real program, which runs as its own process.
TEST_F(DamagedFiles, TheRealProgramEndsNormallyOnASample) {
  const fs::path installer = pack_installer(machine_.root(), small_product(), "real-setup.exe");
  ASSERT_FALSE(HasFailure());
  const Bytes real = read_host_bytes(installer);
  const std::size_t payloadStart = real.size() - (original_.size() - STUB_SIZE);
  const std::size_t payloadSize = original_.size() - STUB_SIZE;

  struct Case {
    std::string what;
    Bytes file;
    std::string script;
  };
  std::vector<Case> cases;
  for (const std::size_t offset : {std::size_t{10}, payloadSize - 20}) {
    Bytes cut(real.begin(), real.begin() + static_cast<std::ptrdiff_t>(payloadStart + offset));
    cases.push_back(
        {"cut at payload byte " + std::to_string(offset), cut, install_script_after_box("Cancel")});
  }
  for (const std::size_t offset : {payloadSize / 2}) {
    Bytes changed = real;
    changed[payloadStart + offset] ^= 0xFF;
    cases.push_back({"payload byte " + std::to_string(offset) + " changed, trailer recomputed",
                     with_trailer_recomputed(changed), install_script()});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    korvpack::write_host_file(installer, c.file);
    machine_.clear_installation();
    machine_.plant_bystanders();
    const InstallerRun run = run_installer_file(machine_.root(), installer, {c.script, ""});
    EXPECT_EQ(run.signal, 0);
    EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 2) << run.exitCode;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(judge(run, false), "");
  }
}

}  // namespace
}  // namespace korvi_test
