// The host path operations give what std::filesystem gives for the same
// purpose: the tests take std::filesystem as the reference.
#include "platform/files/host_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "support/temp_root.h"

namespace {

namespace fs = std::filesystem;
namespace host_path = korvi::platform::host_path;

// Separators, dots and dot-dots in every place they can stand.
// clang-format off
const char* const PATHS[] = {
    "", "/", "//", "///", "///a//b//", "a//..//b", "//a/..", "//./",
    "a", "a/", "a/.", "a/./", "./a", ".", "./", "..a/b", "a../..", "a/..b/.",
    "..", "../", "../..", "../../", ".././..", "../a/..", "../a/../..", "a/../..",
    "a/..", "a/../", "a/b/..", "a/b/../", "a/b/../..", "/a/./b/.", "/a/b/c/../../d/",
    "/..", "/../a", "/../../", "/a/..", "/a/../", "/a/b/../../..", "/tmp/x/drive_c/../unc/S",
};
// clang-format on

std::vector<std::string> reference_elements(const fs::path& path) {
  std::vector<std::string> names;
  for (const fs::path& element : path) names.push_back(element.string());
  return names;
}

TEST(HostPath, NormalAndElementsAreTheLexicalOnes) {
  for (const char* path : PATHS) {
    SCOPED_TRACE(path);
    const fs::path reference = fs::path(path).lexically_normal();
    EXPECT_EQ(host_path::normal(path), reference.string());
    EXPECT_EQ(host_path::elements(host_path::normal(path)), reference_elements(reference));
  }
}

TEST(HostPath, JoinedAndAbsoluteAppendAsPathsDo) {
  for (const char* folder : {"", "/", "a", "a/", "/a/b", "/a/b/"}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(host_path::joined(folder, "name"), (fs::path(folder) / "name").string());
  }
  EXPECT_EQ(host_path::absolute("/a/../b"), "/a/../b");
  EXPECT_EQ(host_path::absolute("a/b"), (fs::current_path() / "a/b").string());
  EXPECT_EQ(host_path::absolute(""), "");
}

// A link to a folder, in the part of a path that exists and with names
// after it that do not.
TEST(HostPath, CanonicalExistingPartResolvesLinksAsWeaklyCanonical) {
  korvi_test::TempRoot root;
  fs::create_directories(root.path() / "real/inner");
  fs::create_directory_symlink(root.path() / "real", root.path() / "link");
  const std::string base = root.path().string();
  for (const std::string rest :
       {"link", "link/", "link/inner", "link/missing/more/", "link/inner/../missing", "missing",
        "missing/../link", "real/./inner"}) {
    const std::string path = base + "/" + rest;
    SCOPED_TRACE(path);
    EXPECT_EQ(host_path::canonical_existing_part(path), fs::weakly_canonical(path).string());
  }
  // A path through a regular file exists in no part past it.
  root.write_file(root.path() / "file", "x");
  EXPECT_EQ(host_path::canonical_existing_part(base + "/link/../file/x"),
            fs::weakly_canonical(base + "/link/../file/x").string());
}

TEST(HostPath, MakesFoldersListsNamesAndTellsFoldersAndWriteTimes) {
  korvi_test::TempRoot root;
  const std::string base = root.path().string();
  host_path::make_folders(base + "/a//b/c/");
  EXPECT_TRUE(host_path::is_folder(base + "/a/b/c"));
  root.write_file(root.path() / "a/file", "x");
  host_path::make_folders(base + "/a/file/d");  // through a file: nothing made
  EXPECT_FALSE(host_path::is_folder(base + "/a/file"));
  EXPECT_FALSE(host_path::is_folder(base + "/a/file/d"));

  std::vector<std::string> names = host_path::folder_names(base + "/a");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"b", "file"}));
  EXPECT_TRUE(host_path::folder_names(base + "/missing").empty());
  EXPECT_TRUE(host_path::folder_names(base + "/a/file").empty());

  const timespec times[2] = {{1234567, 89}, {1234567, 89}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (base + "/a/file").c_str(), times, 0), 0);
  EXPECT_EQ(host_path::write_time(base + "/a/file"),
            std::optional<std::int64_t>(std::int64_t{1234567} * 1'000'000'000 + 89));
  EXPECT_FALSE(host_path::write_time(base + "/missing"));
}

}  // namespace
