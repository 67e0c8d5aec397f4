// A whole headless installation with the real korvinst program against
// unzip extracting a zip of the same files (made by zip -9) into an empty
// folder, each as its own process: wall time and peak memory (max RSS).
// Repetitions run in random interleaving, so neither program always runs
// first; the table at the end gives the medians, the ratio of the times
// and both programs' peak memory.
//
// KORVI_INSTALL_PRODUCTS names product folders (colon-separated), each with
// setup.exe (the installer file), product.zip and install.script, as
// bench/run makes them; the folder's name labels its rows.
#include <benchmark/benchmark.h>

#include "interleaved_main.h"
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// Runs a program to its end with the given extra environment; answers its
// exit status and fills in its peak memory in kilobytes.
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

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return -1;
  maxRssKilobytes = usage.ru_maxrss;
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

void extract_unzip(benchmark::State& state, const Product* product) {
  const fs::path target = product->scratch / "unzipped";
  const std::vector<std::string> argv = {
      "/usr/bin/unzip", "-q", "-o", (product->folder / "product.zip").string(), "-d",
      target.string()};
  long maxRss = 0;
  for (auto _ : state) {
    state.PauseTiming();
    empty_folder(target);
    state.ResumeTiming();
    if (run_process(argv, {}, maxRss) != 0) {
      state.SkipWithError("unzip did not end with 0");
      break;
    }
  }
  report_memory(state, maxRss);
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
        "\ninstallation (medians of %d runs, interleaved in random order; peak memory the largest "
        "seen)\n",
        REPETITIONS);
    std::printf("%-10s %12s %12s %8s %14s %14s\n", "payload", "korvinst ms", "unzip ms", "ratio",
                "korvinst MB", "unzip MB");
    for (const Product& product : products) {
      const auto korvi = figures_.find("korvinst/" + product.label);
      const auto unzip = figures_.find("unzip/" + product.label);
      if (korvi == figures_.end() || unzip == figures_.end()) continue;
      std::printf("%-10s %12.1f %12.1f %8.3f %14.2f %14.2f\n", product.label.c_str(),
                  korvi->second.medianMs, unzip->second.medianMs,
                  korvi->second.medianMs / unzip->second.medianMs, korvi->second.maxRssMb,
                  unzip->second.maxRssMb);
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
  for (const Product& product : products) {
    using Measured = void (*)(benchmark::State&, const Product*);
    const std::pair<const char*, Measured> measured[] = {{"korvinst/", install_korvinst},
                                                         {"unzip/", extract_unzip}};
    for (const auto& [prefix, function] : measured)
      register_whole_runs(prefix + product.label, function, &product, REPETITIONS);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_table(products);
  benchmark::Shutdown();
  std::error_code ignored;
  if (!products.empty()) fs::remove_all(products.front().scratch.parent_path(), ignored);
  return 0;
}
