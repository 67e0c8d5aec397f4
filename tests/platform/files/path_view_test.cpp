/*
 * Checks the translation between platform paths and host paths on a temporary machine, where
 * drives are drive_x folders, shares lie under unc and Z: shows the host's own root. A typed path
 * goes through resolve, which gives the stored spelling, the host path and the level reached, or
 * nothing; to_host gives the host path alone and from_host goes the other way. The listings of
 * drives and subdirectories use the same view. The machine's place and its boot drive come from
 * environment variables, so a test sets these before the calls that depend on them.
 */
#include "platform/files/path_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/scoped_env.h"
#include "support/temp_root.h"

namespace {

using korvi_test::ScopedEnv;
using korvi_test::TempRoot;
using path_view::PathLevel;

// C:\APPS\Tool\README.TXT, drive D:, the share \\Server\Share with Data in it.
class PathViewTest : public testing::Test {
 protected:
  // The stored names mix upper and lower case on purpose: a path typed in another case shows
  // whether the answer has the stored spelling or the typed one.
  void SetUp() override {
    root_.write_file(root_.drive('c') / "APPS" / "Tool" / "README.TXT", "read me");
    root_.drive('d');
    std::filesystem::create_directories(root_.share("Server", "Share") / "Data");
  }
  TempRoot root_;
};

struct ResolveCase {
  const char* path;
  std::optional<std::string> platform;  // nothing: the path names nothing
  // Rows name a level only for drive roots, servers and shares. In rows that resolve to nothing it
  // is not looked at.
  PathLevel level = PathLevel::Entry;
};

// Dot-dots stop at the drive root or the share: C:\..\..\APPS is C:\APPS. Names that do not exist
// yet are kept as typed at the end of a path, as in New\Sub, but a dot or dot-dot after a missing
// folder makes the whole path name nothing, and so does anything after a file, even a lone
// backslash.
TEST_F(PathViewTest, ResolvesDrivesSeparatorsCaseAndDots) {
  const ResolveCase cases[] = {
      {"C:\\APPS", "C:\\APPS"},
      {"c:/apps/TOOL", "C:\\APPS\\Tool"},
      {"C:\\apps/tool\\readme.txt", "C:\\APPS\\Tool\\README.TXT"},
      {"\\APPS", "C:\\APPS"},
      {"APPS\\Tool", "C:\\APPS\\Tool"},
      {"C:APPS", "C:\\APPS"},
      {"C:\\", "C:\\", PathLevel::DriveRoot},
      {"C:", "C:\\", PathLevel::DriveRoot},
      {"\\", "C:\\", PathLevel::DriveRoot},
      {"C:\\..\\..\\APPS", "C:\\APPS"},
      {"C:\\APPS\\..\\..\\.", "C:\\", PathLevel::DriveRoot},
      {"C:\\APPS\\.\\Tool\\", "C:\\APPS\\Tool"},
      {"C:\\apps\\New\\Sub", "C:\\APPS\\New\\Sub"},
      {"D:\\", "D:\\", PathLevel::DriveRoot},
      {"d:\\Fresh", "D:\\Fresh"},
      {"Z:\\", "Z:\\", PathLevel::DriveRoot},
      {"\\\\Server", "\\\\Server", PathLevel::Server},
      {"\\\\server/SHARE", "\\\\Server\\Share", PathLevel::Share},
      {"//SERVER/share/data", "\\\\Server\\Share\\Data"},
      {"\\\\Server\\Share\\Data\\..\\..\\..", "\\\\Server\\Share", PathLevel::Share},
      {"\\\\Other\\Share\\X", "\\\\Other\\Share\\X"},
      // Names nothing.
      {"C:\\APPS\\Tool\\README.TXT\\.", std::nullopt},
      {"C:\\APPS\\Tool\\README.TXT\\", std::nullopt},
      {"C:\\APPS\\Tool\\README.TXT\\x", std::nullopt},
      {"C:\\Missing\\.", std::nullopt},
      {"C:\\Missing\\..\\APPS", std::nullopt},
      {"E:\\X", std::nullopt},
      {"1:\\X", std::nullopt},
      {"C:\\A*B", std::nullopt},
      {" C:\\APPS", std::nullopt},
      {"", std::nullopt},
      {"\\\\", std::nullopt},
      {"\\\\Server\\..\\X", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto resolved = path_view::resolve(c.path);
    ASSERT_EQ(resolved.has_value(), c.platform.has_value());
    // The assertion above has shown that both sides agree, so past this line both hold a value and
    // may be dereferenced.
    if (!resolved) continue;
    EXPECT_EQ(resolved->platform, *c.platform);
    EXPECT_EQ(resolved->level, c.level);
  }
}

TEST_F(PathViewTest, MapsToHostFolders) {
  const auto root = root_.path();
  EXPECT_EQ(path_view::to_host("c:\\apps\\tool\\readme.txt"),
            (root / "drive_c/APPS/Tool/README.TXT").string());
  // The existing part takes the stored case and the new last name stays as typed, which makes the
  // result fit for creating a file.
  EXPECT_EQ(path_view::to_host("C:\\APPS\\NewName"), (root / "drive_c/APPS/NewName").string());
  EXPECT_EQ(path_view::to_host("\\\\SERVER\\SHARE\\DATA"),
            (root / "unc/Server/Share/Data").string());
  EXPECT_EQ(path_view::to_host("Z:\\tmp"), "/tmp");
  EXPECT_EQ(path_view::to_host("E:\\"), std::nullopt);
}

TEST_F(PathViewTest, BootDriveIsTheCurrentDrive) {
  // A lower-case letter is accepted and answered in upper case. Paths without a drive, such as
  // \Tools, then start on D: instead of C:.
  ScopedEnv boot("KORVI_BOOT_DRIVE", "d");
  EXPECT_EQ(path_view::boot_drive(), 'D');
  EXPECT_EQ(path_view::resolve("\\Tools")->platform, "D:\\Tools");
  // An empty value, the host drive Z, two letters and a digit each fall back to C. The variable
  // changes within one process, so the answer must follow its current value.
  for (const char* bad : {"", "Z", "CD", "7"}) {
    ScopedEnv badBoot("KORVI_BOOT_DRIVE", bad);
    EXPECT_EQ(path_view::boot_drive(), 'C') << bad;
  }
}

TEST_F(PathViewTest, FromHostGivesThePlatformView) {
  const auto root = root_.path();
  EXPECT_EQ(path_view::from_host((root / "drive_c/APPS/Tool").string()), "C:\\APPS\\Tool");
  EXPECT_EQ(path_view::from_host((root / "drive_d").string()), "D:\\");
  EXPECT_EQ(path_view::from_host((root / "unc/Server/Share/Data").string()),
            "\\\\Server\\Share\\Data");
  EXPECT_EQ(path_view::from_host("/home/user/tool-setup.exe"), "Z:\\home\\user\\tool-setup.exe");
  // drive_zz has two letters after the underscore and is no drive, so although it lies inside the
  // machine's root it is seen through Z: like other host paths.
  std::string outside = "Z:" + (root / "drive_zz/x").string();
  std::replace(outside.begin(), outside.end(), '/', '\\');
  EXPECT_EQ(path_view::from_host((root / "drive_zz/x").string()), outside);
}

TEST_F(PathViewTest, ListsDrivesAndSubdirectories) {
  // Z is listed although the fixture makes no folder for it.
  EXPECT_EQ(path_view::existing_drives(), "CDZ");
  std::filesystem::create_directories(root_.drive('c') / "apps2");
  std::filesystem::create_directories(root_.drive('c') / "Zed");
  root_.write_file(root_.drive('c') / "BFILE", "");
  // The order ignores case: by plain byte values Zed would come before apps2. BFILE is left out
  // because it is a file.
  EXPECT_EQ(path_view::subdirectories("c:\\"), (std::vector<std::string>{"APPS", "apps2", "Zed"}));
  EXPECT_EQ(path_view::subdirectories("C:\\APPS"), (std::vector<std::string>{"Tool"}));
  EXPECT_TRUE(path_view::subdirectories("C:\\APPS\\Tool\\README.TXT").empty());
  EXPECT_TRUE(path_view::subdirectories("E:\\").empty());
}

// Platform names are code page 850, host names UTF-8, both ways. A host
// name that is no UTF-8, or holds a character the code page lacks, cannot
// be named from the platform: it is not listed, and a path through it is
// one that does not exist yet.
TEST_F(PathViewTest, HostNamesAreUtf8AndWhatCannotBeNamedIsLeftOut) {
  const auto c = root_.drive('c');
  std::filesystem::create_directories(c / "CAF\xC3\x89");         // CAFÉ
  std::filesystem::create_directories(c / "RAW\xC9");             // an earlier version's byte
  std::filesystem::create_directories(c / "PRICE \xE2\x82\xAC");  // €
  root_.write_file(c / "CAF\xC3\x89" / "R\xC3\x89SUM\xC3\x89.TXT", "r");
  EXPECT_EQ(path_view::subdirectories("C:\\"), (std::vector<std::string>{"APPS", "CAF\x90"}));
  // Byte 0x90 is É in code page 850 and C3 89 in UTF-8. When changing these literals, note that a
  // hex escape takes in every hex digit after it, so a following letter A to F needs a split
  // string.
  const auto resume = path_view::resolve("c:\\caf\x90\\r\x90sum\x90.txt");
  ASSERT_TRUE(resume.has_value());
  EXPECT_EQ(resume->platform, "C:\\CAF\x90\\R\x90SUM\x90.TXT");
  EXPECT_EQ(resume->host, (c / "CAF\xC3\x89" / "R\xC3\x89SUM\xC3\x89.TXT").string());
  // The case rule is the platform's, ASCII letters only, as before.
  EXPECT_EQ(path_view::resolve("C:\\CAF\x82")->host, (c / "CAF\xC3\xA9").string());
  // A new name is made in UTF-8.
  EXPECT_EQ(path_view::to_host("C:\\Z\x9ARICH\\NEW"), (c / "Z\xC3\x9CRICH" / "NEW").string());
  // The raw byte is no name: RAW\xC9 as typed is a path not there yet.
  EXPECT_EQ(path_view::to_host("C:\\RAW\xC9"), (c / "RAW\xE2\x95\x94").string());
  // The final dot asks for an existing folder. Byte C9 stands for another character than the raw
  // byte on the host, so no folder matches.
  EXPECT_FALSE(path_view::resolve("C:\\RAW\xC9\\.").has_value());
  EXPECT_EQ(path_view::from_host((c / "CAF\xC3\x89").string()), "C:\\CAF\x90");
}

TEST(PathViewRoot, IsCreatedOnFirstUseWithTheBootDrive) {
  TempRoot outer;
  // Neither level exists yet, so the first call has to make the parents as well as drive_c.
  const auto fresh = outer.path() / "new" / "machine";
  ScopedEnv root("KORVI_ROOT", fresh.string());
  EXPECT_EQ(path_view::machine_root(), fresh.string());
  EXPECT_TRUE(std::filesystem::is_directory(fresh / "drive_c"));
  // The root is already there with C, and a boot drive named afterwards must still join the
  // drives.
  ScopedEnv boot("KORVI_BOOT_DRIVE", "E");
  EXPECT_EQ(path_view::existing_drives(), "CEZ");
}

TEST(PathViewRoot, DefaultsToTheDataHome) {
  TempRoot outer;
  // An unset KORVI_ROOT is what brings the default into play.
  ScopedEnv root("KORVI_ROOT", std::nullopt);
  {
    ScopedEnv dataHome("XDG_DATA_HOME", (outer.path() / "data").string());
    EXPECT_EQ(path_view::machine_root(), (outer.path() / "data/korvinst").string());
  }
  ScopedEnv dataHome("XDG_DATA_HOME", std::nullopt);
  // HOME points into the temporary folder, as the call creates folders and must not do so in the
  // real home.
  ScopedEnv home("HOME", (outer.path() / "home").string());
  EXPECT_EQ(path_view::machine_root(), (outer.path() / "home/.local/share/korvinst").string());
  EXPECT_TRUE(std::filesystem::is_directory(outer.path() / "home/.local/share/korvinst/drive_c"));
}

}  // namespace
