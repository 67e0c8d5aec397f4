/*
 * Runs korvpack's build, list, check, extract and init commands against files made in the
 * fixture's dir and compares exit status, messages and what is left on disk. Input comes from
 * three sources: manifests written as text, the sample manifest built through build_installer, and
 * payloads put together from raw records when build would not write them. Calls go through
 * run_korvpack, which yields an exit code and one joined output, or run_in_process, which keeps
 * out and err apart. The statuses mean the same throughout: 0 for success, 1 for contents found
 * damaged or refused, 2 (Unusable) for a call or input that cannot be used at all. Tests that
 * count the entries of dir depend on knowing each file they made there.
 */
#include "korvpack/commands.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/layout.h"
#include "korvpack/installer_file.h"
#include "korvpack/raw_deflate.h"
#include "korvpack/stub_program.h"
#include "korvpack_fixture.h"
#include "support/scoped_env.h"

namespace korvpack_test {
namespace {

namespace layout = korvi::layout;
using korvpack::ExitStatus;

// Both helpers return a value, so they report trouble with EXPECT: the fatal ASSERT forms need a
// function returning void. After such a failure the test goes on with a path that may hold nothing
// useful.
class Commands : public KorvpackTest {
 protected:
  fs::path build_sample(const std::string& name = "setup.exe") const {
    const fs::path out = dir / name;
    // Goes straight to the library, so that tests of list, check and extract start from an
    // installer without depending on how the build command reads its arguments.
    const korvpack::BuildReport report =
        korvpack::build_installer(sample_manifest(), stub_options(), out);
    EXPECT_FALSE(report.problem) << report.problem;
    return out;
  }
  // Loops call this again and again with one name, so each call has to replace the earlier
  // contents rather than add to them.
  fs::path write_bytes(const std::string& name, const Bytes& bytes) const {
    EXPECT_TRUE(korvpack::write_host_file(dir / name, bytes));
    return dir / name;
  }
};

// Each case damages one region of an intact installer and names the complaint that region must
// give, so a check that noticed the damage for the wrong reason fails too.
TEST_F(Commands, CheckAcceptsWhatBuildWroteAndRefusesDamage) {
  const Bytes good = read_host_bytes(build_sample());
  // Offset of the trailer's first byte. The damage functions that take it by reference add offsets
  // within the trailer to it.
  const std::size_t trailer = good.size() - layout::TRAILER_SIZE;
  struct Case {
    std::string what;
    std::function<void(Bytes&)> damage;
    int exitCode;
    std::string says;
  };
  // Two cases expect success: the untouched file, and the one whose trailer byte at offset 24 is
  // overwritten, which shows that check does not compare that byte. The cut to 49 bytes is one
  // less than the 50 the message asks for, the nearest length that must fail.
  const Case cases[] = {
      {"as written", [](Bytes&) {}, 0, "trailer matches"},
      {"a payload byte", [](Bytes& f) { f[f.size() / 2] ^= 1; }, 1, "CRC differs"},
      {"the code image", [](Bytes& f) { f[0] ^= 1; }, 1, "CRC differs"},
      {"bytes appended", [](Bytes& f) { f.push_back(0); }, 1, "no trailer marker"},
      {"the stored length", [&](Bytes& f) { f[trailer + layout::TRAILER_LENGTH_OFFSET] ^= 1; }, 1,
       "covered length differs"},
      {"the 25th marker byte", [&](Bytes& f) { f[trailer + 24] = '#'; }, 0, "trailer matches"},
      {"only a trailer",
       [](Bytes& f) {
         // The trailer is made over an empty buffer, so it is well formed but covers zero bytes,
         // which check must refuse by itself.
         f.clear();
         korvpack::append_trailer(f);
       },
       1, "covers no bytes"},
      {"shorter than a trailer", [](Bytes& f) { f.resize(49); }, 1, "shorter than 50 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, since the damage is done in place and would otherwise add up
    // from one case to the next.
    Bytes file = good;
    c.damage(file);
    const ProgramRun run = run_korvpack({"check", write_bytes("copy.exe", file).string()});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  }
  // A file that cannot be read gives 2, not the 1 of a damaged file, so a script can tell the two
  // apart.
  const ProgramRun missing = run_korvpack({"check", (dir / "missing.exe").string()});
  EXPECT_EQ(missing.exitCode, 2) << missing.output;
  EXPECT_NE(missing.output.find("missing.exe\": cannot be read"), std::string::npos);
}

// Wrong calls are refused with one specific message followed by the usage text, and both are
// looked for on standard error.
TEST_F(Commands, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    ExitStatus status;
    std::string says;
  };
  // An option does not count as an operand: in "extract a --quiet" the option is known, yet DIR is
  // still missing, so the complaint is about the operands. "build m.kvp -o" differs from "build
  // m.kvp" in that the option is there and its value is not.
  const Case cases[] = {
      {{}, ExitStatus::Unusable, "no command given"},
      {{"pack"}, ExitStatus::Unusable, "unknown command \"pack\""},
      {{"build", "m.kvp"}, ExitStatus::Unusable, "build needs -o OUT"},
      {{"build", "-o", "x.exe"}, ExitStatus::Unusable, "build needs a MANIFEST"},
      {{"build", "m.kvp", "-o"}, ExitStatus::Unusable, "-o needs a value"},
      {{"build", "m.kvp", "-o", "x", "--fast"}, ExitStatus::Unusable, "unknown option \"--fast\""},
      {{"build", "m.kvp", "n.kvp", "-o", "x"}, ExitStatus::Unusable, "more than one manifest"},
      {{"list"}, ExitStatus::Unusable, "list takes [--raw | --json] and one INSTALLER"},
      {{"check", "a", "b"}, ExitStatus::Unusable, "check takes one INSTALLER"},
      {{"extract", "a"}, ExitStatus::Unusable, "extract takes INSTALLER and DIR"},
      {{"extract", "a", "--quiet"}, ExitStatus::Unusable, "extract takes INSTALLER and DIR"},
      {{"extract", "a", "b", "--all"}, ExitStatus::Unusable, "unknown option \"--all\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const InProcess run = run_in_process(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("usage: korvpack build"), std::string::npos);
  }
  // "/" and ":" are the characters just before '0' and just after '9' in ASCII, so a digit test
  // that is off by one at either end lets one of them through. "10" starts with a good digit but
  // is too long, and the empty value has no first character to look at.
  for (const std::string level : {"10", "-1", "/", ":", ""}) {
    const InProcess run = run_in_process({"build", "m.kvp", "-o", "x", "--level", level});
    EXPECT_EQ(run.status, ExitStatus::Unusable);
    EXPECT_NE(run.err.find("--level takes 0 to 9, not \"" + level + "\""), std::string::npos)
        << run.err;
  }
  // 0 and 257 lie one step outside the range. "2x" starts with a good number, so the whole word
  // has to be read, not just its leading digits.
  for (const std::string threads : {"0", "257", "2x", ""}) {
    const InProcess run = run_in_process({"build", "m.kvp", "-o", "x", "-j", threads});
    EXPECT_EQ(run.status, ExitStatus::Unusable);
    EXPECT_NE(run.err.find("-j takes 1 to 256, not \"" + threads + "\""), std::string::npos)
        << run.err;
  }
  // The levels and thread counts at both ends are taken: the build goes on to the manifest.
  for (const std::vector<std::string>& setting : {std::vector<std::string>{"--level", "0"},
                                                  {"--level", "9"},
                                                  {"-j", "1"},
                                                  {"-j", "256"},
                                                  {"--best"}}) {
    // The manifest is missing on purpose: the complaint about it proves that the setting before it
    // was accepted, without the cost of a build.
    std::vector<std::string> args = {"build", (dir / "missing.kvp").string(), "-o", "x"};
    // The setting comes after the operand and -o, so this also shows that options are taken in
    // that place.
    args.insert(args.end(), setting.begin(), setting.end());
    const InProcess run = run_in_process(args);
    EXPECT_EQ(run.status, ExitStatus::Unusable) << setting[0];
    EXPECT_NE(run.err.find("missing.kvp\": cannot be read"), std::string::npos) << run.err;
  }
  const ProgramRun help = run_korvpack({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("korvpack extract INSTALLER DIR"), std::string::npos);
}

// The program end to end: a manifest file, the default stub beside
// korvpack, then the listing of what it wrote.
TEST_F(Commands, BuildFromAManifestFileAndList) {
  write("intro.txt", "Welcome.\r\n");
  write("licence.txt", "Free.\r\n");
  write("files/app.exe", "program bytes");
  write("files/app.hlp", "help bytes");
  // The two times use both forms a manifest may hold, a date with a time of day and a plain count
  // of seconds. The listing below must show both as dates: 1000 seconds are 16 minutes and 40
  // seconds past the start of 1970.
  write(
      "product.kvp",
      "title = App\n"
      "intro = intro.txt\nlicence = licence.txt\ndirectory = \\APPS\\APP\n"
      "[file]\nsource = files/app.exe\nname = APP.EXE\ntype = P\ntitle = App\ntime = 2004-01-10 "
      "13:37:04\n"
      "[file]\nsource = files/app.hlp\nname = APP.HLP\ntype = H\ntitle = App help\ntime = 1000\n");
  const fs::path out = dir / "app-setup.exe";
  const ProgramRun build =
      run_korvpack({"build", (dir / "product.kvp").string(), "-o", out.string()});
  ASSERT_EQ(build.exitCode, 0) << build.output;

  // The installer has to begin with the stub byte for byte. The size is asserted first because
  // std::equal reads as many bytes of the file as the stub has.
  const Bytes stub = read_host_bytes(KORVINST_PATH);
  const Bytes file = read_host_bytes(out);
  ASSERT_GT(file.size(), stub.size());
  EXPECT_TRUE(std::equal(stub.begin(), stub.end(), file.begin()));

  const InProcess list = run_in_process({"list", out.string()});
  EXPECT_EQ(list.status, ExitStatus::Ok) << list.err;
  // The payload head starts where the stub ends, so its offset is the stub's size, and the code
  // image listed at 0 has that same number as its length.
  const std::string head = std::to_string(stub.size());
  // The head is 4 bytes long, so the first record starts 4 past it. That record is the title,
  // listed as 12 bytes: 8 of record header and 4 for "App" with its closing zero.
  const std::string firstRecord = std::to_string(stub.size() + 4);
  // The records as the walk meets them, last first.
  const std::string expected[] = {
      "trailer        at " + std::to_string(file.size() - 50) + ": trailer matches",
      "file-name  \"APP.HLP!HApp help\\x00\" 1970-01-01 00:16:40",
      "file-data  ",
      "25  file-name  \"APP.EXE!PApp\\x00\" 2004-01-10 13:37:04",
      "directory  \"\\\\APPS\\\\APP\\x00\"",
      "licence    7 text bytes",
      "intro      10 text bytes",
      firstRecord + "          12  title      \"App\\x00\"",
      "payload head   at " + head,
      "code image     at 0, " + head + " bytes",
      "entries, as the installer sees them (last file first): 2",
      " 0  APP.HLP  H  \"App help\"  1970-01-01 00:16:40  10 bytes installed, ",
      " 1  APP.EXE  P  \"App\"  2004-01-10 13:37:04  13 bytes installed, ",
  };
  // Each search starts where the last match ended, so the lines must come in this order, not just
  // be present. A missing line leaves the position alone, so the lines after it are still looked
  // for and one gap gives one failure.
  std::size_t from = 0;
  for (const std::string& line : expected) {
    const std::size_t at = list.out.find(line, from);
    EXPECT_NE(at, std::string::npos) << "missing in order: " << line << "\n" << list.out;
    if (at != std::string::npos) from = at + line.size();
  }

  // A stream whose first block is of the reserved type: its entry says how
  // it fails, the other entry is listed as before.
  korvi::Result<korvpack::InstallerFile> opened = korvpack::InstallerFile::open(out);
  // The installer is opened through the library to learn where the stream lies, as the listing's
  // text is no good source for an offset.
  ASSERT_TRUE(opened);
  // Entries come last file first, so entry 0 is APP.HLP, the second file of the manifest.
  const std::uint32_t helpData = korvpack::read_contents(*opened).entries[0].dataPos;
  Bytes damaged = file;
  // Deflate takes bits from the low end: bit 0 marks the final block and bits 1 and 2 give the
  // type, so 0x07 is a final block of type 3, which the format reserves.
  damaged[helpData] = 0x07;  // final block, type 3
  const InProcess damagedList =
      run_in_process({"list", write_bytes("damaged.exe", damaged).string()});
  // list still succeeds: a stream that does not decode is something to show about an entry, not a
  // failure of the listing.
  EXPECT_EQ(damagedList.status, ExitStatus::Ok) << damagedList.err;
  EXPECT_NE(damagedList.out.find("\"App help\"  1970-01-01 00:16:40  decoding fails with result "),
            std::string::npos)
      << damagedList.out;
  EXPECT_NE(damagedList.out.find("\"App\"  2004-01-10 13:37:04  13 bytes installed, "),
            std::string::npos)
      << damagedList.out;
}

// Only a file that carries the installer program's note goes in front of a
// payload: anything else is refused before anything is written.
TEST_F(Commands, BuildRefusesAStubThatIsNoInstallerProgram) {
  write("intro.txt", "Welcome.\r\n");
  write("product.kvp",
        "title = App\nintro = intro.txt\nlicence = intro.txt\ndirectory = \\APPS\\APP\n");
  const Bytes program = read_host_bytes(KORVINST_PATH);
  // A 64-bit ELF header is 64 bytes long, so this still looks like a program by its first bytes
  // but has lost what its header points to, the note included.
  const Bytes elfHeaderOnly(program.begin(), program.begin() + 64);
  struct Case {
    std::string what;
    fs::path stub;
    std::string says;
  };
  // The calls to write and write_bytes run while the table is being made, so all of these files
  // are in dir before the first build.
  const Case cases[] = {
      {"a text file", write("passwd", "root:x:0:0:root:/root:/bin/sh\n"),
       "is not a korvinst installer program"},
      {"another program", KORVPACK_PATH, "is not a korvinst installer program"},
      {"the program cut after its ELF header", write_bytes("cut", elfHeaderOnly),
       "is not a korvinst installer program"},
      {"a missing file", dir / "nostub", "cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path out = dir / "setup.exe";
    // The manifest is sound, so the stub is the one reason left for a refusal.
    const ProgramRun run = run_korvpack(
        {"build", (dir / "product.kvp").string(), "-o", out.string(), "--stub", c.stub.string()});
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("korvpack: stub \"" + c.stub.string() + "\": " + c.says),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(out));
  }
  // The four are intro.txt, product.kvp, passwd and cut. Counting after the loop shows that no
  // refused build left a setup.exe or a temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 4)
      << "only the test's own files";

  const ProgramRun version = run_korvpack({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // There are two layers to unwrap: the Result says whether the call itself succeeded, the
  // optional whether it found a note. The version line must then quote the note of the stub that a
  // build would use.
  const korvi::Result<std::optional<std::string>> stub = korvpack::identify_stub(KORVINST_PATH);
  ASSERT_TRUE(stub) << stub.problem();
  const std::optional<std::string> note = *stub;
  ASSERT_TRUE(note.has_value());
  EXPECT_NE(version.output.find(": korvinst " + *note + " build\n"), std::string::npos)
      << version.output;
}

// With SOURCE_DATE_EPOCH, two builds of the same inputs are the same bytes
// even when the sources were touched between them: later modification times
// become the epoch.
TEST_F(Commands, SourceDateEpochMakesBuildsByteIdentical) {
  // The [file] section sets no time, so the entry takes the source's modification time, which is
  // the one input that differs between the two builds.
  const fs::path source = write("files/app.exe", random_bytes(300000, 7));
  write("intro.txt", "Welcome.\r\n");
  write("licence.txt", "Free.\r\n");
  write("product.kvp",
        "title = App\nintro = intro.txt\nlicence = licence.txt\ndirectory = "
        "\\APPS\\APP\n[file]\nsource = files/app.exe\nname = APP.EXE\ntype = P\ntitle = App\n");
  const std::string manifest = (dir / "product.kvp").string();
  // Sets the source's time, builds, and hands back the bytes. A failed build is reported with
  // EXPECT because the lambda returns a value.
  const auto build_at = [&](fs::file_time_type touched, const std::string& name) {
    fs::last_write_time(source, touched);
    const ProgramRun run = run_korvpack({"build", manifest, "-o", (dir / name).string()});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return read_host_bytes(dir / name);
  };
  {
    // The variable has to be set before korvpack is started, as the program gets its environment
    // at that moment. The block bounds its life, so the cases further down set their own.
    const korvi_test::ScopedEnv epoch("SOURCE_DATE_EPOCH", "1000");
    const Bytes first = build_at(fs::file_time_type::clock::now(), "a.exe");
    // The two times are 50 hours apart but both far later than second 1000, so both become 1000.
    // If the times went in as they are, the two file-name records would differ.
    const Bytes second =
        build_at(fs::file_time_type::clock::now() - std::chrono::hours(50), "b.exe");
    EXPECT_TRUE(first == second) << "the two builds differ";
    // Equal bytes alone would also come from a build that stored no time, so the listing is asked
    // for the epoch itself.
    const InProcess list = run_in_process({"list", (dir / "a.exe").string()});
    EXPECT_NE(list.out.find(" 0  APP.EXE  P  \"App\"  1970-01-01 00:16:40"), std::string::npos)
        << list.out;
  }
  // One value is no number, one is negative and one is more than 32 bits can hold. Each stops the
  // build with exit 2 instead of being ignored, which would give a build that silently cannot be
  // repeated.
  for (const std::string bad : {"soon", "-1", "99999999999"}) {
    const korvi_test::ScopedEnv epoch("SOURCE_DATE_EPOCH", bad);
    const ProgramRun run = run_korvpack({"build", manifest, "-o", (dir / "c.exe").string()});
    EXPECT_EQ(run.exitCode, 2) << bad;
    EXPECT_NE(run.output.find("SOURCE_DATE_EPOCH is not a time"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(dir / "c.exe"));
  }
}

// -o naming one of the build's own inputs, by any name (a hard link too),
// is refused before anything is written: the input stays as it was.
TEST_F(Commands, BuildRefusesAnOutputThatIsOneOfItsInputs) {
  write("intro.txt", "Welcome.\r\n");
  write("licence.txt", "Free.\r\n");
  write("files/app.exe", "program bytes");
  // A copy serves as the stub, so if the refusal ever fails, the copy is overwritten and not the
  // built program that the other tests need.
  fs::copy_file(KORVINST_PATH, dir / "korvinst");
  // A hard link has a path of its own but is the same file, so comparing paths would miss it.
  fs::create_hard_link(dir / "files/app.exe", dir / "linked.exe");
  write("product.kvp",
        "title = App\nintro = intro.txt\nlicence = licence.txt\ndirectory = \\APPS\\APP\n"
        "[file]\nsource = files/app.exe\nname = APP.EXE\ntype = P\n");
  const std::string manifest = (dir / "product.kvp").string();
  struct Case {
    fs::path out;
    std::string says;
  };
  // The message quotes the input under the name the manifest gives it, not the name after -o: for
  // linked.exe it speaks of files/app.exe. The last case spells a plain input in a roundabout way,
  // which comparing strings would miss as well.
  const Case cases[] = {
      {dir / "product.kvp", "is the same file as the manifest \"" + manifest + "\""},
      {dir / "intro.txt",
       "is the same file as the introduction \"" + (dir / "intro.txt").string() + "\""},
      {dir / "licence.txt", "is the same file as the licence"},
      {dir / "files/app.exe", "is the same file as the source of APP.EXE"},
      {dir / "linked.exe",
       "is the same file as the source of APP.EXE \"" + (dir / "files/app.exe").string() + "\""},
      {dir / "korvinst", "is the same file as the stub"},
      {dir / "files/../intro.txt", "is the same file as the introduction"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out.string());
    // Read before the run, since an output opened for writing would be emptied even if the build
    // then failed.
    const std::string before = read_text(c.out);
    const ProgramRun run = run_korvpack(
        {"build", manifest, "-o", c.out.string(), "--stub", (dir / "korvinst").string()});
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("-o \"" + c.out.string() + "\" " + c.says), std::string::npos)
        << run.output;
    EXPECT_EQ(read_text(c.out), before);
  }
  // The six are intro.txt, licence.txt, files, korvinst, linked.exe and product.kvp. The iterator
  // does not go into folders, so files counts as one.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 6)
      << "no temporary file left";
}

// Refusals of the manifest's contents reach the command line as one line
// naming the manifest line, exit 2, nothing written; warnings build.
TEST_F(Commands, BuildRefusesWhatCannotInstallAndWarnsOfWhatIsRarelyMeant) {
  write("intro.txt", "Welcome.\r\n");
  write("lf.txt", "One\r\nTwo\nThree\r\n");
  using namespace std::string_literals;
  write("a.txt", "a");
  const std::string product =
      "title = App\nintro = intro.txt\nlicence = intro.txt\ndirectory = \\APPS\\APP\n";
  const std::string file = "[file]\nsource = a.txt\nname = A.TXT\ntype = T\n";
  const std::string manifest = (dir / "m.kvp").string();
  struct Case {
    std::string text;
    int exitCode;
    std::string says;
  };
  const Case cases[] = {
      {product + "[file]\nsource = a.txt\nname = DOC\\A.TXT\ntype = T\n", 2,
       "korvpack: " + manifest + ":7: the installed name \"DOC\\A.TXT\" names a folder"},
      {product + file + "[file]\nsource = a.txt\nname = a.txt\ntype = T\n", 2,
       ":11: the installed name \"a.txt\" differs only in case from the name on line 7"},
      {product + "[file]\nsource = a.txt\nname = A.TXT\ntype = X\n", 0,
       "korvpack: warning: " + manifest + ":8: type letter \"X\" has no meaning of its own"},
      {product, 0, "korvpack: warning: " + manifest + ": no [file] section"},
      // The target path stands in every desktop object's setup string.
      {"title = App\ndirectory = \\APPS\\A;OBJECTID=<WP_DESKTOP>\n" + file, 2,
       "korvpack: " + manifest +
           ":2: the default directory \"\\APPS\\A;OBJECTID=<WP_DESKTOP>\" contains ';'"},
      // A title below the first [file] is the file's.
      {"directory = \\APPS\\APP\n" + file + "title = App\n", 2,
       "korvpack: " + manifest + ":2: no \"title\" given before the first [file]"},
      // What the build itself refuses stands at the line that set it.
      {product + "[file]\nsource = gone.txt\nname = A.TXT\ntype = T\n", 2,
       "korvpack: " + manifest + ":6: \"" + (dir / "gone.txt").string() + "\": cannot be read"},
      {product + "[file]\nname = A.TXT\nsource = .\ntype = T\n", 2,
       "korvpack: " + manifest + ":7: \"" + (dir / ".").string() + "\": is not a regular file"},
      {"title = A\0B\ndirectory = \\APPS\\APP\n"s + file, 2,
       "korvpack: " + manifest + ":1: the title \"A\" contains a zero byte"},
      {product + file + "title = A\0B\n"s, 2,
       "korvpack: " + manifest + ":9: file 1 (\"A.TXT\"): title \"A\" contains a zero byte"},
      {"title = App\nlicence = lf.txt\ndirectory = \\APPS\\APP\n" + file, 2,
       "korvpack: " + manifest + ":2: licence line 2 ends with a line feed alone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    write("m.kvp", c.text);
    const fs::path out = dir / "setup.exe";
    const ProgramRun run = run_korvpack({"build", manifest, "-o", out.string()});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    // The file must exist exactly when the exit is 0, which covers the refusals and the warnings
    // with one test.
    EXPECT_EQ(fs::exists(out), c.exitCode == 0);
    // Removed so that the next case cannot find this one's output. Removing a file that is not
    // there is no error.
    fs::remove(out);
  }
}

// list, check and extract read only a regular file, and list and extract
// refuse a file that holds no payload: one line on standard error, nothing on
// standard output.
TEST_F(Commands, InspectionRefusesWhatIsNoInstallerFile) {
  // The FIFO has no writer, so a plain open for reading would wait for ever. The commands have to
  // find out what the path is before they read it.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const fs::path text = write("notes.txt", "just some text, no installer at all\n");
  struct Case {
    fs::path file;
    std::string says;
    // A case that does not list its commands runs all three. The text file leaves check out,
    // because check answers it differently: its 36 bytes are shorter than a trailer, which is
    // damage with status 1.
    std::vector<std::string> commands = {"list", "check", "extract"};
  };
  // /dev/zero never ends, so a command that read it to the end would not come back.
  const Case cases[] = {
      {dir, "korvpack: \"" + dir.string() + "\": is not a regular file\n"},
      {dir / "fifo", "korvpack: \"" + (dir / "fifo").string() + "\": is not a regular file\n"},
      {"/dev/zero", "korvpack: \"/dev/zero\": is not a regular file\n"},
      {text,
       "korvpack: \"" + text.string() + "\": is not an installer file (",
       {"list", "extract"}},
  };
  for (const Case& c : cases) {
    for (const std::string& command : c.commands) {
      SCOPED_TRACE(command + " " + c.file.string());
      std::vector<std::string> args = {command, c.file.string()};
      // extract needs a second operand, or it would fail on its usage before it looked at the
      // file.
      if (command == "extract") args.push_back((dir / "out").string());
      const InProcess run = run_in_process(args);
      EXPECT_EQ(run.status, ExitStatus::Unusable) << run.err;
      // The message must be the very start of standard error, and the count of line feeds below
      // shows that it is also all of it.
      EXPECT_EQ(run.err.find(c.says), 0u) << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
      EXPECT_EQ(run.out, "");
    }
  }
  // extract was given this folder in each of its runs, and it must not make it before it has
  // accepted the installer.
  EXPECT_FALSE(fs::exists(dir / "out"));
}

// Runs korvpack with `args` until a file in `folder` (other than `kept`)
// has more than `size` bytes, then sends it `signal`, which must end it.
void interrupt_while_writing(const std::vector<std::string>& args, const fs::path& folder,
                             const fs::path& kept, std::uintmax_t size, int signal) {
  // The pointers refer to the strings in args, which outlive the call to execv. The list is made
  // before the fork so that the child has nothing left to do but start the program.
  std::vector<char*> argv = {const_cast<char*>(KORVPACK_PATH)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // If execv returns, it has failed, and the child leaves with _exit, which runs none of the test
  // program's exit handlers and flushes none of its copied buffers.
  if (child == 0) {
    ::execv(KORVPACK_PATH, argv.data());
    ::_exit(127);
  }
  bool writing = false;
  // A bounded wait: 20000 rounds with 100 microseconds of sleep are at least 2 seconds. A korvpack
  // that never writes therefore fails the test instead of hanging it.
  for (int i = 0; i < 20000 && !writing; ++i) {
    // The folder must exist before the call, as the iterator throws on a missing one. Both callers
    // make it first.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      std::error_code gone;  // a whole file is renamed into place
      // A file can vanish between being listed and being measured. file_size then returns the
      // largest value there is, which would pass the comparison, so the error code has to be
      // looked at as well.
      writing = writing || (entry.path() != kept && entry.file_size(gone) > size && !gone);
    }
    if (!writing) ::usleep(100);
  }
  // Not an ASSERT: returning here would leave the child running and never waited for.
  EXPECT_TRUE(writing) << "korvpack never wrote";
  ::kill(child, signal);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The child must be seen to die of the signal itself. Cleaning up and then leaving with an
  // ordinary exit code would not count, since the caller could not tell that it was interrupted.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
}

// SIGINT or SIGTERM in the middle of a build leaves nothing beside OUT.
TEST_F(Commands, ASignalDuringABuildLeavesNoTemporaryFile) {
  write("intro.txt", "Welcome.\r\n");
  // Random bytes hardly compress, so 48 MiB of them, packed by one thread, keep the output growing
  // long enough to be caught half written.
  write("big.dat", random_bytes(48 * 1024 * 1024, 5));
  write("m.kvp",
        "title = App\nintro = intro.txt\nlicence = intro.txt\ndirectory = \\A\n"
        "[file]\nsource = big.dat\nname = BIG.DAT\ntype = U\n");
  // The output gets a folder to itself, so any leftover shows as an entry and the inputs need no
  // exception.
  const fs::path outDir = dir / "out";
  fs::create_directory(outDir);
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    // Until the temporary file has grown past the stub.
    interrupt_while_writing(
        {"build", (dir / "m.kvp").string(), "-o", (outDir / "setup.exe").string(), "-j", "1"},
        outDir, fs::path(), 2 * 1024 * 1024, signal);
    // This rules out a setup.exe as well: a build that was stopped must not leave a half-made
    // installer under the final name.
    EXPECT_TRUE(fs::is_empty(outDir));
  }
}

// list shows the stored code page 850 texts in the terminal's encoding,
// --raw as the bytes stored, and by ASCII stand-ins where the terminal has
// no such letter.
TEST_F(Commands, ListShowsTextsInTheTerminalsEncoding) {
  korvpack::PackManifest manifest = sample_manifest();
  manifest.title = "Caf\x82 \xC4";
  // The literal is split because a hex escape takes every hex digit after it: written together,
  // the e would become part of the number instead of the letter.
  manifest.files[0].title =
      "Gr\x94\xE1"
      "e";
  const fs::path installer = dir / "setup.exe";
  ASSERT_FALSE(korvpack::build_installer(manifest, stub_options(), installer).problem);
  struct Case {
    const char* locale;
    std::vector<std::string> args;
    std::string title;
    std::string fileTitle;
  };
  // In code page 850, 0x82 is é, 0xC4 a horizontal line, 0x94 ö and 0xE1 ß. The first case expects
  // these as UTF-8, --raw leaves the bytes alone even in a UTF-8 locale, and the C locale gets one
  // ASCII character for each, so "Größe" becomes "Grose" with a single s.
  const Case cases[] = {
      {"C.UTF-8",
       {"list"},
       "\"Caf\xC3\xA9 \xE2\x94\x80\\x00\"",
       "\"Gr\xC3\xB6\xC3\x9F"
       "e\""},
      {"C.UTF-8",
       {"list", "--raw"},
       "\"Caf\x82 \xC4\\x00\"",
       "\"Gr\x94\xE1"
       "e\""},
      {"C", {"list"}, "\"Cafe -\\x00\"", "\"Grose\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.args.back());
    // LC_ALL outranks the other locale variables, so the host's own settings do not matter. It is
    // set for a separate process, which picks its locale up as it starts.
    const korvi_test::ScopedEnv locale("LC_ALL", c.locale);
    std::vector<std::string> args = c.args;
    args.push_back(installer.string());
    const ProgramRun run = run_korvpack(args);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("title      " + c.title), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("APP.EXE  P  " + c.fileTitle), std::string::npos) << run.output;
  }
}

// The walk goes from the trailer towards the stub, so a record it does not know hides what lies
// before it in the file, not what lies after it.
TEST_F(Commands, ListShowsWhereTheWalkStops) {
  Bytes file = {'s', 't', 'u', 'b'};
  korvpack::append(file, korvpack::payload_head());
  korvpack::append(file, korvpack::make_text_record(layout::TAG_TITLE, "Hidden"));
  // This record starts at 23: 4 bytes of stub, 4 of payload head, and a title record of 15, made
  // of an 8 byte header and "Hidden" with its closing zero.
  korvpack::append(file, korvpack::make_record(0x01020304, "odd"));
  korvpack::append(file, korvpack::make_file_name_record(5, "A.TXT", 'T', "A"));
  korvpack::append_trailer(file);
  const InProcess list = run_in_process({"list", write_bytes("odd.exe", file).string()});
  // A walk that stops early is still a listing: the status is Ok and the stop is reported in the
  // text.
  EXPECT_EQ(list.status, ExitStatus::Ok);
  EXPECT_NE(list.out.find("walk stopped: unknown tag 0x01020304 at 23"), std::string::npos)
      << list.out;
  // The title lies before the unknown record, so the walk never reaches it, while A.TXT lies after
  // it and has already been met.
  EXPECT_EQ(list.out.find("Hidden"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find(" 0  A.TXT  T  \"A\""), std::string::npos) << list.out;
  EXPECT_EQ(run_in_process({"list", (dir / "none.exe").string()}).status, ExitStatus::Unusable);
}

// What list holds of a record is what the installer holds: a long title
// and a long file-name text are cut at MAX_SHORT_TEXT characters.
TEST_F(Commands, ListHoldsTextsAsTheInstallerDoes) {
  // Ten characters past the limit, so both the lost tail and the lost closing zero can be seen in
  // the listing.
  const std::string longTitle(layout::MAX_SHORT_TEXT + 10, 'T');
  Bytes file = {'s', 't', 'u', 'b'};
  korvpack::append(file, korvpack::payload_head());
  korvpack::append(file, korvpack::make_text_record(layout::TAG_TITLE, longTitle));
  korvpack::append(file, korvpack::make_file_name_record(5, "A.TXT", 'T', longTitle));
  // What this stream decodes to plays no part here: the lines looked for end at the entry's title.
  korvpack::append(file, korvpack::make_record(layout::TAG_FILE_DATA, "\x03"));
  korvpack::append_trailer(file);
  const InProcess list = run_in_process({"list", write_bytes("long.exe", file).string()});
  EXPECT_EQ(list.status, ExitStatus::Ok);
  const std::string heldTitle(layout::MAX_SHORT_TEXT, 'T');
  // The closing quote follows the last kept T directly. Shorter texts show \x00 there, but the
  // zero of this one lay beyond the cut.
  EXPECT_NE(list.out.find("\"" + heldTitle + "\"\n"), std::string::npos);
  // The limit applies to the whole file-name text, in which name, '!' and type letter come before
  // the title. "A.TXT!T" takes 7 characters, so the title keeps MAX_SHORT_TEXT less 7.
  EXPECT_NE(
      list.out.find("  A.TXT  T  \"" + heldTitle.substr(std::string("A.TXT!T").size()) + "\""),
      std::string::npos);
  // One T more than the limit anywhere in the output would mean that list showed stored text the
  // installer does not hold.
  EXPECT_EQ(list.out.find(heldTitle + "T"), std::string::npos);
}

// Cut down to 32 bits to compare with the times the tests give. If stat fails, the zeroed
// structure yields 0 along with a test failure.
std::uint32_t modification_time(const fs::path& path) {
  struct ::stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0);
  return static_cast<std::uint32_t>(status.st_mtime);
}

TEST_F(Commands, ExtractWritesEveryFileWithItsTimeStamp) {
  const korvpack::PackManifest manifest = sample_manifest();
  const fs::path installer = build_sample();
  const fs::path into = dir / "unpacked";
  const ProgramRun run = run_korvpack({"extract", installer.string(), into.string()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("APP.EXE: 100000 bytes\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("EMPTY.DAT: 0 bytes\n"), std::string::npos) << run.output;
  // The sources are compared through the manifest, so a file added to the sample is covered here
  // without a change.
  for (const korvpack::PackFile& file : manifest.files) {
    SCOPED_TRACE(file.name);
    EXPECT_EQ(read_text(into / file.name), read_text(file.source));
  }
  // The three times cover two fixed values, one of them just a second past the start of 1970, and
  // README.TXT, which has to come out with its source's own modification time.
  EXPECT_EQ(modification_time(into / "APP.EXE"), 0x40000000u);
  EXPECT_EQ(modification_time(into / "EMPTY.DAT"), 1u);
  EXPECT_EQ(modification_time(into / "README.TXT"), modification_time(manifest.files[1].source));
}

// A link at an entry's name in DIR is replaced by the file, never written
// through; a folder link the owner made in DIR is followed.
TEST_F(Commands, ExtractReplacesLinksAtNamesAndFollowsFolderLinks) {
  const fs::path installer = build_sample();
  const fs::path owners = dir / "owners";
  fs::create_directories(owners);
  const fs::path into = dir / "linked";
  // DIR itself is a link to a folder, and that one is followed, so the results are looked for in
  // owners.
  fs::create_directory_symlink(owners, into);
  const fs::path victim = dir / "outside" / "victim.txt";
  fs::create_directories(victim.parent_path());
  // The stream is a temporary and is closed at the end of this statement, so the text is on disk
  // before korvpack runs.
  std::ofstream(victim) << "host file";
  const fs::path missing = dir / "outside" / "made.txt";
  fs::create_symlink(victim, owners / "APP.EXE");
  // This link points at nothing. Writing through it would create made.txt outside DIR, a different
  // failure from overwriting the victim that APP.EXE points at.
  fs::create_symlink(missing, owners / "README.TXT");

  const ProgramRun run = run_korvpack({"extract", installer.string(), into.string()});

  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(read_text(victim), "host file");
  // symlink_status does not follow links, so a link left at this path would count as present too.
  EXPECT_FALSE(fs::exists(fs::symlink_status(missing)));
  for (const korvpack::PackFile& file : sample_manifest().files) {
    SCOPED_TRACE(file.name);
    // Again without following: a plain status would look through a link that was still there and
    // call it a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(owners / file.name)));
    // Compared inside EXPECT_TRUE so that a mismatch does not print both files in full, one of
    // them 100000 bytes long.
    EXPECT_TRUE(read_text(owners / file.name) == read_text(file.source));
  }
  EXPECT_EQ(modification_time(owners / "APP.EXE"), 0x40000000u);
}

// What DIR holds, by name: after an extract, no file of korvpack's own.
std::vector<std::string> names_in(const fs::path& folder) {
  // A folder is read in no particular order, so the names are sorted before they can be compared
  // with a fixed list.
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A file already at an entry's name is replaced only by the whole file: a
// stream cut short or with a byte flipped leaves it as it was, permissions,
// time and file included.
TEST_F(Commands, ExtractReplacesAFileAtANameOnlyWithAWholeFile) {
  const fs::path built = build_sample();
  const Bytes whole = read_host_bytes(built);
  korvi::Result<korvpack::InstallerFile> opened = korvpack::InstallerFile::open(built);
  ASSERT_TRUE(opened);
  const std::vector<korvpack::FileEntry> entries = korvpack::read_contents(*opened).entries;
  const auto app = std::find_if(entries.begin(), entries.end(),
                                [](const auto& entry) { return entry.name == "APP.EXE"; });
  // Stops here if the entry is missing, because app is dereferenced just below.
  ASSERT_NE(app, entries.end());
  // APP.EXE's bytes are random, so its stream is stored blocks: byte 3 is
  // the low byte of the first block's NLEN, which must match LEN.
  constexpr std::size_t NLEN_LOW = 3;
  Bytes flipped = whole;
  // A stored block starts with one byte of header bits, then two of LEN and two of NLEN, its
  // complement. Flipping all bits of byte 3 breaks that match for certain, so decoding fails at
  // the first block.
  flipped[app->dataPos + NLEN_LOW] ^= 0xFF;
  const Bytes stream(whole.begin() + app->dataPos, whole.begin() + app->dataPos + app->dataSize);
  // A second installer with no stub in front and APP.EXE as its one entry. The record's length and
  // the trailer are right for the halved stream, so the first thing to fail is the decoding, when
  // the data runs out.
  Bytes cut = korvpack::payload_head();
  korvpack::append(cut, korvpack::make_file_name_record(7, "APP.EXE", 'P', "App"));
  korvpack::append(cut, korvpack::make_record(
                            layout::TAG_FILE_DATA,
                            as_text(Bytes(stream.begin(), stream.begin() + stream.size() / 2))));
  korvpack::append_trailer(cut);

  struct Case {
    const char* what;
    Bytes installer;
    bool replaced;
  };
  const std::vector<std::string> sampleNames = {"APP.EXE", "EMPTY.DAT", "README.TXT"};
  for (const Case& c : {Case{"whole", whole, true}, Case{"cut short", cut, false},
                        Case{"a flipped byte", flipped, false}}) {
    SCOPED_TRACE(c.what);
    const fs::path into = dir / c.what;
    // The file is in place before the run, in a folder named after the case, so no case sees what
    // another one left.
    const fs::path users = write(std::string(c.what) + "/APP.EXE", "the user's own file");
    fs::permissions(users, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // An hour older than the installer, so a file that was rewritten, even with the same text,
    // would show by its time.
    fs::last_write_time(users, fs::last_write_time(built) - std::chrono::hours(1));
    const std::uint32_t usersTime = modification_time(users);
    const ProgramRun run =
        run_korvpack({"extract", write_bytes("damaged.exe", c.installer).string(), into.string()});
    // Holds for all three cases: a file left alone keeps its permissions, and a whole file that
    // replaces another takes them over.
    EXPECT_EQ(fs::status(users).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    if (c.replaced) {
      EXPECT_EQ(run.exitCode, 0) << run.output;
      EXPECT_TRUE(read_text(users) == read_text(dir / "src" / "app.exe"));
      EXPECT_EQ(modification_time(users), 0x40000000u);
      EXPECT_EQ(names_in(into), sampleNames);
      continue;
    }
    // 1 and not 2: the installer could be read, but one of its entries did not come out.
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("APP.EXE: decoding failed with result "), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("; the partial file was removed\n"), std::string::npos);
    EXPECT_EQ(read_text(users), "the user's own file");
    EXPECT_EQ(modification_time(users), usersTime);
    // The cut installer has no other entries, so just the user's file is there. In the flipped one
    // the other two files are still extracted, as one bad entry does not stop the rest.
    EXPECT_EQ(names_in(into),
              c.installer == cut ? std::vector<std::string>{"APP.EXE"} : sampleNames);
  }
}

// SIGINT or SIGTERM while a file is decoded leaves no file beside it, and
// the file already at its name as it was.
TEST_F(Commands, ASignalDuringAnExtractLeavesNoTemporaryFile) {
  Bytes installer = korvpack::payload_head();
  korvpack::append(installer, korvpack::make_file_name_record(7, "BIG.DAT", 'U', ""));
  // Level 0 stores the bytes without compressing them, so making the 64 MiB stream is quick and
  // the extract still has that much to write.
  korvpack::append(
      installer,
      korvpack::make_record(layout::TAG_FILE_DATA,
                            as_text(korvpack::compress_raw(random_bytes(64 * 1024 * 1024, 5), 0))));
  korvpack::append_trailer(installer);
  const std::string path = write_bytes("big.exe", installer).string();
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    // The signal's number is part of the name, so the second round starts in a folder of its own.
    const fs::path into = dir / ("out" + std::to_string(signal));
    // This file is passed on as the one to ignore: it already has bytes in it, so without that the
    // wait would end before korvpack had written anything.
    const fs::path users = write((into.filename() / "BIG.DAT").string(), "the user's own file");
    // Until the file beside BIG.DAT has bytes in it.
    interrupt_while_writing({"extract", path, into.string()}, into, users, 0, signal);
    EXPECT_EQ(names_in(into), std::vector<std::string>{"BIG.DAT"});
    EXPECT_TRUE(read_text(users) == "the user's own file");  // not 64 MiB shown
  }
}

// Payloads korvpack build would refuse, made from raw records.
TEST_F(Commands, ExtractNamesFailuresAndRefusesEscapingNames) {
  // Three entries, one good, one that does not decode and one whose name climbs out of DIR, all in
  // one installer, so that each is seen not to disturb the others.
  Bytes file = {'s', 't', 'u', 'b'};
  korvpack::append(file, korvpack::payload_head());
  korvpack::append(file, korvpack::make_file_name_record(7, "GOOD.TXT", 'T', "Good"));
  korvpack::append(file,
                   korvpack::make_record(layout::TAG_FILE_DATA,
                                         korvpack_test::as_text(korvpack::compress_raw("good"))));
  korvpack::append(file, korvpack::make_file_name_record(7, "BAD.TXT", 'T', "Bad"));
  korvpack::append(file,
                   korvpack::make_record(layout::TAG_FILE_DATA, "\x07"));  // final block of type 3
  korvpack::append(file, korvpack::make_file_name_record(7, "..\\EVIL.TXT", 'T', "Evil"));
  korvpack::append(file,
                   korvpack::make_record(layout::TAG_FILE_DATA,
                                         korvpack_test::as_text(korvpack::compress_raw("evil"))));
  korvpack::append_trailer(file);
  // One level deeper than needed, so the name with ".." would land in dir/out, where the test can
  // look for it.
  const fs::path into = dir / "out" / "inner";
  const ProgramRun run =
      run_korvpack({"extract", write_bytes("mixed.exe", file).string(), into.string()});
  // GOOD.TXT came out, but two failures among the entries are enough for exit 1.
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("..\\EVIL.TXT: refused"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("BAD.TXT: decoding failed with result 2"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("GOOD.TXT: 4 bytes"), std::string::npos) << run.output;
  EXPECT_EQ(read_text(into / "GOOD.TXT"), "good");
  EXPECT_FALSE(fs::exists(into / "BAD.TXT"));
  EXPECT_FALSE(fs::exists(dir / "out" / "EVIL.TXT"));

  // --quiet: the failures alone.
  const fs::path quietly = dir / "quiet";
  const ProgramRun quiet =
      run_korvpack({"extract", "--quiet", (dir / "mixed.exe").string(), quietly.string()});
  EXPECT_EQ(quiet.exitCode, 1) << quiet.output;
  // Compared as a whole, which also proves that GOOD.TXT is not mentioned. The last entry of the
  // file comes first, as the walk meets it, so the refused name stands before the failed stream.
  EXPECT_EQ(quiet.output,
            "..\\EVIL.TXT: refused: the installed name has a '..' part and would leave the target "
            "directory\nBAD.TXT: decoding failed with result 2; the partial file was removed\n");
  // --quiet changes what is said, not what is written.
  EXPECT_EQ(read_text(quietly / "GOOD.TXT"), "good");
}

// An output that is no regular file: a FIFO or a character device takes
// the bytes as a stream and stays what it was; a folder or a socket is
// refused before anything is written. For build -o and init -o alike.
TEST_F(Commands, OutputsThatAreNoRegularFileAreWrittenIntoOrRefused) {
  write("intro.txt", "Welcome.\r\n");
  write("files/APP.EXE", "program bytes");
  write("product.kvp",
        "title = App\nintro = intro.txt\nlicence = intro.txt\ndirectory = \\APPS\n"
        "[file]\nsource = files/APP.EXE\nname = APP.EXE\ntype = P\n");
  fs::copy_file(KORVINST_PATH, dir / "korvinst");
  // Both lists end in -o, so the output path can simply be added last.
  const std::vector<std::string> build = {"build",   (dir / "product.kvp").string(),
                                          "--stub",  (dir / "korvinst").string(),
                                          "--quiet", "-o"};
  const std::vector<std::string> init = {"init", (dir / "files").string(), "-o"};
  // What each writes to a regular file, to compare the streams with.
  std::string expected[2];
  // Index 0 is build and 1 is init, here and in the loop below. plain.out is removed after each
  // round because the entries of dir are counted later.
  for (int i = 0; i < 2; ++i) {
    std::vector<std::string> args = i == 0 ? build : init;
    args.push_back((dir / "plain.out").string());
    ASSERT_EQ(run_korvpack(args).exitCode, 0);
    expected[i] = read_text(dir / "plain.out");
    fs::remove(dir / "plain.out");
  }
  // Guards the comparison below: two empty outputs would match without showing anything.
  ASSERT_GT(expected[0].size(), 1000u);
  enum class Kind { Fifo, Device, Folder, Socket, LinkToDevice };
  for (const Kind kind :
       {Kind::Fifo, Kind::Device, Kind::Folder, Kind::Socket, Kind::LinkToDevice}) {
    for (int i = 0; i < 2; ++i) {
      const fs::path node = dir / "node";
      int socketFd = -1;
      switch (kind) {
        case Kind::Fifo: ASSERT_EQ(::mkfifo(node.c_str(), 0600), 0); break;
        // Making a device needs privileges. Without them nothing was created, and continue goes on
        // with the next command, so this kind is passed over instead of failing.
        case Kind::Device:
          // The null device's numbers, made anew here; only root may.
          if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) continue;
          break;
        case Kind::Folder: fs::create_directory(node); break;
        // As -o /dev/stdout names the process's output.
        case Kind::LinkToDevice: fs::create_symlink("/dev/null", node); break;
        // bind is what creates the node in the file system. The name must be shorter than sun_path
        // so that a zero of the cleared structure is left to end it.
        case Kind::Socket: {
          socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
          sockaddr_un address{};
          address.sun_family = AF_UNIX;
          ASSERT_LT(node.native().size(), sizeof address.sun_path);
          std::copy(node.native().begin(), node.native().end(), address.sun_path);
          ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
          break;
        }
      }
      SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + (i == 0 ? " build" : " init"));
      // lstat describes the node itself, so for the link to /dev/null it shows whether the link
      // was replaced, not what the device is like.
      struct ::stat before {};
      ASSERT_EQ(::lstat(node.c_str(), &before), 0);
      // The FIFO's reader holds a writing end too, so that its end of file
      // comes when the test lets it, whether korvpack opened the FIFO or not.
      std::string streamed;
      std::thread reader;
      int readEnd = -1;
      int heldEnd = -1;
      if (kind == Kind::Fifo) {
        // The order matters. Opening the reading end without blocking succeeds with no writer
        // there, but a writing end opened that way fails until somebody reads.
        readEnd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK);
        heldEnd = ::open(node.c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(readEnd, 0);
        ASSERT_GE(heldEnd, 0);
        ::fcntl(readEnd, F_SETFL, 0);
        // The reader runs beside korvpack because a pipe holds a limited amount: with nobody
        // taking bytes out, a larger output would block korvpack for ever. Blocking mode was
        // restored just before, so that read waits for data.
        reader = std::thread([&] {
          char buffer[65536];
          ssize_t got = 0;
          while ((got = ::read(readEnd, buffer, sizeof buffer)) > 0)
            streamed.append(buffer, static_cast<std::size_t>(got));
        });
      }
      std::vector<std::string> args = i == 0 ? build : init;
      args.push_back(node.string());
      const ProgramRun run = run_korvpack(args);
      // The held writing end is closed first. As korvpack has ended by now, that gives the reader
      // its end of file, and joining before it would wait for ever. The reading end is closed last
      // because the thread uses it, and streamed is looked at only after the join.
      if (reader.joinable()) {
        ::close(heldEnd);
        reader.join();
        ::close(readEnd);
      }
      const bool streams = kind == Kind::Fifo || kind == Kind::Device || kind == Kind::LinkToDevice;
      EXPECT_EQ(run.exitCode, streams ? 0 : 2) << run.output;
      if (!streams) {
        EXPECT_NE(run.output.find("\"" + node.string() +
                                  "\": is not a file, a FIFO or a character device; nothing was "
                                  "written"),
                  std::string::npos)
            << run.output;
      }
      // The bytes can be checked for the FIFO alone, as the null device keeps nothing of what it
      // is given.
      if (kind == Kind::Fifo) {
        EXPECT_TRUE(streamed == expected[i])
            << streamed.size() << " bytes streamed, " << expected[i].size() << " expected";
      }
      struct ::stat after {};
      ASSERT_EQ(::lstat(node.c_str(), &after), 0);
      // The same inode number means that the output was written into the node, not renamed over it
      // as happens with a regular file.
      EXPECT_EQ(after.st_ino, before.st_ino) << "the node is still the one that was there";
      EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
      if (kind == Kind::Folder) {
        EXPECT_TRUE(fs::is_empty(node));
      }
      if (socketFd >= 0) ::close(socketFd);
      // The next round makes its node at the same path. The folder can go the same way because it
      // has stayed empty.
      fs::remove(node);
      // The four are intro.txt, files, product.kvp and korvinst.
      EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 4)
          << "no temporary file left";
    }
  }
}

// An entry whose name in DIR is the installer file being read, under its
// own name or a hard link's, is refused and the installer left whole; the
// other entries are extracted, and the exit is an error of the call.
TEST_F(Commands, ExtractNeverWritesOverTheInstallerFile) {
  korvpack::PackManifest manifest = sample_manifest();
  // The entry carries the name that the installer, or a link to it, has in DIR, so extracting it
  // would replace the file it is being read from.
  manifest.files.push_back(korvpack::file_from_contents("SETUP.EXE", 'U', "", "entry", 1000));
  for (const bool hardLink : {false, true}) {
    SCOPED_TRACE(hardLink ? "a hard link to it" : "the installer itself");
    const fs::path into = dir / (hardLink ? "linked" : "same");
    fs::create_directories(into);
    // In the first round the installer lies in DIR under the entry's name. In the second it lies
    // outside, and DIR holds a hard link to it, so comparing paths would not show that the two are
    // one file.
    const fs::path installer = hardLink ? dir / "setup.exe" : into / "SETUP.EXE";
    ASSERT_FALSE(korvpack::build_installer(manifest, stub_options(), installer).problem);
    // Made after the build, as a hard link needs an existing file to refer to.
    if (hardLink) fs::create_hard_link(installer, into / "SETUP.EXE");
    const std::string before = read_text(installer);
    const ProgramRun run = run_korvpack({"extract", installer.string(), into.string()});
    // 2 and not the 1 of a bad entry: the installer is sound, and it is the choice of DIR that
    // cannot work.
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(
        run.output.find("SETUP.EXE: refused: it would replace the installer file being read\n"),
        std::string::npos)
        << run.output;
    EXPECT_TRUE(read_text(installer) == before) << "the installer file changed";
    // The refusal concerns one entry, so the others still have to be there.
    EXPECT_EQ(read_text(into / "README.TXT"), "Read me.\r\n");
  }
}

}  // namespace
}  // namespace korvpack_test
