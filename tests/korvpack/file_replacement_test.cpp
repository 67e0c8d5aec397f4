// A file written beside the one it replaces: the name keeps the old file
// until the new one is committed, and nothing is left beside it either way.
#include "korvpack/file_replacement.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "korvpack_fixture.h"

namespace korvpack_test {
namespace {

class FileReplacement : public KorvpackTest {
 protected:
  // Walks subfolders too and lists folders as entries of their own, with paths relative to dir.
  // Directory iteration has no set order, so the list is sorted to let two snapshots be compared
  // with ==.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir))
      found.push_back(fs::relative(entry.path(), dir).string());
    std::sort(found.begin(), found.end());
    return found;
  }
};

constexpr fs::perms PRIVATE = fs::perms::owner_read | fs::perms::owner_write;

TEST_F(FileReplacement, TheNameKeepsItsFileUntilTheNewOneIsCommitted) {
  const fs::path name = write("F", "old");
  fs::permissions(name, PRIVATE);
  {
    // Goes out of scope without commit(), so its destructor has to remove the half-written file.
    korvpack::FileReplacement dropped(name);
    ASSERT_TRUE(dropped.stream());
    std::fputs("half", dropped.stream());
    // F itself and the uncommitted file beside it.
    EXPECT_EQ(names().size(), 2u);
  }
  EXPECT_EQ(names(), std::vector<std::string>{"F"});
  EXPECT_EQ(read_text(name), "old");

  korvpack::FileReplacement kept(name);
  ASSERT_TRUE(kept.stream());
  std::fputs("new", kept.stream());
  // Closing flushes the buffered text but must not touch the name yet: it still reads "old" until
  // commit().
  ASSERT_TRUE(kept.close());
  EXPECT_EQ(read_text(name), "old");
  // Set after close(), since flushing buffered text later would move the modification time on
  // again. The 7 is in seconds since the epoch, read back below as st_mtime.
  ASSERT_TRUE(kept.set_time(7));
  ASSERT_TRUE(kept.commit());
  EXPECT_EQ(names(), std::vector<std::string>{"F"});
  EXPECT_EQ(read_text(name), "new");
  EXPECT_EQ(fs::status(name).permissions(), PRIVATE);
  struct ::stat status {};
  ASSERT_EQ(::stat(name.c_str(), &status), 0);
  EXPECT_EQ(status.st_mtime, 7);
}

// Where opening the name for writing would fail, nothing is made.
TEST_F(FileReplacement, ANameThatCannotTakeAFileIsRefused) {
  write("FOLDER/x", "");
  write("FILE", "mine");
  write("READONLY", "mine");
  fs::permissions(dir / "READONLY", fs::perms::owner_read);
  struct Case {
    const char* name;
    int reason;
  };
  std::vector<Case> cases = {
      {"FOLDER", EISDIR}, {"NEW/", EISDIR}, {"MISSING/F", ENOENT}, {"FILE/F", ENOTDIR}};
  if (::geteuid() != 0) cases.push_back({"READONLY", EACCES});  // root may write any file
  // Taken after the setup, so it holds FILE, FOLDER, FOLDER/x and READONLY; a file left behind by
  // any case would show up as an extra name.
  const std::vector<std::string> before = names();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    korvpack::FileReplacement refused(dir / c.name);
    EXPECT_EQ(refused.stream(), nullptr);
    // The problem carries the name asked for, not that of a temporary file.
    EXPECT_EQ(refused.problem(), korvi::Problem::at(dir / c.name, "cannot be created", c.reason));
    // With no stream to work on, both calls must report failure.
    EXPECT_FALSE(refused.close());
    EXPECT_FALSE(refused.commit());
  }
  EXPECT_EQ(names(), before);
  EXPECT_EQ(read_text(dir / "FILE"), "mine");
}

}  // namespace
}  // namespace korvpack_test
