// The test framework includes host headers whose macros crt.h undoes: it comes first.
#include <gtest/gtest.h>

#include "platform/api/crt.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/host_file.h"
#include "support/temp_root.h"

namespace {

using korvi_test::TempRoot;

// The deleter closes through crt::fclose, the counterpart of the crt::fopen that gave the stream.
// std::unique_ptr calls no deleter on a null pointer, so a failed open may be held in a Stream
// too.
struct StreamCloser {
  void operator()(std::FILE* stream) const { crt::fclose(stream); }
};
using Stream = std::unique_ptr<std::FILE, StreamCloser>;

// C:\APPS\README.TXT (7 bytes), drive D:, the share \\Server\Share.
class CrtTest : public testing::Test {
 protected:
  void SetUp() override {
    root_.write_file(c() / "APPS" / "README.TXT", "read me");
    root_.drive('d');
    root_.share("Server", "Share");
  }
  std::filesystem::path c() const { return root_.path() / "drive_c"; }
  TempRoot root_;
};

// A trailing \. asks for a folder: C:\APPS\. succeeds, while the same ending after a file or a
// missing name gives -1. A bare server is no directory, but an existing share is.
TEST_F(CrtTest, StatReportsModesAndNothing) {
  struct Case {
    const char* path;
    int result;
    unsigned short mode;
  };
  const Case cases[] = {
      {"C:\\APPS\\README.TXT", 0, crt::S_IFREG},
      {"c:/apps/readme.txt", 0, crt::S_IFREG},
      {"C:\\APPS", 0, crt::S_IFDIR},
      {"C:\\APPS\\.", 0, crt::S_IFDIR},
      {"\\.", 0, crt::S_IFDIR},
      {"C:\\", 0, crt::S_IFDIR},
      {"D:\\.", 0, crt::S_IFDIR},
      {"\\\\SERVER\\SHARE\\.", 0, crt::S_IFDIR},
      {"Z:\\dev\\null", 0, crt::S_IFCHR},
      {"C:\\APPS\\README.TXT\\.", -1, 0},
      {"C:\\APPS\\MISSING\\.", -1, 0},
      {"\\\\SERVER", -1, 0},
      {"\\\\SERVER\\OTHER\\.", -1, 0},
      {"E:\\.", -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    crt::Stat status{};
    ASSERT_EQ(crt::stat(c.path, &status), c.result);
    // Failing rows carry mode 0 only as a filler, so the mode is compared after a success alone.
    if (c.result == 0) {
      EXPECT_EQ(status.st_mode, c.mode);
    }
  }
  crt::Stat status{};
  ASSERT_EQ(crt::stat("C:\\APPS\\README.TXT", &status), 0);
  EXPECT_EQ(status.st_size, 7);
}

TEST_F(CrtTest, MkdirMakesOnlyNewDirectoriesBelowARootOrShare) {
  struct Case {
    const char* path;
    int result;
  };
  // In order: later cases rely on the directories the earlier ones made.
  const Case cases[] = {
      {"C:\\NEW", 0},
      {"C:\\NEW", -1},
      {"c:\\new", -1},
      {"C:\\new\\Sub", 0},
      {"C:\\Missing\\Sub", -1},
      {"C:\\APPS\\README.TXT\\Sub", -1},
      {"C:\\APPS\\README.TXT", -1},
      {"C:", -1},
      {"C:\\", -1},
      {"E:\\NEW", -1},
      {"\\\\SERVER", -1},
      {"\\\\SERVER\\SHARE", -1},
      {"\\\\SERVER\\NEWSHARE", -1},
      {"\\\\NEWSERVER", -1},
      {"\\\\SERVER\\SHARE\\APPS", 0},
      {"C:\\Bad|Name", -1},
  };
  // The rows share one disk. C:\NEW is made by the first row, so the second fails on the same name
  // and the third on the same name in another case; C:\new\Sub then needs that folder as its
  // parent.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(crt::mkdir(c.path), c.result);
  }
  // The row typed C:\new\Sub has to land in the stored NEW, not in a second folder called new.
  EXPECT_TRUE(std::filesystem::is_directory(c() / "NEW" / "Sub"));
  EXPECT_TRUE(std::filesystem::is_directory(root_.path() / "unc/Server/Share/APPS"));
  // A result of -1 is not enough for shares and servers: the refused calls must also leave no
  // folder behind on the host.
  EXPECT_FALSE(std::filesystem::exists(root_.path() / "unc/Server/NEWSHARE"));
  EXPECT_FALSE(std::filesystem::exists(root_.path() / "unc/NEWSERVER"));
}

TEST_F(CrtTest, UtimeSetsBothTimes) {
  // The access time comes first, the modification time second. Zero is a real time here and has to
  // be stored as such, and two different values would show a swap.
  const crt::utimbuf times{0, 0x40000000};
  ASSERT_EQ(crt::utime("c:\\apps\\readme.txt", &times), 0);
  crt::Stat status{};
  ASSERT_EQ(crt::stat("C:\\APPS\\README.TXT", &status), 0);
  EXPECT_EQ(status.st_atime, 0);
  EXPECT_EQ(status.st_mtime, 0x40000000);
  EXPECT_EQ(crt::utime("C:\\APPS\\GONE.TXT", &times), -1);
}

TEST_F(CrtTest, OpensOnlyBinaryReadAndWrite) {
  EXPECT_EQ(crt::fopen("C:\\APPS\\GONE.TXT", "rb"), nullptr);
  EXPECT_EQ(crt::fopen("C:\\APPS", "rb"), nullptr);
  EXPECT_EQ(crt::fopen("C:\\APPS", "wb"), nullptr);
  EXPECT_EQ(crt::fopen("C:\\", "wb"), nullptr);
  EXPECT_EQ(crt::fopen("C:\\NODIR\\X.TXT", "wb"), nullptr);
  for (const char* mode : {"r", "w", "ab", "r+b", "wb+"}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(crt::fopen("C:\\APPS\\README.TXT", mode), nullptr);
  }
  // The old text proves that the refused modes, "w" and "wb+" among them, failed before they could
  // empty the file.
  EXPECT_EQ(korvi_test::read_host_file(c() / "APPS" / "README.TXT"), "read me");
}

TEST_F(CrtTest, WriteReplacesTheStoredNameAndCreatesNewOnesAsWritten) {
  {
    // The inner scope closes the stream before the host file is read, so buffered bytes have been
    // written out. Three bytes replace seven, so a file that was not cut short would read "newd
    // me".
    Stream out(crt::fopen("c:\\apps\\readme.txt", "wb"));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(crt::fwrite("new", 1, 3, out.get()), 3u);
  }
  EXPECT_EQ(korvi_test::read_host_file(c() / "APPS" / "README.TXT"), "new");
  EXPECT_FALSE(std::filesystem::exists(c() / "APPS" / "readme.txt"));
  {
    // Nothing is written: opening and closing alone must create the file. The folder is found as
    // APPS, while the new name keeps its typed case.
    Stream out(crt::fopen("C:\\apps\\New.Txt", "wb"));
    ASSERT_NE(out, nullptr);
  }
  EXPECT_TRUE(std::filesystem::exists(c() / "APPS" / "New.Txt"));
}

TEST_F(CrtTest, ReadsSeeksAndTellsThroughTheBuffer) {
  std::string data(100000, '\0');
  // The i / 256 term shifts each 256-byte stretch by one against the last: byte 0 is 0 and byte
  // 256 is 1793, stored as 1. Without it all stretches would be alike, and a read off by 256 would
  // pass.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 256);
  {
    Stream out(crt::fopen("C:\\BIG.BIN", "wb"));
    ASSERT_NE(out, nullptr);
    // 100000 bytes go out as three pieces of 32768 and a last one of 1696.
    for (std::size_t at = 0; at < data.size(); at += 32768) {
      std::size_t piece = std::min<std::size_t>(32768, data.size() - at);
      ASSERT_EQ(crt::fwrite(data.data() + at, 1, piece, out.get()), piece);
    }
  }
  Stream in(crt::fopen("c:\\big.bin", "rb"));
  ASSERT_NE(in, nullptr);
  std::string back;
  char block[2048];
  std::size_t got = 0;
  while ((got = crt::fread(block, 1, sizeof block, in.get())) > 0) back.append(block, got);
  EXPECT_EQ(back, data);
  EXPECT_EQ(crt::ftell(in.get()), 100000);
  ASSERT_EQ(crt::fseek(in.get(), -50, SEEK_END), 0);
  EXPECT_EQ(crt::ftell(in.get()), 99950);
  ASSERT_EQ(crt::fseek(in.get(), 10, SEEK_SET), 0);
  // SEEK_CUR counts from the position the program sees, not from how far the buffer has read
  // ahead: 10 + 5 gives 15, where the next four bytes must come from.
  ASSERT_EQ(crt::fseek(in.get(), 5, SEEK_CUR), 0);
  ASSERT_EQ(crt::fread(block, 1, 4, in.get()), 4u);
  EXPECT_EQ(std::string(block, 4), data.substr(15, 4));
  // Reads that jump to and fro across the 64 KiB read-ahead, walk back from
  // the end, take more than a piece at once and run past the end.
  const struct {
    std::size_t at;
    std::size_t bytes;
  } reads[] = {{99990, 4}, {99980, 4},  {70000, 100}, {65530, 12},   {10, 2048},
               {65535, 1}, {0, 100000}, {1, 99998},   {99000, 2000}, {100000, 10}};
  std::vector<char> wide(100000);
  for (const auto& r : reads) {
    SCOPED_TRACE(std::to_string(r.at) + "+" + std::to_string(r.bytes));
    ASSERT_EQ(crt::fseek(in.get(), static_cast<long>(r.at), SEEK_SET), 0);
    // A start past the end would wrap this unsigned subtraction, so no row may exceed 100000. From
    // 99000, 2000 asked give 1000; from 100000, 10 asked give 0, and substr still accepts that
    // start.
    const std::size_t expected = std::min(r.bytes, data.size() - r.at);
    ASSERT_EQ(crt::fread(wide.data(), 1, r.bytes, in.get()), expected);
    EXPECT_EQ(std::string(wide.data(), expected), data.substr(r.at, expected));
    // After a short read the position stands at the end of the data, not at start plus bytes
    // asked.
    EXPECT_EQ(crt::ftell(in.get()), static_cast<long>(r.at + expected));
  }
}

}  // namespace
