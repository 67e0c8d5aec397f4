// One installation into a desktop object store that already holds 10,000
// objects against one into an empty store: the time of an installation must
// not grow with the store (ratio near 1.0). Two pairs, their repetitions
// interleaved in random order:
//
//   install/...   the whole headless installation of a product of 40 files by
//                 the real installer file, as its own process;
//   objects/...   the desktop step of the same product alone, in this
//                 process: its folder and 40 program objects, each with its
//                 identifier looked up first (82 store calls).
//
// The machine lies in a fresh folder of TMPDIR (a real disk by default, so
// every commit's flush costs what it costs there; KORVI_STORE_BENCH_DIR names
// another folder). Before every run the store is put back as it was, so every
// run finds the same objects. The full store is made once, on a memory file
// system where there is one.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "desktop/desktop_objects.h"
#include "interleaved_main.h"
#include "korvpack/installer_writer.h"
#include "korvpack/pack_manifest.h"
#include "platform/desktop/object_store.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int REPETITIONS = 15;
constexpr int FULL_STORE_OBJECTS = 10'000;
constexpr int OBJECTS_PER_FOLDER = 100;  // the full store: 100 products of 99 programs each
constexpr int PRODUCT_FILES = 40;
constexpr const char* TARGET = "C:\\TARGET";
const std::string INSTALL_SCRIPT =
    "press Next>>\npress Next>>\ntype 117 C:\\TARGET\npress Next>>\npress Next>>\npress END\n";

struct Setting {
  fs::path folder;
  fs::path machine;       // KORVI_ROOT of every run
  fs::path installer;     // the product's installer file
  fs::path script;        // its headless script
  fs::path fullTemplate;  // desktop.db of 10,000 objects
};

Setting& setting() {
  static Setting record;
  return record;
}

fs::path memory_or_temporary() {
  std::error_code error;
  if (fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return fs::temp_directory_path();
}

std::string store_name() { return fs::path(object_store::store_path()).filename().string(); }

// The objects other products left: folders on the desktop, programs in them.
bool make_full_store(const fs::path& folder) {
  fs::create_directories(folder);
  ::setenv("KORVI_ROOT", folder.c_str(), 1);
  for (int i = 0; i < FULL_STORE_OBJECTS; ++i) {
    const int product = i / OBJECTS_PER_FOLDER;
    const std::string folderId = "<Other" + std::to_string(product) + "_FOLDER>";
    object_store::CreateRequest request{"WPFolder", "Other", "MINWIN=DESKTOP;OBJECTID=" + folderId,
                                        "<WP_DESKTOP>", object_store::IfExists::Fail};
    if (i % OBJECTS_PER_FOLDER != 0) {
      const std::string id = "<P" + std::to_string(i) + "_EXE_SHORTCUT>";
      request = {"WPProgram", "Program",
                 "PROGTYPE=PM;EXENAME=C:\\OTHER\\P.EXE;OBJECTID=" + id + ";", folderId,
                 object_store::IfExists::Fail};
    }
    if (object_store::create_object(request) == 0) return false;
  }
  return true;
}

korvpack::PackManifest product() {
  korvpack::PackManifest m;
  m.title = "Bench tool";
  m.intro = "Hi\r\n";
  m.licence = "Free\r\n";
  m.defaultDir = "\\TARGET";
  for (int i = 0; i < PRODUCT_FILES; ++i) {
    m.files.push_back(korvpack::file_from_contents("TOOL" + std::to_string(i) + ".EXE", 'P',
                                                   "Tool " + std::to_string(i), "tool\r\n", 0));
  }
  return m;
}

bool prepare() {
  Setting& s = setting();
  const char* chosen = std::getenv("KORVI_STORE_BENCH_DIR");
  const fs::path base = chosen != nullptr ? fs::path(chosen) : fs::temp_directory_path();
  s.folder = base / ("korvi-store-bench-" + std::to_string(::getpid()));
  s.machine = s.folder / "machine";
  s.installer = s.folder / "host" / "setup.exe";
  s.script = s.folder / "install.script";
  const fs::path templates =
      memory_or_temporary() / ("korvi-store-bench-full-" + std::to_string(::getpid()));
  fs::create_directories(s.installer.parent_path());
  {
    std::FILE* out = std::fopen(s.script.c_str(), "wb");
    if (out == nullptr) return false;
    std::fwrite(INSTALL_SCRIPT.data(), 1, INSTALL_SCRIPT.size(), out);
    std::fclose(out);
  }
  korvpack::BuildOptions options;
  options.stubPath = KORVINST_PATH;
  if (korvpack::build_installer(product(), options, s.installer).problem) return false;
  std::fprintf(stderr, "object_store_bench: making a store of %d objects\n", FULL_STORE_OBJECTS);
  if (!make_full_store(templates)) return false;
  const auto made = object_store::load_store();
  if (!made || made->size() != static_cast<std::size_t>(FULL_STORE_OBJECTS)) return false;
  // The store is its database and the log beside it, which may hold the last creations.
  s.fullTemplate = s.folder / "full.db";
  fs::copy_file(templates / store_name(), s.fullTemplate);
  if (fs::exists(templates / (store_name() + "-wal"))) {
    fs::copy_file(templates / (store_name() + "-wal"), s.fullTemplate.string() + "-wal");
  }
  std::error_code ignored;
  fs::remove_all(templates, ignored);
  ::setenv("KORVI_ROOT", s.machine.c_str(), 1);
  return true;
}

// The machine as every run finds it: C:\TARGET empty, the store as `full` says.
void fresh_machine(bool full) {
  const Setting& s = setting();
  std::error_code ignored;
  fs::remove_all(s.machine, ignored);
  fs::create_directories(s.machine / "drive_c" / "TARGET");
  if (!full) return;
  fs::copy_file(s.fullTemplate, s.machine / store_name());
  const fs::path log = s.fullTemplate.string() + "-wal";
  if (fs::exists(log)) fs::copy_file(log, s.machine / (store_name() + "-wal"));
}

int run_installer() {
  const Setting& s = setting();
  std::vector<std::string> envText;
  for (char** e = environ; *e != nullptr; ++e) envText.emplace_back(*e);
  envText.push_back("KORVI_UI=headless");
  envText.push_back("KORVI_SCRIPT=" + s.script.string());
  std::vector<char*> env;
  for (std::string& e : envText) env.push_back(e.data());
  env.push_back(nullptr);
  std::string program = s.installer.string();
  char* argv[] = {program.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void install(benchmark::State& state, bool full) {
  for (auto _ : state) {
    state.PauseTiming();
    fresh_machine(full);
    state.ResumeTiming();
    if (run_installer() != 0) {
      state.SkipWithError("the installer did not end with 0");
      break;
    }
  }
}

std::unique_ptr<char[]> text(const std::string& value) {
  auto copy = std::make_unique<char[]>(value.size() + 1);
  std::memcpy(copy.get(), value.c_str(), value.size() + 1);
  return copy;
}

void desktop_objects(benchmark::State& state, bool full) {
  const korvpack::PackManifest packed = product();
  korvi::InstallManifest manifest;
  manifest.titleText = text(packed.title);
  for (std::size_t i = 0; i < packed.files.size(); ++i) {
    manifest.entries[i].name = text(packed.files[i].name);
    manifest.entries[i].typeLetter = packed.files[i].typeLetter;
    manifest.entries[i].title = text(packed.files[i].title);
    manifest.lastEntry = static_cast<std::int32_t>(i);
  }
  for (auto _ : state) {
    state.PauseTiming();
    fresh_machine(full);
    state.ResumeTiming();
    if (korvi::create_desktop_objects(manifest, TARGET) != korvi::DesktopResult::Ok) {
      state.SkipWithError("the desktop objects were not all made");
      break;
    }
  }
}

// Prints the runs as usual and keeps each benchmark's median.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (!run.error_occurred && run.run_type == Run::RT_Aggregate &&
          run.aggregate_name == "median") {
        medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
  }

  void print_table() const {
    std::printf(
        "\none installation, store of %d objects against an empty store (medians of %d runs, "
        "interleaved)\n",
        FULL_STORE_OBJECTS, REPETITIONS);
    std::printf("%-40s %12s %12s %8s\n", "measured", "empty ms", "full ms", "ratio");
    for (const char* name : {"install", "objects"}) {
      const auto empty = medians_.find(std::string(name) + "/empty");
      const auto full = medians_.find(std::string(name) + "/full");
      if (empty == medians_.end() || full == medians_.end()) continue;
      std::printf("%-40s %12.2f %12.2f %8.3f\n",
                  std::string(name) == "install" ? "whole installation (40 files, process)"
                                                 : "desktop step alone (41 objects)",
                  empty->second, full->second, full->second / empty->second);
    }
  }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  initialize_interleaved(argc, argv);
  if (!prepare()) {
    std::fprintf(stderr, "object_store_bench: cannot prepare the product and the stores\n");
    return 1;
  }
  using Measured = void (*)(benchmark::State&, bool);
  const std::pair<const char*, Measured> measured[] = {{"install/", install},
                                                       {"objects/", desktop_objects}};
  for (const auto& [prefix, function] : measured) {
    for (const bool full : {false, true})
      register_whole_runs(std::string(prefix) + (full ? "full" : "empty"), function, full,
                          REPETITIONS);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_table();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(setting().folder, ignored);
  return 0;
}
