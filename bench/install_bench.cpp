// A whole headless installation with the real korvinst program against the
// extractors of this machine on the same files, each into an empty folder
// and as its own process: unzip and bsdtar of a zip -9, tar with igzip of a
// gzip -9 tar, tar with zstd of a zstd -19 tar. Wall time and peak memory.
// Repetitions run in random interleaving, so no program always runs first;
// the table at the end gives the medians, the ratio of korvinst's time to
// each other's and every program's peak memory.
//
// Peak memory is the measured program's own high-water mark (VmHWM), read
// from /proc while the program stands stopped at its exit: the resource
// usage a parent gets from wait4 starts from what the process had before its
// exec, which for a child of this program is this program's own peak.
//
// KORVI_INSTALL_PRODUCTS names product folders (colon-separated), each with
// setup.exe (the installer file), product.zip and install.script, and
// product.tar.gz and product.tar.zst for the tar rows when there, as
// bench/run makes them; the folder's name labels its rows. The programs
// write below the temporary folder (TMPDIR): bench/run runs this once on
// tmpfs and once on the disk. An extractor that is not installed is left out.
#include <benchmark/benchmark.h>

#include "interleaved_main.h"
#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int REPETITIONS = 7;
constexpr double KILOBYTES_PER_MEGABYTE = 1024.0;

struct Product {
  std::string label;
  fs::path folder;
  fs::path scratch;  // emptied before every run
};

// The high-water mark of a live process's memory in kilobytes, 0 when unknown.
long peak_kilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string word;
  while (status >> word) {
    if (word == "VmHWM:") {
      long kilobytes = 0;
      status >> kilobytes;
      return kilobytes;
    }
  }
  return 0;
}

// Runs a program to its end with the given extra environment; answers its
// exit status and fills in its peak memory in kilobytes. The child is traced
// (it stops after its exec and at its exit, nowhere else), so that its peak
// can be read at its exit, before the system releases its memory.
int run_process(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                long& maxRssKilobytes) {
  std::vector<std::string> envText;
  for (char** e = environ; *e != nullptr; ++e) envText.emplace_back(*e);
  envText.insert(envText.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  for (const std::string& e : envText) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(127);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execve(args[0], args.data(), env.data());
    _exit(127);
  }
  int status = 0;
  // The stop after the exec.
  if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return -1;
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT));
  int signal = 0;
  for (;;) {
    ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
    if (waitpid(pid, &status, 0) != pid) return -1;
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
    signal = 0;
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      maxRssKilobytes = peak_kilobytes(pid);
    } else if (WSTOPSIG(status) != SIGTRAP) {
      signal = WSTOPSIG(status);  // the program's own signal, handed on
    }
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void empty_folder(const fs::path& folder) {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder, ignored);
}

void report_memory(benchmark::State& state, long maxRss) {
  state.counters["maxrss_MB"] = static_cast<double>(maxRss) / KILOBYTES_PER_MEGABYTE;
}

void install_korvinst(benchmark::State& state, const Product* product) {
  const fs::path root = product->scratch / "machine";
  const std::vector<std::string> argv = {(product->folder / "setup.exe").string()};
  const std::vector<std::string> env = {
      "KORVI_ROOT=" + root.string(), "KORVI_UI=headless",
      "KORVI_SCRIPT=" + (product->folder / "install.script").string()};
  long maxRss = 0;
  for (auto _ : state) {
    state.PauseTiming();
    empty_folder(root);
    state.ResumeTiming();
    if (run_process(argv, env, maxRss) != 0) {
      state.SkipWithError("korvinst did not end with 0");
      break;
    }
  }
  report_memory(state, maxRss);
}

// An extractor of the same files: its program, the archive in the
// product's folder it reads, and its arguments before and after the archive
// (the target folder follows them).
struct Extractor {
  const char* label;
  const char* program;
  const char* archive;
  std::vector<std::string> before;
  std::vector<std::string> after;
};

const Extractor EXTRACTORS[] = {
    {"unzip", "/usr/bin/unzip", "product.zip", {"-q", "-o"}, {"-d"}},
    {"bsdtar", "/usr/bin/bsdtar", "product.zip", {"-x", "-f"}, {"-C"}},
    {"tar-igzip", "/usr/bin/tar", "product.tar.gz", {"-I", "igzip", "-x", "-f"}, {"-C"}},
    {"tar-zstd", "/usr/bin/tar", "product.tar.zst", {"--zstd", "-x", "-f"}, {"-C"}},
};

struct ExtractorRun {
  const Extractor* extractor;
  const Product* product;
};

void extract(benchmark::State& state, const ExtractorRun* run) {
  const Extractor& extractor = *run->extractor;
  const fs::path target = run->product->scratch / extractor.label;
  std::vector<std::string> argv = {extractor.program};
  argv.insert(argv.end(), extractor.before.begin(), extractor.before.end());
  argv.push_back((run->product->folder / extractor.archive).string());
  argv.insert(argv.end(), extractor.after.begin(), extractor.after.end());
  argv.push_back(target.string());
  long maxRss = 0;
  for (auto _ : state) {
    state.PauseTiming();
    empty_folder(target);
    state.ResumeTiming();
    if (run_process(argv, {}, maxRss) != 0) {
      state.SkipWithError("the extractor did not end with 0");
      break;
    }
  }
  report_memory(state, maxRss);
}

bool extractor_applies(const Extractor& extractor, const Product& product) {
  if (!fs::exists(extractor.program) || !fs::exists(product.folder / extractor.archive))
    return false;
  return extractor.before.size() < 2 || extractor.before[0] != "-I" ||
         std::system(("command -v " + extractor.before[1] + " >/dev/null").c_str()) == 0;
}

struct Figures {
  double medianMs = 0;
  double maxRssMb = 0;
};

// Prints the runs as usual and keeps each benchmark's median time and memory.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      Figures& figures = figures_[run.run_name.function_name];
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        figures.medianMs = run.GetAdjustedRealTime();
      }
      if (run.run_type == Run::RT_Iteration) {
        const auto rss = run.counters.find("maxrss_MB");
        if (rss != run.counters.end())
          figures.maxRssMb = std::max(figures.maxRssMb, rss->second.value);
      }
    }
  }

  void print_table(const std::vector<Product>& products) const {
    std::printf(
        "\ninstallation in %s (medians of %d runs, interleaved in random order; peak memory the "
        "largest seen, of the program alone)\n",
        fs::temp_directory_path().c_str(), REPETITIONS);
    std::printf("%-10s %-12s %12s %12s %8s %14s %14s\n", "payload", "against", "korvinst ms",
                "other ms", "ratio", "korvinst MB", "other MB");
    for (const Product& product : products) {
      const auto korvi = figures_.find("korvinst/" + product.label);
      if (korvi == figures_.end()) continue;
      for (const Extractor& extractor : EXTRACTORS) {
        const auto other = figures_.find(std::string(extractor.label) + "/" + product.label);
        if (other == figures_.end()) continue;
        std::printf("%-10s %-12s %12.1f %12.1f %8.3f %14.2f %14.2f\n", product.label.c_str(),
                    extractor.label, korvi->second.medianMs, other->second.medianMs,
                    korvi->second.medianMs / other->second.medianMs, korvi->second.maxRssMb,
                    other->second.maxRssMb);
      }
    }
  }

 private:
  std::map<std::string, Figures> figures_;
};

std::vector<Product> products_from_environment() {
  std::vector<Product> products;
  const char* list = std::getenv("KORVI_INSTALL_PRODUCTS");
  if (list == nullptr) return products;
  const fs::path scratch =
      fs::temp_directory_path() / ("korvi-install-bench-" + std::to_string(getpid()));
  std::string text(list);
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find(':', start), text.size());
    const fs::path folder = fs::absolute(text.substr(start, end - start));
    if (!folder.empty() && fs::exists(folder / "setup.exe") && fs::exists(folder / "product.zip")) {
      const std::string label = folder.filename().string();
      products.push_back(Product{label, folder, scratch / label});
    } else {
      std::fprintf(stderr, "install_bench: %s has no setup.exe and product.zip\n", folder.c_str());
    }
    start = end + 1;
  }
  return products;
}

}  // namespace

int main(int argc, char** argv) {
  initialize_interleaved(argc, argv);

  const std::vector<Product> products = products_from_environment();
  if (products.empty()) {
    std::fprintf(stderr, "install_bench: set KORVI_INSTALL_PRODUCTS (bench/run does)\n");
    return 1;
  }
  std::vector<ExtractorRun> runs;
  runs.reserve(products.size() * std::size(EXTRACTORS));
  for (const Product& product : products) {
    register_whole_runs("korvinst/" + product.label, install_korvinst, &product, REPETITIONS);
    for (const Extractor& extractor : EXTRACTORS) {
      if (!extractor_applies(extractor, product)) continue;
      runs.push_back({&extractor, &product});
      register_whole_runs(std::string(extractor.label) + "/" + product.label, extract, &runs.back(),
                          REPETITIONS);
    }
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_table(products);
  benchmark::Shutdown();
  std::error_code ignored;
  if (!products.empty()) fs::remove_all(products.front().scratch.parent_path(), ignored);
  return 0;
}
