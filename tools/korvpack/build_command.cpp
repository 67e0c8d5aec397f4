// korvpack build: the product a manifest describes, packed behind the
// installer program. What the command line and the manifest ask for is
// planned whole before a byte is written.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <unistd.h>

#include "core/layout.h"
#include "korvpack/command_line.h"
#include "korvpack/command_table.h"
#include "korvpack/host_file.h"
#include "korvpack/installer_signing.h"
#include "korvpack/installer_writer.h"
#include "korvpack/manifest_file.h"
#include "korvpack/progress_line.h"
#include "korvpack/stub_program.h"
#include "platform/host/host_text.h"
#include "platform/host/problem.h"

namespace korvpack {

using korvi::platform::screen_host_text;
namespace {

namespace layout = korvi::layout;

// "\"PATH\": REASON" when `path` is no installer program to put in front.
korvi::Problem stub_problem(const std::filesystem::path& path) {
  // Three outcomes: a failure to examine the file is passed on as it is, a file examined but not
  // recognised gets the text below, and a recognised one gives the empty Problem, which callers
  // test as false.
  const korvi::Result<std::optional<std::string>> note = identify_stub(path);
  if (!note) return note.problem();
  if (!*note) return korvi::Problem::at(path, "is not a korvinst installer program");
  return {};
}

// Exactly one digit is accepted, so "", "10" and "+5" are refused. The digits are contiguous in
// the character set, so '7' - '0' is 7.
std::optional<int> parse_level(const std::string& text) {
  if (text.size() != 1 || text[0] < '0' || text[0] > '9') return std::nullopt;
  return text[0] - '0';
}

// from_chars takes no leading space or sign for an unsigned value and reports overflow as an
// error. Comparing `end` with the end of the text refuses trailing characters such as the x of
// "4x".
std::optional<unsigned> parse_threads(std::string_view text) {
  unsigned threads = 0;
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), threads);
  if (problem != std::errc() || end != text.data() + text.size() || threads < 1 ||
      threads > MAX_THREADS) {
    return std::nullopt;
  }
  return threads;
}

// The bytes of every file the manifest packs, for the progress line.
std::uint64_t total_input(const PackManifest& manifest) {
  std::uint64_t total = 0;
  for (const PackFile& file : manifest.files) {
    std::error_code error;
    // Contents held in the manifest itself are counted directly; otherwise the size is asked of
    // the file system. A file whose size cannot be read adds nothing, so the total may fall short,
    // which affects only the progress display.
    const std::uintmax_t size =
        file.contents ? file.contents->size() : std::filesystem::file_size(file.source, error);
    if (!error) total += size;
  }
  return total;
}

// A build as planned: what to pack, how, and where to.
struct BuildPlan {
  std::string manifestPath;
  std::string outPath;
  PackManifest manifest;
  BuildOptions options;
  bool quiet = false;
  std::optional<std::string> signKey;  // --sign
  // Set only together with signKey; read_options refuses it alone.
  bool detached = false;
};

// The options' values read into `plan`; the usage error when one is wrong.
std::string read_options(const Arguments& arguments, BuildPlan& plan) {
  // The first operand and the value of -o are read without a test, so `arguments` must already be
  // known to hold both.
  plan.manifestPath = arguments.operands[0];
  plan.outPath = *arguments.value("-o");
  plan.quiet = arguments.has("--quiet");
  plan.signKey = arguments.value("--sign");
  plan.detached = arguments.has("--detached");
  if (plan.detached && !plan.signKey) return "--detached goes with --sign KEY";
  plan.options.best = arguments.has("--best");
  plan.options.stubPath = default_stub_path();
  // The default is capped at the same limit that -j is held to; a valid -j replaces it below.
  plan.options.threads = std::min(available_processors(), MAX_THREADS);
  if (const std::optional<std::string> value = arguments.value("-j")) {
    const std::optional<unsigned> threads = parse_threads(*value);
    if (!threads)
      return "-j takes 1 to " + std::to_string(MAX_THREADS) + ", not \"" + *value + "\"";
    plan.options.threads = *threads;
  }
  if (const std::optional<std::string> value = arguments.value("--level")) {
    const std::optional<int> level = parse_level(*value);
    if (!level) return "--level takes 0 to 9, not \"" + *value + "\"";
    plan.options.level = *level;
  }
  return "";
}

// The stub of --stub or --unchecked-stub, whichever is given last; the
// problem when a checked one is no installer program.
korvi::Problem choose_stub(const Arguments& arguments, BuildOptions& options) {
  // Walks backwards so that the last option wins: "--stub A --unchecked-stub B" takes B without
  // examining it, while the reverse order takes and checks A. With neither given, the default path
  // set by read_options is checked as well.
  for (auto given = arguments.options.rbegin(); given != arguments.options.rend(); ++given) {
    if (given->first == "--unchecked-stub") {
      options.stubPath = given->second;
      return {};
    }
    if (given->first == "--stub") {
      options.stubPath = given->second;
      break;
    }
  }
  return stub_problem(options.stubPath);
}

// The plan, or null when the inputs refuse it (said on `err`).
std::optional<BuildPlan> plan_build(const Arguments& arguments, std::ostream& err) {
  BuildPlan plan;
  if (const std::string problem = read_options(arguments, plan); !problem.empty()) {
    usage_error(err, problem);
    return std::nullopt;
  }
  if (!read_source_date(plan.options.latestTimeStamp, err)) return std::nullopt;
  std::vector<std::string> warnings;
  if (const korvi::Problem problem =
          read_manifest_file(plan.manifestPath, plan.manifest, &warnings)) {
    // Every character the code page lacks has a line of its own.
    const std::string& error = problem.text();
    // Prefixes each line of the problem separately: for "a\nb" the loop prints "a" and moves
    // `start` to 2, and the statement after it prints "b". A text of one line skips the loop.
    std::size_t start = 0;
    for (std::size_t end; (end = error.find('\n', start)) != std::string::npos; start = end + 1)
      err << "korvpack: " << screen_host_text(error.substr(start, end - start)) << "\n";
    err << "korvpack: " << screen_host_text(error.substr(start)) << "\n";
    return std::nullopt;
  }
  for (const std::string& warning : warnings)
    err << "korvpack: warning: " << screen_host_text(warning) << "\n";
  // Has to come before build_installer is given the output path, since the manifest could not be
  // recovered afterwards.
  if (same_file(plan.outPath, plan.manifestPath)) {
    err << "korvpack: -o " << korvi::in_quotes(plan.outPath) << " is the same file as the manifest "
        << korvi::in_quotes(plan.manifestPath) << ", which it would overwrite\n";
    return std::nullopt;
  }
  if (const korvi::Problem problem = choose_stub(arguments, plan.options)) {
    err << "korvpack: stub " << problem.text() << "\n";
    return std::nullopt;
  }
  // Checked while planning, so that an unusable key is reported before the time is spent on
  // packing.
  if (plan.signKey) {
    if (const std::optional<std::string> problem = secret_key_problem(*plan.signKey)) {
      err << "korvpack: --sign " << *problem << "\n";
      return std::nullopt;
    }
  }
  return plan;
}

// "wrote OUT: SIZE bytes, N files; IN bytes read, packed to P (R %) in T s".
void write_summary(const BuildPlan& plan, const BuildReport& report, double seconds,
                   std::ostream& out) {
  std::uint64_t packed = 0;  // the files' compressed streams
  for (const WrittenRecord& record : report.records) {
    // A record's length includes its own overhead, which is taken off to leave the compressed
    // bytes.
    if (record.tag == layout::TAG_FILE_DATA) packed += record.length - layout::RECORD_OVERHEAD;
  }
  char figures[96];
  // Packing 2000 bytes to 500 gives "25.0 %)"; the opening bracket is written by the stream below.
  // With nothing read the share is given as 0.0, which avoids dividing by zero.
  std::snprintf(figures, sizeof figures, "%.1f %%) in %.2f s",
                report.bytesRead > 0
                    ? 100.0 * static_cast<double>(packed) / static_cast<double>(report.bytesRead)
                    : 0.0,
                seconds);
  out << "wrote " << plan.outPath << ": " << report.size << " bytes, " << plan.manifest.files.size()
      << " files; " << report.bytesRead << " bytes read, packed to " << packed << " (" << figures
      << "\n";
}

ExitStatus apply_build(BuildPlan& plan, std::ostream& out, std::ostream& err) {
  const auto started = std::chrono::steady_clock::now();
  std::optional<ProgressLine> progress;
  // Drawn only when stderr is a terminal, so redirected output holds no progress text.
  if (!plan.quiet && ::isatty(STDERR_FILENO) == 1) {
    progress.emplace(err, total_input(plan.manifest));
    // The callback stored in the plan refers to the local `progress`, so it must not be called
    // once this function has returned.
    plan.options.onRead = [&progress](std::uint64_t read, const std::string& name) {
      progress->update(read, name);
    };
  }
  const BuildReport report = build_installer(plan.manifest, plan.options, plan.outPath);
  // Cleared before anything else is printed, so that messages do not land on the progress line.
  if (progress) progress->clear();
  if (report.problem) {
    err << "korvpack: " << plan.manifestPath;
    if (report.line != 0) err << ":" << report.line;
    err << ": " << report.problem.text() << "\n";
    return ExitStatus::Unusable;
  }
  // Signing works on the finished installer at outPath, so it can only follow a successful build.
  if (plan.signKey) {
    const SignResult signature = sign_installer(
        {plan.outPath, *plan.signKey, plan.detached, signing_time(plan.options.latestTimeStamp)});
    if (!signature.error.empty()) {
      err << "korvpack: " << signature.error << "\n";
      return ExitStatus::Unusable;
    }
    if (!plan.quiet) out << "signed " << plan.outPath << " by " << signature.keyId << "\n";
  }
  if (plan.quiet) return ExitStatus::Ok;
  // The clock is read here, so the time shown includes signing.
  write_summary(plan, report,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                out);
  return ExitStatus::Ok;
}

}  // namespace

// A refused plan and a failed build both end as Unusable; the text on `err` tells them apart.
ExitStatus run_build(const Arguments& arguments, std::ostream& out, std::ostream& err) {
  std::optional<BuildPlan> plan = plan_build(arguments, err);
  if (!plan) return ExitStatus::Unusable;
  return apply_build(*plan, out, err);
}

}  // namespace korvpack
