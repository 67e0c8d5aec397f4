// The real installer file, packed from the korvinst program and a payload,
// run headless with a script: what the user saw (the transcript), the exit
// code, and what landed on the emulated drive.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include "core/layout.h"
#include "korvpack/installer_writer.h"
#include "korvpack/records.h"
#include "platform/files/path_view.h"
#include "support/host_file.h"
#include "support/installer_session.h"
#include "support/shell_quote.h"
#include "support/temp_root.h"
#include "support/tool_product.h"

namespace korvi_test {
namespace {

namespace fs = std::filesystem;
namespace layout = korvi::layout;
using korvpack::Bytes;
using Lines = std::vector<std::string>;

// Builds installers inside a temporary directory, runs them and compares the transcript, exit code
// and files with expectations put together from small line lists. A test prepares the emulated
// drive first, then gets an installer from pack, or from compose when it needs records that
// korvpack refuses, and hands it to run with a script and an optional fault. The returned
// InstallerRun is queried by dialog and control number or by the kind of transcript entry. Files
// are extracted from the last one packed to the first, so expected lists and counted faults follow
// that reversed order.
const std::string LICENCE = "Licence of the tool\r\n\r\nUse it well\r\n";
// The last line keeps its CR while the lines before it lose theirs, so the expectation pins how
// the closing CR LF of the text reaches the list. The intro text, expected as "The tool, version
// 1\r", ends the same way.
const Lines LICENCE_LINES = {"Licence of the tool", "", "Use it well\r"};
const Lines ACCEPTED_LINES = {"The licence agreement was accepted",
                              "The next step will ask for a path to install to."};
const Lines CLOSING_LINES = {"A program group has been created on your desktop,",
                             "Press End to exit"};
// The trailing backslash lets a file name be appended directly, as the messages do. The path field
// shows the same directory without it.
const std::string TARGET = "C:\\APPS\\TOOL\\";
const std::string CLEAN_PROMPT = "The installation completed without error.";
// This prompt goes with exit code 2, CLEAN_PROMPT with exit code 0. The tests check both, so the
// window and the exit code cannot drift apart.
const std::string ERRORS_PROMPT = "The installation completed with errors, see the messages";

// Next through every step into an existing directory, then END.
const std::string INSTALL_SCRIPT =
    "press Next>>\npress Next>>\npress Next>>\npress Next>>\npress END\n";

// The name serves both as the file's name in the package and as the title of its object. The stamp
// is in seconds, compared later with the modification time found on the drive.
struct Packed {
  std::string name;
  std::string contents;
  std::uint32_t timeStamp;
};

// Sizes and order matter to the fault tests. README.TXT is the only one under 1000 bytes, so
// "write:1000" cuts just the other two, and it is second from either end, so "utime:2" hits it.
// Changing either means changing those tests.
const std::vector<Packed> THREE_FILES = {
    {"TOOL.EXE", std::string(50000, 'x') + "tool", 0x40000000},
    {"README.TXT", "Read me\r\n", 1600000000},
    {"TOOL.INF", std::string(70000, 'i'), 1700000000},
};

// An empty list is valid and gives a package with texts and a default directory but no files.
korvpack::PackManifest manifest_of(const std::vector<Packed>& packed) {
  std::vector<korvpack::PackFile> files;
  for (const Packed& p : packed)
    files.push_back(korvpack::file_from_contents(p.name, 'P', p.name, p.contents, p.timeStamp));
  return tool_product(LICENCE, std::move(files));
}

// True when `part` occurs in `whole` in this order, not necessarily adjacent.
template <typename T>
bool in_order(const std::vector<T>& whole, const std::vector<T>& part) {
  // The search resumes behind the previous match, so a value wanted twice has to occur twice: {50,
  // 30, 50} is not found in {50, 30}. An empty `part` is always found.
  auto at = whole.begin();
  for (const T& wanted : part) {
    at = std::find(at, whole.end(), wanted);
    if (at == whole.end()) return false;
    ++at;
  }
  return true;
}

Lines join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Every regular file under `folder`, as paths relative to it.
std::vector<std::string> files_under(const fs::path& folder) {
  std::vector<std::string> found;
  // A folder that was never made counts as empty, so tests can assert that nothing landed on a
  // drive whose directory may not exist.
  if (!fs::exists(folder)) return found;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    if (item.is_regular_file()) found.push_back(fs::relative(item.path(), folder).generic_string());
  }
  // Directory iteration has no defined order; sorting makes the result comparable with a literal
  // list.
  std::sort(found.begin(), found.end());
  return found;
}

// GoogleTest makes a new fixture object for each test, so each one has its own root_ and starts
// without files from another test.
class InstallerEndToEnd : public ::testing::Test {
 protected:
  fs::path host(const std::string& name) const { return root_.path() / "host" / name; }
  fs::path drive_c() const { return root_.path() / "drive_c"; }

  fs::path pack(const korvpack::PackManifest& m, const std::string& name = "tool-setup.exe") {
    return pack_installer(root_, m, name);
  }

  // The korvinst program, the head, `records` and a matching trailer: for
  // payloads that korvpack refuses to write.
  fs::path compose(const Bytes& records, const std::string& name = "odd-setup.exe") {
    // The parts must stand in this order: program, payload head, records, trailer. The trailer
    // comes last because it is made from the bytes in front of it; anything appended later would
    // leave it out of step with the file.
    const std::string stub = read_host_file(KORVINST_PATH);
    Bytes bytes(stub.begin(), stub.end());
    korvpack::append(bytes, korvpack::payload_head());
    korvpack::append(bytes, records);
    korvpack::append_trailer(bytes);
    // host("") names the folder itself, which has to exist before the file can be written into it.
    fs::create_directories(host(""));
    // An EXPECT, since the fatal ASSERT macros return without a value and do not compile in a
    // function that returns a path.
    EXPECT_TRUE(korvpack::write_host_file(host(name), bytes));
    return host(name);
  }

  // `fail` names one fault and a number, as in "write:1000" or "create-object:1"; left empty, the
  // run has no injected fault.
  InstallerRun run(const fs::path& installer, const std::string& script,
                   const std::string& fail = "") {
    return run_installer_file(root_, installer, {script, fail});
  }

  // With the directory in place, Next in the target step goes straight on. A missing one brings a
  // question first, which the script would have to answer with Yes.
  void make_target() const { fs::create_directories(drive_c() / "APPS" / "TOOL"); }

  TempRoot root_;
};

// The pair of messages for a file whose output could be opened. `bytes` is the count written, not
// the size packed, so a damaged or cut file is expected with a smaller number, even 0.
Lines installing(const std::string& name, std::size_t bytes) {
  return {"Installing " + TARGET + name,
          "Copy of " + std::to_string(bytes) + " bytes for " + TARGET + name + " done."};
}

// The lines of THREE_FILES' extraction, the last file first.
Lines three_files_lines() {
  // The counts are the unpacked sizes: 9 is "Read me" with its CR LF, and 50004 is 50000 letters
  // plus the four of "tool".
  return join(
      {installing("TOOL.INF", 70000), installing("README.TXT", 9), installing("TOOL.EXE", 50004)});
}

// The message list of a clean installation of THREE_FILES.
Lines three_files_installed() {
  return join({LICENCE_LINES,
               ACCEPTED_LINES,
               {"The program will be installed in [" + TARGET + "] "},
               three_files_lines(),
               CLOSING_LINES});
}

TEST_F(InstallerEndToEnd, ThreeFilesIntoAnExistingDirectory) {
  make_target();
  // `this->` is needed here and in the other tests: the variable `run` is already in scope in its
  // own initializer and hides the method of the same name.
  const InstallerRun run = this->run(pack(manifest_of(THREE_FILES)), INSTALL_SCRIPT);

  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.list_lines(), three_files_installed());
  EXPECT_EQ(run.texts_of(100, 103), Lines{"The tool, version 1\r"});
  EXPECT_EQ(run.texts_of(100, 117), Lines{"C:\\APPS\\TOOL"});
  EXPECT_EQ(run.texts_of(100, 1), Lines{"END"});
  EXPECT_EQ(run.texts_of(100, 104).back(), CLEAN_PROMPT);
  // The bar stands at 50 before extraction and moves 13 points for each of the three files, to 63,
  // 76 and 89, before the closing 100. in_order tolerates further positions in between.
  const std::vector<long> bar = run.bar_ends();
  EXPECT_TRUE(
      in_order(bar, {wizard_bar_end(10), wizard_bar_end(30), wizard_bar_end(50), wizard_bar_end(63),
                     wizard_bar_end(76), wizard_bar_end(89), wizard_bar_end(100)}));
  EXPECT_EQ(run.lines_of("exit").back(), (TranscriptFields{"exit", "0"}));

  for (const Packed& p : THREE_FILES) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(read_host_file(drive_c() / "APPS" / "TOOL" / p.name), p.contents);
    EXPECT_EQ(modified_time(drive_c() / "APPS" / "TOOL" / p.name), static_cast<long>(p.timeStamp));
  }
  // Lists the whole drive, not just the target, so a stray temporary file or a file in another
  // directory would fail the test.
  EXPECT_EQ(files_under(drive_c()),
            (std::vector<std::string>{"APPS/TOOL/README.TXT", "APPS/TOOL/TOOL.EXE",
                                      "APPS/TOOL/TOOL.INF"}));
}

TEST_F(InstallerEndToEnd, PreviousInLicenceAcceptedAddsTheAcceptanceAgain) {
  // Next, Next (target step), Previous (back to LicenceAccepted), Previous
  // again in LicenceAccepted; then Next shows the target step once more.
  const InstallerRun run =
      this->run(pack(manifest_of(THREE_FILES)),
                "press Next>>\npress Next>>\npress <<Previous\npress 105\npress Next>>\n"
                "press Cancel\npress Yes\n");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  // One acceptance comes from the first Next and one from each of the two Previous presses. The
  // Next presses that lead to the target step add no line.
  EXPECT_EQ(run.list_lines(),
            join({LICENCE_LINES, ACCEPTED_LINES, ACCEPTED_LINES, ACCEPTED_LINES}));
  // The path field is filled each time the target step is entered, hence the same text twice.
  EXPECT_EQ(run.texts_of(100, 117), (Lines{"C:\\APPS\\TOOL", "C:\\APPS\\TOOL"}));
  EXPECT_TRUE(files_under(drive_c()).empty());
}

TEST_F(InstallerEndToEnd, PreviousInInstallationOffersTheDefaultPathAgain) {
  make_target();
  // OTHER has to exist too, or the Next after typing it would bring the question about a missing
  // directory and the script would be out of step.
  fs::create_directories(drive_c() / "OTHER");
  const InstallerRun run =
      this->run(pack(manifest_of(THREE_FILES)),
                "press Next>>\npress Next>>\ntype 117 C:\\OTHER\npress Next>>\n"
                "press <<Previous\npress Next>>\npress Next>>\npress END\n");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  // Three texts in order: the default on entry, the typed path, and the default again after
  // Previous. The typed path is not remembered.
  EXPECT_EQ(run.texts_of(100, 117), (Lines{"C:\\APPS\\TOOL", "C:\\OTHER", "C:\\APPS\\TOOL"}));
  EXPECT_TRUE(in_order(run.list_lines(), {"The program will be installed in [C:\\OTHER\\] ",
                                          "The program will be installed in [" + TARGET + "] "}));
  EXPECT_TRUE(
      in_order(run.bar_ends(), {wizard_bar_end(50), wizard_bar_end(30), wizard_bar_end(50)}));
  // Accepting OTHER only announced it. Files are written on the Next after that, by which time the
  // target is the default directory again.
  EXPECT_TRUE(files_under(drive_c() / "OTHER").empty());
  EXPECT_EQ(files_under(drive_c() / "APPS" / "TOOL").size(), 3u);
}

TEST_F(InstallerEndToEnd, HelpInEveryStateAddsItsText) {
  make_target();
  const InstallerRun run =
      this->run(pack(manifest_of(THREE_FILES)),
                "press Help\npress Next>>\npress Help\npress Next>>\npress Help\n"
                "press Next>>\npress Help\npress Next>>\npress Help\npress END\n");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const Lines licenceHelp = {"You have to accept the licence agreement before",
                             "being able to continue installation."};
  const Lines targetHelp = {"Enter a path for the application files",
                            "If the path does'nt exist, it will be", "created for you."};
  const Lines finishedHelp = {
      "The installation completed and a folder has been created on your desktop",
      "You can move or copy this folder to another location."};
  // Help is pressed five times. The second press, after the licence was accepted but before the
  // path field appears, already gives the target text, so that text stands twice in a row. The
  // fourth adds only "The installation will be done".
  EXPECT_EQ(
      run.list_lines(),
      join({LICENCE_LINES,
            licenceHelp,
            ACCEPTED_LINES,
            targetHelp,
            targetHelp,
            {"The program will be installed in [" + TARGET + "] ", "The installation will be done"},
            three_files_lines(),
            CLOSING_LINES,
            finishedHelp}));
}

// Previous is disabled until the target step and hidden from the
// installation on; the field and Browse show only in the target step, and
// a step back from it hides them without lowering the bar. In the last
// step Cancel still asks, and END ends without a question.
TEST_F(InstallerEndToEnd, PreviousFieldAndBrowseFollowTheSteps) {
  make_target();
  const InstallerRun run = this->run(pack(manifest_of(THREE_FILES)),
                                     "press Next>>\npress Next>>\npress <<Previous\npress Next>>\n"
                                     "press Next>>\npress Next>>\npress Cancel\npress No\n"
                                     "press END\n");
  EXPECT_EQ(run.exitCode, 0) << run.errors;

  Lines changes;
  for (const TranscriptFields& fields : run.transcript) {
    // A show or enable entry has four fields: kind, dialog, control, and 1 or 0. Dialog 100 is the
    // wizard; 105 is Previous, 117 the path field and 118 Browse. Checking the size first keeps
    // the indexing within shorter entries.
    const bool control = fields.size() == 4 && fields[1] == "100" &&
                         (fields[2] == "105" || fields[2] == "117" || fields[2] == "118");
    if (control && (fields[0] == "show" || fields[0] == "enable")) {
      changes.push_back(fields[0] + " " + fields[2] + " " + fields[3]);
    }
  }
  const Lines hidden = {"show 117 0", "show 118 0"};
  const Lines shown = {"show 117 1", "show 118 1"};
  // An exact comparison, not in_order: a superfluous show or enable fails as well. Previous is
  // enabled just once, so it stays enabled after the step back.
  EXPECT_EQ(changes, join({hidden,
                           {"enable 105 0"},  // the dialog opens in the licence step
                           shown,
                           {"enable 105 1"},   // Next: the target step
                           hidden,             // Previous: back to the accepted licence
                           shown,              // Next: the target step again
                           hidden,             // Next: the existing directory is accepted
                           {"show 105 0"}}));  // Next: installed

  // Once at 30, the bar never falls back, the step back included.
  const std::vector<long> bar = run.bar_ends();
  const auto atTargetStep = std::find(bar.begin(), bar.end(), wizard_bar_end(30));
  // Without this assertion a bar that never reached 30 would pass, because all_of is true for an
  // empty range.
  ASSERT_NE(atTargetStep, bar.end());
  EXPECT_TRUE(
      std::all_of(atTargetStep, bar.end(), [](long end) { return end >= wizard_bar_end(30); }));
  EXPECT_EQ(bar.back(), wizard_bar_end(100));
  EXPECT_EQ(run.texts_of(5003, 5004),
            Lines{"Are you sure you want to quit the installation program ?"});
  // The question, dialog 5003, closes with 0 for No and leaves the wizard open; only END closes
  // dialog 100. The question text is expected once, so END asked nothing.
  EXPECT_TRUE(in_order(run.lines_of("dialog-close"),
                       {{"dialog-close", "5003", "0"}, {"dialog-close", "100", "0"}}));
  EXPECT_EQ(files_under(drive_c() / "APPS" / "TOOL").size(), 3u);
}

TEST_F(InstallerEndToEnd, CancelAsksAndOnlyYesQuits) {
  const InstallerRun run =
      this->run(pack(manifest_of(THREE_FILES)),
                "press Cancel\npress No\npress Next>>\npress Cancel\npress Yes\n");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const Lines question = {"Are you sure you want to quit the installation program ?",
                          "Are you sure you want to quit the installation program ?"};
  EXPECT_EQ(run.texts_of(5003, 5004), question);
  // The question closes with 0 for No and 1 for Yes, and the wizard closes only after the Yes.
  // Quitting this way still ends with exit code 0.
  EXPECT_TRUE(in_order(run.lines_of("dialog-close"), {{"dialog-close", "5003", "0"},
                                                      {"dialog-close", "5003", "1"},
                                                      {"dialog-close", "100", "0"}}));
  // No did not quit: Next still accepted the licence in between.
  EXPECT_EQ(run.list_lines(), join({LICENCE_LINES, ACCEPTED_LINES}));
  EXPECT_TRUE(files_under(drive_c()).empty());
}

TEST_F(InstallerEndToEnd, PayloadWithoutFilesFinishes) {
  make_target();
  const InstallerRun run = this->run(pack(manifest_of({})), INSTALL_SCRIPT);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  // With no files the closing lines follow the target line directly, and the empty package counts
  // as a clean installation, not as an error.
  EXPECT_EQ(run.list_lines(), join({LICENCE_LINES,
                                    ACCEPTED_LINES,
                                    {"The program will be installed in [" + TARGET + "] "},
                                    CLOSING_LINES}));
  EXPECT_TRUE(in_order(run.bar_ends(), {wizard_bar_end(50), wizard_bar_end(100)}));
  EXPECT_EQ(run.texts_of(100, 104).back(), CLEAN_PROMPT);
}

TEST_F(InstallerEndToEnd, NoDefaultDirectoryOffersTheBootDriveAlone) {
  // The package holds a licence record and nothing else, so there is no default directory to join
  // to the drive and the field shows just "C:".
  const InstallerRun run = this->run(compose(korvpack::make_record(layout::TAG_LICENCE, LICENCE)),
                                     "press Next>>\npress Next>>\n"
                                     "press Cancel\npress Yes\n");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.texts_of(100, 117), Lines{"C:"});
}

// ---- The corrupt-file box ---------------------------------------------------

class CorruptFile : public InstallerEndToEnd {
 protected:
  fs::path damaged() {
    const fs::path file = pack(manifest_of(THREE_FILES));
    std::string bytes = read_host_file(file);
    // The offset is counted from the end: past the trailer, then ten bytes further back. A single
    // flipped bit is enough to bring up the box, and the file keeps its size.
    bytes[bytes.size() - layout::TRAILER_SIZE - 10] ^= 0x01;  // inside the last file's data
    EXPECT_TRUE(korvpack::write_host_file(file, bytes));
    return file;
  }
};

TEST_F(CorruptFile, OkStopsWithExitCode1) {
  const fs::path file = damaged();
  const InstallerRun run = this->run(file, "press OK\n");
  EXPECT_EQ(run.exitCode, 1) << run.errors;
  const auto boxes = run.lines_of("msgbox");
  // Fatal, because the checks below index the first box.
  ASSERT_EQ(boxes.size(), 1u);
  // The transcript holds the path as the emulated machine sees it, so the host path is converted
  // before comparing.
  EXPECT_EQ(boxes[0][1], path_view::from_host(file.string()));  // the program name as given
  EXPECT_EQ(boxes[0][2],
            "This program file is corrupt, this may be caused by a virus or a download error, "
            "Press OK to stop "
            "operations");
  EXPECT_EQ(boxes[0][3], "4161");
  EXPECT_EQ(boxes[0][4], "1");
  // OK ends the run before the wizard appears, so no dialog may have been opened at all.
  EXPECT_TRUE(run.lines_of("dialog-open").empty());
}

TEST_F(CorruptFile, CancelOpensTheWizardAllTheSame) {
  const InstallerRun run =
      this->run(damaged(), "press Cancel\npress Next>>\npress Cancel\npress Yes\n");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.lines_of("msgbox").size(), 1u);
  EXPECT_EQ(run.list_lines(), join({LICENCE_LINES, ACCEPTED_LINES}));
}

// ---- Damaged and hostile payloads ---------------------------------------------

Bytes text_records() {
  Bytes all;
  korvpack::append(all, korvpack::make_text_record(layout::TAG_TITLE, "Tool"));
  korvpack::append(all, korvpack::make_record(layout::TAG_INTRO, "The tool, version 1\r\n"));
  korvpack::append(all, korvpack::make_record(layout::TAG_LICENCE, LICENCE));
  korvpack::append(all, korvpack::make_text_record(layout::TAG_DEFAULT_DIR, "\\APPS\\TOOL"));
  return all;
}

// Writes a name record and directly behind it the data record that belongs to it. The data is
// stored exactly as given, so a test can plant a broken stream. The stamp is the same for each
// file, and the extraction test compares against it.
void append_file(Bytes& all, const std::string& name, const Bytes& data) {
  korvpack::append(all, korvpack::make_file_name_record(0x40000000, name, 'P', name));
  korvpack::append(all,
                   korvpack::make_record(
                       layout::TAG_FILE_DATA,
                       std::string_view(reinterpret_cast<const char*>(data.data()), data.size())));
}

// The overload for intact files, which compresses first. A string literal converts to std::string
// and lands here, whereas a Bytes argument goes to the overload above and stays as it is.
void append_file(Bytes& all, const std::string& name, const std::string& contents) {
  append_file(all, name, korvpack::compress_raw(contents));
}

TEST_F(InstallerEndToEnd, DamagedStreamIsNamedAndExitsWith2) {
  make_target();
  Bytes records = text_records();
  append_file(records, "GOOD.TXT", "good\r\n");
  // Appended last and so extracted first, which shows that the damaged file does not stop GOOD.TXT
  // after it.
  append_file(records, "BAD.BIN", Bytes(16, 0xFF));  // a final block of the reserved type 3
  const InstallerRun run = this->run(compose(records), INSTALL_SCRIPT);
  EXPECT_EQ(run.exitCode, 2) << run.errors;
  // The file is opened before its stream proves bad, so it still gets its pair of messages, with 0
  // bytes. The reason follows only after all files are done, and the desktop group is created all
  // the same.
  EXPECT_EQ(
      run.list_lines(),
      join({LICENCE_LINES,
            ACCEPTED_LINES,
            {"The program will be installed in [" + TARGET + "] "},
            installing("BAD.BIN", 0),
            installing("GOOD.TXT", 6),
            {"Incomplete: " + TARGET + "BAD.BIN (its packed data is damaged, decoder result 2)"},
            CLOSING_LINES}));
  EXPECT_EQ(run.texts_of(100, 104).back(), ERRORS_PROMPT);
  EXPECT_EQ(read_host_file(drive_c() / "APPS" / "TOOL" / "GOOD.TXT"), "good\r\n");
}

// Streams at the edges of extraction, and a file of the same name already in
// the target: every file gets its time stamp and access time 0.
TEST_F(InstallerEndToEnd, ExtractionEdgesKeepTheirFilesAndTimes) {
  make_target();
  // The temporary stream is closed at the end of this statement, so all 5000 bytes are on the
  // drive before the run. The file must shrink to the 3 bytes of "new"; an output file that was
  // not truncated would keep a tail of old letters.
  std::ofstream(drive_c() / "APPS" / "TOOL" / "OLD.TXT", std::ios::binary)
      << std::string(5000, 'o');
  Bytes records = text_records();
  append_file(records, "OLD.TXT", "new");
  // In the deflate format the low bits of 0x03 read 1 for the final block and 01 for fixed codes,
  // and the seven zero bits after them are the end-of-block code. The stream is valid and yields
  // no bytes, so unlike NOTHING.BIN it is not reported.
  append_file(records, "EMPTY.TXT",
              Bytes{0x03, 0x00});                // one final fixed block holding only its end
  append_file(records, "NOTHING.BIN", Bytes{});  // no compressed bytes: a block of type 3
  const InstallerRun run = this->run(compose(records), INSTALL_SCRIPT);

  EXPECT_EQ(run.exitCode, 2) << run.errors;
  EXPECT_TRUE(in_order(run.list_lines(),
                       join({installing("NOTHING.BIN", 0),
                             installing("EMPTY.TXT", 0),
                             installing("OLD.TXT", 3),
                             {"Incomplete: " + TARGET +
                              "NOTHING.BIN (its packed data is damaged, decoder result 2)"}})));
  const struct {
    const char* name;
    std::string contents;
  } files[] = {{"OLD.TXT", "new"}, {"EMPTY.TXT", ""}, {"NOTHING.BIN", ""}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const fs::path path = drive_c() / "APPS" / "TOOL" / f.name;
    // Before the file is read, which would move its access time.
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The stamp that append_file gives each record. NOTHING.BIN has it too, although its data was
    // reported as damaged.
    EXPECT_EQ(status.st_mtime, 0x40000000);
    EXPECT_EQ(status.st_atime, 0);
    EXPECT_EQ(read_host_file(path), f.contents);
  }
}

TEST_F(InstallerEndToEnd, FullDiskIsNamedAndExitsWith2) {
  make_target();
  // The limit counts per file: TOOL.INF stops at 1000 bytes, yet README.TXT after it still gets
  // all of its 9.
  const InstallerRun run = this->run(pack(manifest_of(THREE_FILES)), INSTALL_SCRIPT, "write:1000");
  EXPECT_EQ(run.exitCode, 2) << run.errors;
  EXPECT_TRUE(
      in_order(run.list_lines(),
               join({installing("TOOL.INF", 1000),
                     installing("README.TXT", 9),
                     installing("TOOL.EXE", 1000),
                     {"Incomplete: " + TARGET + "TOOL.INF (writing failed, the disk may be full)",
                      "Incomplete: " + TARGET + "TOOL.EXE (writing failed, the disk may be full)"},
                     CLOSING_LINES})));
  EXPECT_EQ(run.texts_of(100, 104).back(), ERRORS_PROMPT);
  // The part that was written stays on the drive; an incomplete file is reported, not removed.
  EXPECT_EQ(read_host_file(drive_c() / "APPS" / "TOOL" / "TOOL.INF"), std::string(1000, 'i'));
  EXPECT_EQ(read_host_file(drive_c() / "APPS" / "TOOL" / "README.TXT"), "Read me\r\n");
}

// A file whose times cannot be set is installed whole all the same: the run
// reads as a clean one, only that file keeps the time of its writing.
TEST_F(InstallerEndToEnd, ALostTimeStampIsNoFailure) {
  make_target();
  // Extraction runs TOOL.INF, README.TXT, TOOL.EXE, so the second time stamp to be set is that of
  // README.TXT.
  const InstallerRun run = this->run(pack(manifest_of(THREE_FILES)), INSTALL_SCRIPT, "utime:2");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.list_lines(), three_files_installed());
  EXPECT_EQ(run.texts_of(100, 104).back(), CLEAN_PROMPT);
  for (const Packed& p : THREE_FILES) {
    SCOPED_TRACE(p.name);
    const fs::path path = drive_c() / "APPS" / "TOOL" / p.name;
    EXPECT_EQ(read_host_file(path), p.contents);
    const bool stamped = modified_time(path) == static_cast<long>(p.timeStamp);
    // Checks both directions: the other two files must carry their stamp, and README.TXT must not,
    // which proves that the fault really struck.
    EXPECT_EQ(stamped, p.name != std::string("README.TXT"));
  }
}

// A link left at a file's name in the drive is replaced by the installed
// file, never written through (its target outside the machine keeps its
// bytes and times, a missing target is not made); a directory link the
// owner made (here the target directory itself) is followed.
TEST_F(InstallerEndToEnd, LinksAtFileNamesAreReplacedDirectoryLinksFollowed) {
  const fs::path owners = root_.path() / "owners" / "tool";
  fs::create_directories(owners);
  fs::create_directories(drive_c() / "APPS");
  fs::create_directory_symlink(owners, drive_c() / "APPS" / "TOOL");
  const fs::path victim = root_.path() / "outside" / "victim.txt";
  root_.write_file(victim, "host file");
  // Moved a day back, so that a write through the link would show as a newer time even within a
  // coarse clock step.
  fs::last_write_time(victim, fs::file_time_type::clock::now() - std::chrono::hours(24));
  // Read back instead of reusing the value just set, since the file system may store it with less
  // precision.
  const auto victimTime = fs::last_write_time(victim);
  const fs::path missing = root_.path() / "outside" / "made.txt";
  fs::create_symlink(victim, owners / "TOOL.EXE");
  // A dangling link: opening it for writing in the ordinary way would create the missing file
  // outside the drive.
  fs::create_symlink(missing, owners / "README.TXT");

  const InstallerRun run = this->run(pack(manifest_of(THREE_FILES)), INSTALL_SCRIPT);

  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_TRUE(read_host_file(victim) == "host file") << "written through the link";
  EXPECT_EQ(fs::last_write_time(victim), victimTime);
  // symlink_status looks at the name itself, so even a dangling link left there would count as
  // existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(missing)));
  for (const Packed& p : THREE_FILES) {
    SCOPED_TRACE(p.name);
    // symlink_status does not follow links, so a surviving link would be reported as a link here,
    // although the content check below could still pass through it.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(owners / p.name)));
    EXPECT_EQ(read_host_file(owners / p.name), p.contents);
    EXPECT_EQ(modified_time(owners / p.name), static_cast<long>(p.timeStamp));
  }
}

// Only where nothing, a file or a link stands does a file go: a folder, a
// pipe no one reads (which would block the run for good) and a device
// (which would take the bytes and the time stamp) are refused as a folder
// is, and left as they were.
TEST_F(InstallerEndToEnd, NoFileGoesWhereAFolderAPipeOrADeviceStands) {
  make_target();
  const fs::path target = drive_c() / "APPS" / "TOOL";
  const struct {
    const char* name;
    mode_t type;  // of what stands at the name
    dev_t device;
    const char* reason;
  } cases[] = {{"TOOL.EXE", S_IFIFO, 0, "file exists"},
               {"README.TXT", S_IFCHR, makedev(1, 3), "file exists"},
               {"TOOL.INF", S_IFDIR, 0, "is a directory"}};
  for (const auto& c : cases) {
    const std::string host = (target / c.name).string();
    const int made = c.type == S_IFDIR ? ::mkdir(host.c_str(), 0755)
                                       : ::mknod(host.c_str(), c.type | 0644, c.device);
    // Making a device node usually needs root. The skip returns from the test before the installer
    // is started.
    if (made != 0) GTEST_SKIP() << "cannot make " << host << " here";
  }
  const auto timeBefore = fs::last_write_time(target / "README.TXT");

  const InstallerRun run = this->run(pack(manifest_of(THREE_FILES)), INSTALL_SCRIPT);

  EXPECT_EQ(run.exitCode, 2) << run.errors;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(in_order(run.list_lines(), {"Not installed: " + TARGET + c.name +
                                            " (the file could not be created: " + c.reason + ")"}));
    struct ::stat status {};
    // lstat, so that the entry at the name itself is examined. Only the type bits are compared,
    // because the umask may have changed the permissions.
    ASSERT_EQ(::lstat((target / c.name).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & S_IFMT, c.type);
  }
  EXPECT_EQ(fs::last_write_time(target / "README.TXT"), timeBefore);
}

// A real full disk: the target directory is a 256 KiB memory file system,
// mounted for the run alone in a mount namespace of its own (unshare). The
// count in the message list is what the file system took, byte for byte.
TEST_F(InstallerEndToEnd, OnAFullDiskTheCountIsWhatTheFileSystemTook) {
  make_target();
  const fs::path target = drive_c() / "APPS" / "TOOL";
  const fs::path installer =
      pack(manifest_of({{"BIG.DAT", std::string(1 << 20, 'b'), 0x40000000}}));
  const fs::path result = root_.path() / "full-disk.result";
  const RunFiles files(root_);
  // A named object, so that it lives until the end of the test: the command below passes no
  // script, and the installer started by the shell takes its settings from the environment it
  // inherits.
  const RunEnvironment environment(root_, files, {INSTALL_SCRIPT, ""});
  // A user namespace lets anyone mount; root needs only the mount namespace.
  const auto mounted_run = [&](const std::string& namespaces) {
    // The inner shell gets the target as $1, the installer as $2, its error file as $3 and the
    // result file as $4. The size is taken inside the namespace, because the mount and BIG.DAT
    // vanish with it, and is written to a file outside the mount. The commands are joined by a
    // semicolon, so the status is that of stat and not the installer's, which reports errors here.
    const std::string command =
        "unshare " + namespaces +
        " sh -c 'mount -t tmpfs -o size=256k tmpfs \"$1\" 2>/dev/null || exit 99; " +
        "\"$2\" 2>\"$3\"; stat -c %s \"$1\"/BIG.DAT > \"$4\"' sh " + shell_quote(target.string()) +
        " " + shell_quote(installer.string()) + " " + shell_quote(files.errors.string()) + " " +
        shell_quote(result.string()) + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  // The second form is tried only when the first fails. Status 0 means that the mount worked and
  // BIG.DAT was there to be measured.
  if (!mounted_run("-rm") && !mounted_run("-m"))
    GTEST_SKIP() << "no memory file system can be mounted here";
  InstallerRun run;
  files.read_into(run);
  const long onDisk = std::stol(read_host_file(result));
  // The file holds 1048576 bytes and the file system 262144, so the size must fall short;
  // otherwise the mount was not in effect.
  EXPECT_LT(onDisk, 1 << 20);
  EXPECT_TRUE(
      in_order(run.list_lines(),
               {"Installing " + TARGET + "BIG.DAT",
                "Copy of " + std::to_string(onDisk) + " bytes for " + TARGET + "BIG.DAT done.",
                "Incomplete: " + TARGET + "BIG.DAT (writing failed, the disk may be full)"}))
      << run.errors;
}

TEST_F(InstallerEndToEnd, UnsafeNamesAreRefusedAndNothingLeavesTheTarget) {
  make_target();
  // The share is set up so that the network name in the list has somewhere to go; the check of the
  // unc folder below would then find the file.
  root_.share("SERVER", "SHARE");
  // Each name leaves the target in another way: by a parent step, a drive, a root or a share.
  // "SUB\..\..\EVIL5.TXT" starts inside, but its first parent step is back at the target and the
  // second is above it.
  const std::vector<std::string> unsafe = {"..\\EVIL1.TXT", "C:\\EVIL2.TXT", "\\EVIL3.TXT",
                                           "\\\\SERVER\\SHARE\\EVIL4.TXT", "SUB\\..\\..\\EVIL5.TXT",
                                           "/EVIL6.TXT",
                                           // would retarget another product's object
                                           "H1;OBJECTID=<TALLY_EXE_SHORTCUT>;"};
  Bytes records = text_records();
  append_file(records, "", "nameless");  // the text "!P": a name of no characters
  append_file(records, "GOOD.TXT", "good");
  append_file(records, "SUB\\INNER.TXT", "inner");  // allowed, but SUB is missing
  for (const std::string& name : unsafe) append_file(records, name, "evil");
  const InstallerRun run = this->run(compose(records), INSTALL_SCRIPT);

  EXPECT_EQ(run.exitCode, 2) << run.errors;
  Lines expected;
  // Walks the list backwards, as the installer does with the package. The unsafe names were
  // appended last, so their refusals come first.
  for (auto name = unsafe.rbegin(); name != unsafe.rend(); ++name) {
    expected.push_back("Refused the file name [" + *name +
                       "]: it would be written outside the target directory");
  }
  // Only the first line of the pair is expected: the output could not be created, so there is no
  // copy count to report.
  expected.push_back("Installing " + TARGET + "SUB\\INNER.TXT");
  expected.push_back(installing("GOOD.TXT", 4)[0]);
  expected.push_back(installing("GOOD.TXT", 4)[1]);
  for (auto name = unsafe.rbegin(); name != unsafe.rend(); ++name) {
    expected.push_back("Not installed: " + *name +
                       " (its name leads outside the target directory)");
  }
  expected.push_back("Not installed: " + TARGET +
                     "SUB\\INNER.TXT (the file could not be created: no such file or directory)");
  EXPECT_TRUE(in_order(run.list_lines(), expected));
  EXPECT_TRUE(in_order(run.list_lines(), {"A file of the package has no name and is not installed",
                                          "Not installed: a file without name"}));
  // The whole drive is listed, so a file one level up or in the root would show.
  EXPECT_EQ(files_under(root_.path() / "drive_c"), std::vector<std::string>{"APPS/TOOL/GOOD.TXT"});
  EXPECT_TRUE(files_under(root_.path() / "unc").empty());
  // Objects only for the names that stay inside the target.
  Lines objectTitles;
  // Field 4 of an object entry is its title; at() throws on a shorter entry instead of reading
  // past its end.
  for (const auto& object : run.lines_of("object")) objectTitles.push_back(object.at(4));
  // The group folder comes first, then the files in extraction order. SUB\INNER.TXT gets its
  // object although the file could not be created, since its name is acceptable.
  EXPECT_EQ(objectTitles, (Lines{"Tool", "SUB\\INNER.TXT", "GOOD.TXT"}));
}

TEST_F(InstallerEndToEnd, FortyOneFilesInstallForty) {
  make_target();
  Bytes records = text_records();
  // The bound is inclusive: FILE0 to FILE40 are 41 files. Extraction starts at FILE40, and the
  // limit is reached after FILE1.
  for (int i = 0; i <= 40; ++i)
    append_file(records, "FILE" + std::to_string(i) + ".DAT", "file " + std::to_string(i));
  const InstallerRun run = this->run(compose(records), INSTALL_SCRIPT);

  EXPECT_EQ(run.exitCode, 2) << run.errors;
  const Lines lines = run.list_lines();
  ASSERT_FALSE(lines.empty());
  // The warning stands in front of the licence text, so the user sees it before taking any step.
  EXPECT_EQ(lines.front(),
            "This package holds more than 40 files: only 40 of them can be installed");
  EXPECT_TRUE(
      in_order(lines, {"Not installed: 1 more files of the package (only 40 can be installed)"}));
  const std::vector<std::string> installed = files_under(drive_c() / "APPS" / "TOOL");
  EXPECT_EQ(installed.size(), 40u);
  EXPECT_EQ(std::count(installed.begin(), installed.end(), "FILE0.DAT"),
            0);  // the first file is left out
  // One step of the bar per installed file, between the 50 and the 100 percent ends.
  std::vector<long> steps;
  for (const long end : run.bar_ends()) {
    // Repeats of the same position are dropped, so each entry of `steps` is a real move of the
    // bar. The limits are exclusive and leave out the two fixed ends.
    if (end > wizard_bar_end(50) && end < wizard_bar_end(100) &&
        (steps.empty() || end != steps.back())) {
      steps.push_back(end);
    }
  }
  ASSERT_EQ(steps.size(), 40u);
  // Sorted and without equal neighbours together mean strictly ascending: no file lets the bar
  // stand still or fall back.
  EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()) &&
              std::adjacent_find(steps.begin(), steps.end()) == steps.end());
  EXPECT_TRUE(in_order(run.bar_ends(),
                       {wizard_bar_end(50), steps.front(), steps.back(), wizard_bar_end(100)}));
}

// The last record's length broken: under 8, in front of the file, or into
// the code image (whose bytes the walk then takes for a tag); with the
// trailer as it stands (the corrupt-file box, Cancel) or made right for it.
TEST_F(InstallerEndToEnd, BrokenRecordLength) {
  make_target();
  const fs::path file = pack(manifest_of(THREE_FILES));
  const std::string packed = read_host_file(file);
  // Subtracting from the file's own size puts the computed start at the same small offset however
  // large the program is, since the size cancels out.
  const auto intoCodeImage =
      static_cast<std::uint32_t>(packed.size() - 60);  // the record would start at 10
  const struct {
    std::uint32_t length;
    bool trailerMadeRight;
  } cases[] = {{3u, false}, {0x7FFFFFF0u, false}, {intoCodeImage, false}, {intoCodeImage, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + (c.trailerMadeRight ? ", trailer made right" : ""));
    // Each case starts again from the undamaged bytes, so the damages do not add up although the
    // same file is overwritten.
    Bytes bytes(packed.begin(), packed.end());
    layout::write_u32(bytes.data() + bytes.size() - layout::LAST_LENGTH_FROM_END, c.length);
    if (c.trailerMadeRight) {
      // The old trailer is cut off before a new one is made from the changed bytes. The new one
      // fits the broken length, so the corrupt-file box stays away and the damage is noticed only
      // while the records are read.
      bytes.resize(bytes.size() - layout::TRAILER_SIZE);
      korvpack::append_trailer(bytes);
    }
    ASSERT_TRUE(korvpack::write_host_file(file, bytes));
    const InstallerRun run =
        this->run(file, std::string(c.trailerMadeRight ? "" : "press Cancel\n") +
                            "press Next>>\npress Next>>\ntype 117 C:\\APPS\\TOOL\n"
                            "press Next>>\npress Next>>\npress END\n");
    EXPECT_EQ(run.exitCode, 2) << run.errors;
    EXPECT_EQ(run.list_lines().front(),
              "The installer file is damaged: part of its contents cannot be read");
    // The broken length belongs to the last record, where reading starts, so the default directory
    // in front of it is never reached. The script therefore types the path itself.
    EXPECT_EQ(run.texts_of(100, 117).front(), "C:");
    EXPECT_TRUE(in_order(run.list_lines(),
                         {"Files of the package may be missing: the installer file is damaged"}));
    EXPECT_EQ(run.texts_of(100, 104).back(), ERRORS_PROMPT);
    EXPECT_TRUE(files_under(drive_c()).empty());
  }
}

TEST_F(InstallerEndToEnd, OutputPathOver399CharactersIsRefused) {
  const std::string deep =
      "C:\\" + std::string(100, 'D') + "\\" + std::string(100, 'E') + "\\";  // 205
  // 190 letters and ".TXT" make 194 characters, and 205 + 194 = 399 is the longest path accepted.
  // One more letter gives 400. The different letters, N and M, keep the two names apart from their
  // first character on.
  const std::string fits = std::string(190, 'N') + ".TXT";                   // 399 with the target
  const std::string tooLong = std::string(191, 'M') + ".TXT";                // 400
  Bytes records = text_records();
  append_file(records, fits, "fits");
  append_file(records, tooLong, "too long");
  const InstallerRun run =
      this->run(compose(records), "press Next>>\npress Next>>\ntype 117 " + deep +
                                      "\npress Next>>\npress Yes\npress Next>>\npress END\n");
  EXPECT_EQ(run.exitCode, 2) << run.errors;
  const Lines lines = run.list_lines();
  // Compares beginnings only, because the list holds no line over 255 characters and the full text
  // of these messages would be longer.
  const auto starts = [&](const std::string& prefix) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.starts_with(prefix); });
  };
  EXPECT_EQ(starts("Refused the file [" + tooLong.substr(0, 100)), 1);
  EXPECT_EQ(starts("Not installed: " + tooLong.substr(0, 100)), 1);
  EXPECT_EQ(starts("Installing " + deep + tooLong.substr(0, 20)), 0);
  EXPECT_EQ(read_host_file(drive_c() / std::string(100, 'D') / std::string(100, 'E') / fits),
            "fits");
  for (const std::string& line : lines) EXPECT_LE(line.size(), 255u);
}

TEST_F(InstallerEndToEnd, FailedDesktopFolderIsNoSuccess) {
  make_target();
  // The first object created is the group folder itself, so the fault strikes that and not the
  // object of a file.
  const InstallerRun run =
      this->run(pack(manifest_of(THREE_FILES)), INSTALL_SCRIPT, "create-object:1");
  EXPECT_EQ(run.exitCode, 2) << run.errors;
  const Lines lines = run.list_lines();
  EXPECT_TRUE(
      in_order(lines, {"Error creating application folder on your desktop", "Press End to exit"}));
  // The success line must be absent, not merely preceded by the error; in_order alone would not
  // notice it.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), CLOSING_LINES[0]), 0);
  EXPECT_EQ(run.texts_of(100, 104).back(), ERRORS_PROMPT);
  // The files were already extracted and stay installed; only the desktop part failed, and that
  // alone is enough for exit code 2.
  EXPECT_EQ(files_under(drive_c() / "APPS" / "TOOL").size(), 3u);
}

}  // namespace
}  // namespace korvi_test
