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
    const korvi::Result<korvpack::HostFile> made = korvpack::create_new_file(dir / name);
    EXPECT_FALSE(made);
    EXPECT_EQ(made.problem(), korvi::Problem::at(dir / name, "exists"));
  }
  EXPECT_EQ(read_text(victim), "mine");
  EXPECT_FALSE(fs::exists(fs::symlink_status(missing)));
}

// Each temporary file is a new hidden one beside its output, under a name
// of its own; the output itself is untouched.
TEST_F(HostFile, TemporaryFilesBesideAnOutputAreNewAndHidden) {
  const fs::path out = write("setup.exe", "old installer");
  korvi::Result<korvpack::TempFile> madeFirst = korvpack::create_temp_beside(out);
  korvi::Result<korvpack::TempFile> madeSecond = korvpack::create_temp_beside(out);
  ASSERT_TRUE(madeFirst && madeSecond);
  const korvpack::TempFile& first = *madeFirst;
  const korvpack::TempFile& second = *madeSecond;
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
  const korvi::Result<korvpack::TempFile> beside = korvpack::create_temp_beside(dir / longest);
  ASSERT_TRUE(beside);
  const std::string tempName = beside->path.filename().string();
  EXPECT_LE(tempName.size(), std::size_t{NAME_MAX});
  EXPECT_EQ(tempName.rfind(std::string(".").append(longest, 0, 200), 0), 0u) << tempName;

  // The host's reason, for the output it stands beside.
  EXPECT_EQ(korvpack::create_temp_beside(dir / "no" / "setup.exe").problem(),
            korvi::Problem::at(dir / "no" / "setup.exe", "cannot be created", ENOENT));
}

}  // namespace
}  // namespace korvpack_test
