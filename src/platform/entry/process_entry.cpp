// The real main of the program: the stand-in's options first, then the
// program's entry with the program name alone. The platform's C run time
// hands a program its fully qualified name as argv[0], so the stand-in does
// the same with the running executable's path in the path view.
#include "platform/api/process_entry.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/backend/answerer.h"
#include "platform/backend/product_title.h"
#include "platform/backend/run_log.h"
#include "platform/entry/entry_options.h"
#include "platform/entry/own_signature.h"
#include "platform/files/path_view.h"
#include "platform/harness/transcript.h"
#include "platform/host/host_text.h"

namespace {

using korvi::platform::EntryOptions;
using korvi::platform::EntryRequest;
using korvi::platform::screen_host_text;

constexpr const char* OPTIONS_HELP =
    "Options:\n"
    "  --unattended       run with no one at the screen: the program answers its\n"
    "                     own questions as a person who takes its defaults would,\n"
    "                     and prints its messages on standard output; a question\n"
    "                     it cannot answer stops the run (exit 2)\n"
    "  --target PATH      with --unattended: install into PATH (a path of the emulated\n"
    "                     machine, such as C:\\APPS\\TOOL) instead of the default\n"
    "  --transcript FILE  write every visible step of the run to FILE\n"
    "  --log FILE         write the installation's log to FILE, in UTF-8: its\n"
    "                     messages, the verdict, the target, the files, the exit code\n"
    "  --trust FILE       trust the public key in FILE for this run's signature\n"
    "                     check, beside $KORVI_ROOT/trusted-keys/*.pub\n"
    "  --require-signature  run only when the file is signed by a trusted key\n"
    "  --help             show this text\n"
    "  --version          show the version and the build\n"
    "\n"
    "Environment:\n"
    "  KORVI_UNATTENDED=1      as --unattended (also true, yes, on; 0, false, no, off:\n"
    "                          not unattended)\n"
    "  KORVI_TARGET=PATH       as --target\n"
    "  KORVI_TRANSCRIPT=FILE   as --transcript\n"
    "  KORVI_LOG=FILE          as --log\n"
    "  KORVI_REQUIRE_SIGNATURE=1  as --require-signature\n"
    "  KORVI_UI=gui|tui|headless  the interface (default: a window when a display\n"
    "                          is reachable, else the terminal when there is one)\n"
    "  KORVI_SCRIPT=FILE       headless: the user's actions, one a line\n"
    "  KORVI_ROOT=DIR          the folder of the emulated machine's drives\n"
    "                          (default $XDG_DATA_HOME/korvinst or ~/.local/share/korvinst)\n"
    "  KORVI_BOOT_DRIVE=X      the boot drive (default C)\n"
    "  KORVI_SCREEN=WxH        the emulated screen in pixels (default 1024x768; in a\n"
    "                          window the largest of 640x480, 800x600 and 1024x768\n"
    "                          that the display holds)\n"
    "  KORVI_SCALE=N           the window's enlargement (default 2 where it fits)\n"
    "  KORVI_SNAPSHOT=DIR      a PNG picture of the screen each time input is awaited\n"
    "  KORVI_FAIL=LIST         platform calls that fail on purpose, for tests\n";

// The host path of the running executable; argv[0] made absolute when the
// system does not say.
std::string own_host_path(const char* given) {
  std::vector<char> buffer(PATH_MAX + 1);
  ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length > 0) return std::string(buffer.data(), static_cast<std::size_t>(length));
  if (given != nullptr && ::realpath(given, buffer.data()) != nullptr)
    return std::string(buffer.data());
  return given == nullptr ? std::string() : std::string(given);
}

std::string base_name(const std::string& hostPath) {
  const auto slash = hostPath.rfind('/');
  return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

void print_help(const std::string& name) {
  const ProgramHelp program = korvi_program_help();
  std::printf(
      "Usage: %s [--unattended [--target PATH]] [--transcript FILE] [--log FILE]\n"
      "       [--trust FILE] [--require-signature]\n"
      "       %s --help | --version\n\n%s\n%s\nExit codes:\n%s",
      name.c_str(), name.c_str(), program.about, OPTIONS_HELP, program.exitCodes);
}

void print_version() {
  std::printf("korvinst %s (%s build, %s)\n", KORVI_VERSION, KORVI_BUILD_TYPE, KORVI_COMPILER);
}

// The options' environment forms, which the stand-in reads from here on.
void apply(const EntryOptions& options) {
  if (options.unattended) ::setenv("KORVI_UNATTENDED", "1", 1);
  if (options.target) ::setenv("KORVI_TARGET", options.target->c_str(), 1);
  if (options.transcript) ::setenv("KORVI_TRANSCRIPT", options.transcript->c_str(), 1);
  if (options.log) ::setenv("KORVI_LOG", options.log->c_str(), 1);
}

// A trusted signature is said on standard output of an unattended run, in
// the transcript and in the log; any other state on standard error alone, so that an
// unsigned file's run reads as before.
void report_signature(const korvi::platform::SignatureVerdict& verdict, bool unattended) {
  if (verdict.line.empty()) return;
  if (!verdict.trusted) {
    std::fprintf(stderr, "korvinst: %s\n", screen_host_text(verdict.line).c_str());
    return;
  }
  if (unattended) std::printf("korvinst: %s\n", screen_host_text(verdict.line).c_str());
  std::fflush(stdout);
  transcript_line({"signature", verdict.line});
  if (korvi::platform::RunLog* log = korvi::platform::run_log()) log->signature(verdict.line);
}

// Why the program cannot open itself by its platform name, when it cannot: a
// name on its host path that code page 850 cannot spell names nothing inside
// the platform.
std::optional<std::string> unnameable_reason(const std::string& hostPath) {
  const korvi::platform::SystemTextReport report = korvi::platform::system_text_report(hostPath);
  if (report.faults.empty()) return std::nullopt;
  const std::string& what = report.faults.front().what;
  if (what.starts_with("U+"))
    return "its path holds the character " + what + ", which code page 850 lacks";
  return "its path holds " + what + ", which is no UTF-8";
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string hostPath = own_host_path(argc > 0 ? argv[0] : nullptr);
  const EntryOptions options = korvi::platform::read_entry_options(
      std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
      korvi::platform::unattended_run_requested());
  switch (options.request) {
    case EntryRequest::Help: print_help(base_name(hostPath)); return 0;
    case EntryRequest::Version: print_version(); return 0;
    case EntryRequest::Refused:
      std::fprintf(stderr, "korvinst: %s\n", screen_host_text(options.refusal).c_str());
      return korvi::platform::ENTRY_REFUSED_EXIT;
    case EntryRequest::Run: break;
  }
  if (const std::optional<std::string> reason = unnameable_reason(hostPath)) {
    std::fprintf(stderr, "korvinst: cannot read the installer file %s: %s\n",
                 screen_host_text(hostPath).c_str(), screen_host_text(*reason).c_str());
    return korvi::platform::ENTRY_UNREADABLE_EXIT;
  }
  // A signed file is checked before anything of it is read or shown.
  const char* requiredVariable = std::getenv("KORVI_REQUIRE_SIGNATURE");
  const std::string required = requiredVariable != nullptr ? requiredVariable : "";
  if (required != "" && required != "0" && required != "1") {
    std::fprintf(stderr, "korvinst: KORVI_REQUIRE_SIGNATURE=%s is neither 1 nor 0\n",
                 screen_host_text(required).c_str());
    return korvi::platform::ENTRY_REFUSED_EXIT;
  }
  const korvi::platform::SignatureVerdict signature = korvi::platform::signature_verdict(
      korvi::platform::check_own_signature(hostPath, options.trust), base_name(hostPath),
      options.requireSignature || required == "1");
  if (signature.refused) {
    std::fprintf(stderr, "korvinst: %s\n", screen_host_text(signature.line).c_str());
    return korvi::platform::ENTRY_REFUSED_EXIT;
  }
  apply(options);
  if (const auto refusal = korvi::platform::environment_refusal()) {
    std::fprintf(stderr, "korvinst: %s\n", screen_host_text(*refusal).c_str());
    return korvi::platform::ENTRY_REFUSED_EXIT;
  }
  // A reader that goes away (`| head`) ends the lines it reads, not the run:
  // a write to it fails and the installation goes on.
  std::signal(SIGPIPE, SIG_IGN);
  korvi::platform::set_answerer_maker(&korvi_program_answerer);
  korvi::platform::set_run_log_maker(&korvi_program_log);
  report_signature(signature, options.unattended || korvi::platform::unattended_run_requested());
  korvi::platform::set_product_title_source(&korvi_program_product);
  static std::string programName = path_view::from_host(hostPath);
  char* arguments[] = {programName.data(), nullptr};
  return korvi_program_main(1, arguments);
}
