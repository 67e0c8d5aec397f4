// New files korvpack writes its outputs to: made afresh, never an existing
// file or one a link at the name points to.
#include "korvpack/host_file.h"

#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "korvpack_fixture.h"

namespace korvpack_test {
namespace {

class HostFile : public KorvpackTest {};

// A taken name fails with EEXIST and the file, or the link's target, stays
// as it was; a dangling link's target is not made.
TEST_F(HostFile, ANewFileIsNeverOneAlreadyThere) {
  const fs::path victim = write("victim.txt", "mine");
  const fs::path missing = dir / "made.txt";
  fs::create_symlink(victim, dir / "link");
  fs::create_symlink(missing, dir / "dangling");
  for (const char* name : {"victim.txt", "link", "dangling"}) {
    SCOPED_TRACE(name);
    errno = 0;
    EXPECT_EQ(korvpack::create_new_file(dir / name), nullptr);
    EXPECT_EQ(errno, EEXIST);
  }
  EXPECT_EQ(read_text(victim), "mine");
  EXPECT_FALSE(fs::exists(fs::symlink_status(missing)));
}

// Each temporary file is a new hidden one beside its output, under a name
// of its own; the output itself is untouched.
TEST_F(HostFile, TemporaryFilesBesideAnOutputAreNewAndHidden) {
  const fs::path out = write("setup.exe", "old installer");
  korvpack::TempFile first = korvpack::create_temp_beside(out);
  korvpack::TempFile second = korvpack::create_temp_beside(out);
  ASSERT_TRUE(first.file && second.file);
  EXPECT_NE(first.path, second.path);
  for (const fs::path& temp : {first.path, second.path}) {
    EXPECT_EQ(temp.parent_path(), dir);
    EXPECT_EQ(temp.filename().string().rfind(".setup.exe.korvpack-", 0), 0u) << temp;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(temp)));
    EXPECT_EQ(fs::file_size(temp), 0u);
  }
  EXPECT_EQ(read_text(out), "old installer");

  // The longest name the host takes still gets one.
  const std::string longest(NAME_MAX, 'L');
  korvpack::TempFile beside = korvpack::create_temp_beside(dir / longest);
  ASSERT_TRUE(beside.file);
  const std::string tempName = beside.path.filename().string();
  EXPECT_LE(tempName.size(), std::size_t{NAME_MAX});
  EXPECT_EQ(tempName.rfind(std::string(".").append(longest, 0, 200), 0), 0u) << tempName;

  errno = 0;
  EXPECT_EQ(korvpack::create_temp_beside(dir / "no" / "setup.exe").file, nullptr);
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
}  // namespace korvpack_test
