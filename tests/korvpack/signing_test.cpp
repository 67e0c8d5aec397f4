// Signed installer files end to end: korvpack keygen and sign, the
// installer's own check before it runs (trusted, changed, unsigned,
// untrusted, required), minisign checking the detached signature, and
// korvpack check naming the key.
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/crc16.h"
#include "core/layout.h"
#include "korvpack_fixture.h"
#include "support/installer_session.h"
#include "support/shell_quote.h"
#include "support/temp_root.h"
#include "support/tool_product.h"

namespace korvpack_test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// An exit code of -1 means that the command could not be started or did not end by a normal exit,
// so it never equals a code the tests expect.
struct ShellRun {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs `command` in the shell; `errFile` catches its standard error.
ShellRun run_shell(const std::string& command, const fs::path& errFile) {
  ShellRun run;
  // The command goes to the shell as it stands, so callers must quote the paths in it. The pipe
  // carries standard output alone, which is why standard error needs a file.
  const std::string full = command + " 2>" + korvi_test::shell_quote(errFile.string());
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(full.c_str(), "r"), pclose);
  if (!pipe) return run;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) run.out.append(buffer, got);
  // release() gives up ownership first, so that pclose runs once and its status can be read; the
  // deleter serves only an early way out. Waiting here also means errFile is complete before it is
  // read.
  const int status = pclose(pipe.release());
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = read_text(errFile);
  return run;
}

// The trailer made right again for a changed file, so that the self-check
// alone would pass it.
void retrail(Bytes& file) {
  // Everything ahead of the trailer is covered by the CRC, which is rewritten in place without
  // changing the file's size. The file must be at least TRAILER_SIZE long, or the unsigned
  // subtraction wraps.
  const std::size_t covered = file.size() - korvi::layout::TRAILER_SIZE;
  korvi::layout::write_u16(file.data() + covered + korvi::layout::TRAILER_CRC_OFFSET,
                           korvi::crc16(file.data(), covered));
}

// The mode is set because the shell has to execute the copy, and fopen creates files without
// execute permission. A failed ASSERT leaves only this function, not the test that called it.
void write_bytes(const fs::path& path, const Bytes& bytes) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  ASSERT_TRUE(file);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file.get()), bytes.size());
  ::chmod(path.c_str(), 0755);
}

// Each test gets its own temporary root, a fresh key pair and a newly packed installer that is
// still unsigned; a test that needs a signature calls sign() itself.
class Signing : public ::testing::Test {
 protected:
  Signing() {
    keys_ = root_.path() / "keys";
    fs::create_directories(keys_);
    const ProgramRun made = run_korvpack({"keygen", (keys_ / "maker").string()});
    EXPECT_EQ(made.exitCode, 0) << made.output;
    // The key id is taken from keygen's output as the 16 characters after the last space, which
    // leaves off the line end. Later tests look for this id in messages and in the public key
    // file.
    keyId_ = made.output.substr(made.output.rfind(' ') + 1, 16);
    installer_ = korvi_test::pack_installer(root_, korvi_test::one_file_tool());
  }

  // Signs the file in place, so a later install() of the same path runs the signed file. Extra
  // options such as --detached go after the key.
  ProgramRun sign(const fs::path& file, const std::vector<std::string>& more = {}) const {
    std::vector<std::string> args = {"sign", file.string(), "--key",
                                     (keys_ / "maker.key").string()};
    args.insert(args.end(), more.begin(), more.end());
    return run_korvpack(args);
  }

  // The installer run unattended on the test's machine.
  ShellRun install(const fs::path& file, const std::string& options,
                   const std::string& environment = "") const {
    // The environment text stands before the program as a shell assignment, as in
    // KORVI_REQUIRE_SIGNATURE=1 'file' --unattended; when empty it leaves only a leading space.
    // The options are spliced in unquoted, so paths in them must come quoted, as trust() does.
    return run_shell(
        environment + " " + korvi_test::shell_quote(file.string()) + " --unattended " + options,
        root_.path() / "run.stderr");
  }

  // True for any earlier install as well, so tests remove APPS before a run whose result they want
  // to judge.
  bool installed() const { return fs::exists(root_.drive('C') / "APPS" / "TOOL" / "TOOL.EXE"); }
  std::string trust() const {
    return "--trust " + korvi_test::shell_quote((keys_ / "maker.pub").string());
  }

  korvi_test::TempRoot root_;
  fs::path keys_;
  fs::path installer_;
  std::string keyId_;
};

TEST_F(Signing, KeygenWritesAPrivateKeyAndNeverOverwritesOne) {
  struct stat status {};
  ASSERT_EQ(::stat((keys_ / "maker.key").c_str(), &status), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for anyone else.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_THAT(read_text(keys_ / "maker.pub"), HasSubstr(keyId_));
  // Kept from before the second keygen: an error code alone would not show that the existing key
  // survived byte for byte.
  const std::string secret = read_text(keys_ / "maker.key");
  const ProgramRun again = run_korvpack({"keygen", (keys_ / "maker").string()});
  EXPECT_EQ(again.exitCode, 2);
  EXPECT_THAT(again.output, HasSubstr("exists"));
  EXPECT_EQ(read_text(keys_ / "maker.key"), secret);
}

TEST_F(Signing, ASignedFileTrustedByOptionOrMachineInstallsAndSaysSo) {
  ASSERT_EQ(sign(installer_).exitCode, 0);
  const ProgramRun checked =
      run_korvpack({"check", installer_.string(), "--trust", (keys_ / "maker.pub").string()});
  EXPECT_EQ(checked.exitCode, 0) << checked.output;
  // The match stops after "signed " so that the test does not depend on what follows it.
  EXPECT_THAT(checked.output, HasSubstr("signed by " + keyId_ + " (Tool, signed "));
  EXPECT_THAT(checked.output, HasSubstr("the signature holds"));

  const fs::path transcript = root_.path() / "run.transcript";
  const fs::path log = root_.path() / "run.log";
  const ShellRun run = install(installer_, trust() + " --transcript " +
                                               korvi_test::shell_quote(transcript.string()) +
                                               " --log " + korvi_test::shell_quote(log.string()));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The verdict has to be the very first thing on standard output, and likewise in the log below;
  // in the transcript it may stand anywhere.
  EXPECT_THAT(run.out, ::testing::StartsWith("korvinst: signed by " + keyId_ + ", a trusted key"));
  EXPECT_THAT(read_text(transcript), HasSubstr("signature\tsigned by " + keyId_));
  EXPECT_THAT(read_text(log),
              ::testing::StartsWith("signature: signed by " + keyId_ + ", a trusted key"));
  EXPECT_TRUE(installed());

  // The machine's own trusted keys, with no option.
  fs::remove_all(root_.drive('C') / "APPS");
  // A key file placed in trusted-keys under the root is enough for trust. APPS was removed first,
  // so the last check can only be met by this second install.
  fs::create_directories(root_.path() / "trusted-keys");
  fs::copy_file(keys_ / "maker.pub", root_.path() / "trusted-keys" / "maker.pub");
  const ShellRun trustedHere = install(installer_, "");
  EXPECT_EQ(trustedHere.exitCode, 0) << trustedHere.err;
  EXPECT_THAT(trustedHere.out, HasSubstr("a trusted key"));
  EXPECT_TRUE(installed());
}

TEST_F(Signing, OneByteChangedAnywhereIsRefusedWithNothingWritten) {
  ASSERT_EQ(sign(installer_).exitCode, 0);
  const Bytes signedFile = read_host_bytes(installer_);
  // Offset of the trailer, and so the first byte its CRC does not cover. With end at 1000 the
  // cases below change bytes 20, 500, 990 and 999.
  const std::size_t end = signedFile.size() - korvi::layout::TRAILER_SIZE;
  struct Case {
    const char* where;
    std::size_t at;
  };
  // The refusal is printed by the installer itself, so each changed file must still start. Byte 20
  // falls in the ELF version field, past the identification bytes.
  for (const Case& c : {Case{"ELF header", 20}, Case{"program code", end / 2},
                        Case{"payload", end - 10}, Case{"last covered byte", end - 1}}) {
    SCOPED_TRACE(c.where);
    Bytes changed = signedFile;
    // Flipping one bit always yields a different byte, and each pass starts from a fresh copy, so
    // changes do not add up. The trailer must be redone after this, or the CRC would give the
    // change away first.
    changed[c.at] ^= 0x01;
    retrail(changed);
    const fs::path file = root_.path() / "changed.exe";
    write_bytes(file, changed);
    ASSERT_EQ(run_korvpack({"check", file.string()}).exitCode, 0);  // the trailer alone passes it
    const fs::path transcript = root_.path() / "changed.transcript";
    const ShellRun run =
        install(file, trust() + " --transcript " + korvi_test::shell_quote(transcript.string()));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.out, IsEmpty());
    // The whole of standard error is compared, so a second message would fail the test too. The
    // file is named without its folder.
    EXPECT_EQ(run.err,
              "korvinst: \"changed.exe\" was changed after it was signed by " + keyId_ + "\n");
    EXPECT_FALSE(fs::exists(transcript));
    // An empty drive is stronger than a missing TOOL.EXE: no folder may be left behind either. It
    // holds on every pass because no case installs anything.
    EXPECT_TRUE(fs::is_empty(root_.drive('C')));
  }
}

TEST_F(Signing, UnsignedOrUntrustedRunsWithALineUnlessASignatureIsRequired) {
  // Where no key is trusted, an unsigned file runs as it always did.
  const ShellRun asBefore = install(installer_, "");
  EXPECT_EQ(asBefore.exitCode, 0);
  EXPECT_THAT(asBefore.err, IsEmpty());
  fs::remove_all(root_.drive('C') / "APPS");
  const ShellRun unsignedRun = install(installer_, trust());
  EXPECT_EQ(unsignedRun.exitCode, 0);
  EXPECT_EQ(unsignedRun.err, "korvinst: the installer file is not signed\n");
  EXPECT_THAT(unsignedRun.out, ::testing::Not(HasSubstr("signed")));
  // The refusals below expect an empty drive C, so the product installed by the run above has to
  // go first.
  fs::remove_all(root_.drive('C') / "APPS");
  // The option and the environment variable must each be enough alone, so each case leaves the
  // other one empty.
  for (const auto& [options, environment] :
       {std::pair<std::string, std::string>{"--require-signature", ""},
        std::pair<std::string, std::string>{"", "KORVI_REQUIRE_SIGNATURE=1"}}) {
    const ShellRun refused = install(installer_, options, environment);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_THAT(refused.err, HasSubstr("not signed; a signature by a trusted key is required"));
    EXPECT_TRUE(fs::is_empty(root_.drive('C')));
  }

  // From here on installer_ is the signed file, so the unsigned cases have to come before this
  // line.
  ASSERT_EQ(sign(installer_).exitCode, 0);
  const ShellRun untrusted = install(installer_, "");
  EXPECT_EQ(untrusted.exitCode, 0);
  EXPECT_EQ(untrusted.err, "korvinst: signed by " + keyId_ + ", a key not trusted here\n");
  fs::remove_all(root_.drive('C') / "APPS");
  // The signature itself is good here, yet it is refused because nothing trusts its key. The next
  // line differs only in adding --trust, and passes.
  EXPECT_EQ(install(installer_, "--require-signature").exitCode, 2);
  EXPECT_EQ(install(installer_, "--require-signature " + trust()).exitCode, 0);
}

TEST_F(Signing, TheDetachedSignatureIsMinisignsAndTheListingIsUnchanged) {
  // Taken before signing, since sign() changes the file in place and the unsigned listing could
  // not be had afterwards.
  const std::string listed = run_korvpack({"list", installer_.string()}).output;
  const ProgramRun signedRun = sign(installer_, {"--detached"});
  ASSERT_EQ(signedRun.exitCode, 0) << signedRun.output;
  // An unsigned reader reads the signed file as before: only the CRC moved.
  const std::string listedAfter = run_korvpack({"list", installer_.string()}).output;
  // Only the text ahead of "trailer " is compared. If a listing lacked that word, find would
  // return npos and the whole listing would be compared.
  EXPECT_EQ(listedAfter.substr(0, listedAfter.find("trailer ")),
            listed.substr(0, listed.find("trailer ")));

  // Needs the minisign program on the path. It is given no signature file, so it looks for its
  // default, the installer's name with .minisig added.
  const std::string verify = "minisign -Vm " + korvi_test::shell_quote(installer_.string()) +
                             " -p " + korvi_test::shell_quote((keys_ / "maker.pub").string());
  const ShellRun accepted = run_shell(verify, root_.path() / "minisign.stderr");
  EXPECT_EQ(accepted.exitCode, 0) << accepted.err;
  EXPECT_THAT(accepted.out, HasSubstr("Trusted comment: Tool, signed "));
  Bytes changed = read_host_bytes(installer_);
  changed[changed.size() - 1] ^= 0x01;  // the trailer too is covered by the detached one
  // Written over the same path so that minisign pairs the changed file with the signature made
  // before the change.
  write_bytes(installer_, changed);
  EXPECT_NE(run_shell(verify, root_.path() / "minisign.stderr").exitCode, 0);
}

TEST_F(Signing, ASignatureIsNotMadeForADamagedFileOrWithAPublicKey) {
  Bytes damaged = read_host_bytes(installer_);
  // Unlike the signed-file test, this one leaves the trailer as it was, so the CRC no longer fits
  // and sign must refuse.
  damaged[damaged.size() / 2] ^= 0x01;
  const fs::path file = root_.path() / "damaged.exe";
  write_bytes(file, damaged);
  const ProgramRun refused = sign(file);
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_THAT(refused.output, HasSubstr("trailer does not match"));
  // A refused file must be left exactly as it was, with no signature or new trailer written into
  // it.
  EXPECT_EQ(read_host_bytes(file), damaged);
  // Uses the undamaged installer, so that only the public key given as --key can be the reason for
  // the refusal.
  const ProgramRun wrongKey =
      run_korvpack({"sign", installer_.string(), "--key", (keys_ / "maker.pub").string()});
  EXPECT_EQ(wrongKey.exitCode, 2);
  EXPECT_THAT(wrongKey.output, HasSubstr("is not a secret key file"));
}

}  // namespace
}  // namespace korvpack_test
