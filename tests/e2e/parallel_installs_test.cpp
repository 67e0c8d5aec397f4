// Installers of different products started at the same moment on one
// machine, and copies of one product: every object of every run is kept, in
// its own product's folder, each with a handle of its own, and each
// installer's exit code and prompt tell what it did. Every product ships a
// README.TXT too, so that the runs look the same identifiers up and pick
// their variants at the same moment. Each
// installer is a process of its own (forked, the whole run in it, as
// run_installer_in_child does), held at one gate and let go with the others;
// bench/parallel-installs does the same with the real program, trial after
// trial.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "korvpack/installer_writer.h"
#include "korvpack/pack_manifest.h"
#include "platform/desktop/object_store.h"
#include "support/in_process_run.h"
#include "support/installer_session.h"
#include "support/temp_root.h"

namespace korvi_test {
namespace {

namespace fs = std::filesystem;
using object_store::StoredObject;

const std::string INSTALL_SCRIPT =
    "press Next>>\npress Next>>\npress Next>>\npress Next>>\npress END\n";
constexpr const char* CLEAN_PROMPT = "The installation completed without error.";
constexpr const char* ERRORS_PROMPT = "The installation completed with errors, see the messages";
constexpr int FILES_EACH = 4;
constexpr int MOST_PRODUCTS = 8;
constexpr int EXIT_STATUS_BITS = 0xFF;  // what a waiting parent sees of an exit code

struct Product {
  std::string letter;  // A, B, ...: in the title, the directory and every file name
  fs::path installer;
  std::string folderId() const { return "<Tool " + letter + "_FOLDER>"; }
  std::string directory() const { return "TOOL" + letter; }
  // What each of its objects' setup strings names: a file in its directory.
  std::string filesAt() const { return "=C:\\" + directory() + "\\"; }
};

struct Launch {
  const Product* product;
  std::string fail;  // KORVI_FAIL; empty for none
};

class ParallelInstalls : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < MOST_PRODUCTS; ++i) {
      Product product{std::string(1, static_cast<char>('A' + i)), {}};
      korvpack::PackManifest m;
      m.title = "Tool " + product.letter;
      m.intro = "Hi\r\n";
      m.licence = "Free\r\n";
      m.defaultDir = "\\" + product.directory();
      const std::string& l = product.letter;
      m.files.push_back(korvpack::file_from_contents(l + "1.EXE", 'P', "Program " + l, "p", 0));
      m.files.push_back(korvpack::file_from_contents(l + "2.TXT", 'T', "Notes " + l, "t", 0));
      m.files.push_back(korvpack::file_from_contents(l + "3.DAT", 'D', "Data " + l, "d", 0));
      m.files.push_back(korvpack::file_from_contents("README.TXT", 'T', "Read me", "r " + l, 0));
      // A stub of a few bytes, so that the runs' self-checks are quick.
      korvpack::BuildOptions options;
      options.stubBytes = "stub";
      product.installer = root_.path() / "host" / ("setup-" + l + ".exe");
      fs::create_directories(product.installer.parent_path());
      const korvpack::BuildReport report = korvpack::build_installer(m, options, product.installer);
      ASSERT_FALSE(report.problem) << report.problem;
      products_.push_back(product);
    }
  }

  // A fresh machine for the next trial: no store, the products' directories empty.
  void clear_machine() const {
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(object_store::store_path() + suffix);
    for (const Product& product : products_) {
      fs::remove_all(root_.drive('C') / product.directory());
      fs::create_directories(root_.drive('C') / product.directory());
    }
  }

  // Starts one process per launch, all released at once, and waits for them all.
  std::vector<InstallerRun> run_at_once(const std::vector<Launch>& launches) const {
    int gate[2];
    EXPECT_EQ(::pipe(gate), 0);
    std::fflush(nullptr);
    std::vector<pid_t> children;
    for (std::size_t i = 0; i < launches.size(); ++i) {
      const pid_t child = ::fork();
      if (child == 0) {
        ::close(gate[1]);
        char released = 0;
        // Returns when the parent closes the gate, for every child at once.
        if (::read(gate[0], &released, 1) < 0) ::_exit(EXIT_STATUS_BITS);
        const InstallerRun run = run_installer_in_process(
            root_, launches[i].product->installer, {INSTALL_SCRIPT, launches[i].fail}, files_of(i));
        // The child leaves without the test framework's teardown.
        ::_exit(run.exitCode & EXIT_STATUS_BITS);
      }
      children.push_back(child);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    std::vector<InstallerRun> runs(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
      int status = 0;
      while (::waitpid(children[i], &status, 0) < 0) {
      }
      set_wait_status(runs[i], status);
      files_of(i).read_into(runs[i]);
    }
    return runs;
  }

  // The objects in the store, which must be whole, and each handle unique.
  std::vector<StoredObject> whole_store() const {
    EXPECT_TRUE(object_store::store_is_whole());
    const std::vector<StoredObject> objects =
        object_store::load_store().value_or(std::vector<StoredObject>{});
    std::set<HOBJECT> handles;
    for (const StoredObject& o : objects) handles.insert(o.handle);
    EXPECT_EQ(handles.size(), objects.size());
    return objects;
  }

  TempRoot root_;
  std::vector<Product> products_;

 private:
  RunFiles files_of(std::size_t i) const { return RunFiles(root_, "run-" + std::to_string(i)); }
};

bool holds(const std::vector<StoredObject>& objects, const std::string& location,
           const std::string& objectId) {
  return std::any_of(objects.begin(), objects.end(), [&](const StoredObject& o) {
    return o.location == location && o.objectId == objectId;
  });
}

std::vector<StoredObject> objects_in(const std::vector<StoredObject>& objects,
                                     const std::string& folderId) {
  std::vector<StoredObject> inside;
  std::copy_if(objects.begin(), objects.end(), std::back_inserter(inside),
               [&](const StoredObject& o) { return o.location == folderId; });
  return inside;
}

// `copies` runs' objects of the product in its folder: every file's object
// `copies` times, each naming a file of the product, no identifier twice.
void expect_objects_of(const std::vector<StoredObject>& objects, const Product& product,
                       int copies) {
  SCOPED_TRACE(product.folderId());
  EXPECT_TRUE(holds(objects, "<WP_DESKTOP>", product.folderId()));
  const std::vector<StoredObject> inside = objects_in(objects, product.folderId());
  EXPECT_EQ(inside.size(), static_cast<std::size_t>(copies * FILES_EACH));
  std::set<std::string> ids;
  for (const StoredObject& o : inside) {
    EXPECT_NE(o.setup.find(product.filesAt()), std::string::npos) << o.setup;
    ids.insert(o.objectId);
  }
  EXPECT_EQ(ids.size(), inside.size());
}

std::string last_prompt(const InstallerRun& run) {
  const std::vector<std::string> prompts = run.texts_of(100, 104);
  return prompts.empty() ? std::string() : prompts.back();
}

void expect_clean(const std::vector<InstallerRun>& runs) {
  for (const InstallerRun& run : runs) {
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(last_prompt(run), CLEAN_PROMPT);
    EXPECT_EQ(run.errors, "");
  }
}

TEST_F(ParallelInstalls, EveryObjectOfEveryProductIsKept) {
  const struct {
    int count;
    int trials;
  } rounds[] = {{2, 30}, {4, 5}, {MOST_PRODUCTS, 5}};
  for (const auto& round : rounds) {
    for (int trial = 0; trial < round.trials; ++trial) {
      SCOPED_TRACE(std::to_string(round.count) + " installers, trial " + std::to_string(trial + 1));
      clear_machine();
      std::vector<Launch> launches;
      for (int i = 0; i < round.count; ++i)
        launches.push_back({&products_[static_cast<std::size_t>(i)], ""});
      expect_clean(run_at_once(launches));
      const std::vector<StoredObject> objects = whole_store();
      EXPECT_EQ(objects.size(), static_cast<std::size_t>(round.count * (FILES_EACH + 1)));
      for (const Launch& launch : launches) expect_objects_of(objects, *launch.product, 1);
      if (HasFailure()) return;
    }
  }
}

TEST_F(ParallelInstalls, CopiesOfOneProductEachKeepTheirObjects) {
  for (const int count : {2, MOST_PRODUCTS}) {
    SCOPED_TRACE(std::to_string(count) + " copies");
    clear_machine();
    const std::vector<Launch> launches(static_cast<std::size_t>(count), Launch{&products_[0], ""});
    expect_clean(run_at_once(launches));
    const std::vector<StoredObject> objects = whole_store();
    EXPECT_EQ(objects.size(), static_cast<std::size_t>(1 + count * FILES_EACH));
    expect_objects_of(objects, products_[0], count);
  }
}

TEST_F(ParallelInstalls, AnInstallerWhoseObjectFailsSaysSoWhileTheOthersFinishCleanly) {
  clear_machine();
  // Creation 2 of product A is its first file's object: the rest get none.
  const std::vector<Launch> launches = {{&products_[0], "create-object:2"},
                                        {&products_[1], ""},
                                        {&products_[2], ""},
                                        {&products_[3], ""}};
  const std::vector<InstallerRun> runs = run_at_once(launches);
  ASSERT_EQ(runs.size(), launches.size());
  EXPECT_EQ(runs[0].exitCode, 2) << runs[0].errors;
  EXPECT_EQ(last_prompt(runs[0]), ERRORS_PROMPT);
  for (std::size_t i = 1; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].exitCode, 0) << runs[i].errors;
    EXPECT_EQ(last_prompt(runs[i]), CLEAN_PROMPT);
  }
  const std::vector<StoredObject> objects = whole_store();
  EXPECT_EQ(objects.size(), 1 + 3 * static_cast<std::size_t>(FILES_EACH + 1));
  EXPECT_TRUE(holds(objects, "<WP_DESKTOP>", products_[0].folderId()));
  EXPECT_TRUE(objects_in(objects, products_[0].folderId()).empty());
}

}  // namespace
}  // namespace korvi_test
