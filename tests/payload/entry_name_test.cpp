// Which entry names the installer writes: every edge that decides the rule,
// as one table, and the output path's length limit at its last accepted
// character.
#include "payload/entry_name.h"

#include <string>

#include <gtest/gtest.h>

namespace korvi {
namespace {

struct NameCase {
  const char* name;
  bool safe;
};

TEST(EntryName, SafeNamesStayInsideTheTargetDirectory) {
  const NameCase cases[] = {
      {"APP.EXE", true},
      {"DOCS\\README.TXT", true},
      {"DOCS/README.TXT", true},
      {"", false},
      // A parent part, alone, leading, trailing and between separators of both kinds.
      {"..", false},
      {"..\\APP.EXE", false},
      {"../APP.EXE", false},
      {"DOCS\\..", false},
      {"DOCS/..", false},
      {"DOCS\\..\\..\\APP.EXE", false},
      {"DOCS/../APP.EXE", false},
      {"DOCS\\../APP.EXE", false},
      {"DOCS/..\\APP.EXE", false},
      // Dots that are not a parent part: the file systems keep a trailing
      // dot or blank as written, so these are ordinary names.
      {"...", true},
      {".. ", true},
      {"DOCS\\...\\APP.EXE", true},
      {"DOCS\\.. \\APP.EXE", true},
      {"..APP", true},
      {"APP..", true},
      {"APP.", true},
      {"APP ", true},
      // Drive letters, either case, the whole alphabet (Z is the host root).
      {"C:APP.EXE", false},
      {"c:\\APP.EXE", false},
      {"A:APP.EXE", false},
      {"Z:APP.EXE", false},
      {"z:/etc/passwd", false},
      {"CD:APP.EXE", true},  // a colon further in names no drive
      // Leading separators, the network form among them.
      {"\\APP.EXE", false},
      {"/APP.EXE", false},
      {"\\\\SERVER\\SHARE\\APP.EXE", false},
      {"//SERVER/SHARE/APP.EXE", false},
      // The setup string's key separator, anywhere.
      {"APP;.EXE", false},
      {"H1;OBJECTID=<OTHER>;", false},
      {"APP.EXE;", false},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(is_safe_entry_name(c.name), c.safe) << '"' << c.name << '"';
  }
}

TEST(EntryName, InstallableWhenSafeAndTheOutputPathFits) {
  const std::string target = "C:\\APPS\\NEW\\";
  const std::size_t longest = MAX_OUTPUT_PATH_LENGTH - target.size();
  const std::string fits = std::string(longest - 4, 'N') + ".EXE";
  const std::string oneLonger = "N" + fits;
  EXPECT_EQ((target + fits).size(), 399u);
  EXPECT_TRUE(is_installable_entry(fits.c_str(), target.c_str()));
  EXPECT_FALSE(is_installable_entry(oneLonger.c_str(), target.c_str()));
  EXPECT_FALSE(is_installable_entry(nullptr, target.c_str()));
  EXPECT_FALSE(is_installable_entry("..\\APP.EXE", target.c_str()));
}

}  // namespace
}  // namespace korvi
