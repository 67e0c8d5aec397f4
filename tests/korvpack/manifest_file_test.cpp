#include "korvpack/manifest_file.h"

#include <gtest/gtest.h>

#include "korvpack_fixture.h"

namespace korvpack_test {
namespace {

class ManifestFile : public KorvpackTest {
 protected:
  void SetUp() override {
    write("intro.txt", "Hello\r\n");
    write("licence.txt", "Free\r\n");
  }
  std::string parse(const std::string& text, korvpack::PackManifest& manifest) const {
    std::string error;
    korvpack::parse_manifest(text, dir, "product.kvp", manifest, error);
    return error;
  }
};

constexpr const char* PRODUCT =
    "# a product\r\n"
    "title = Caf\x82 Tool 1.0  \r\n"
    "intro = intro.txt\r\n"
    "licence\t=\tlicence.txt\r\n"
    "directory = \\APPS\\CAFE\r\n";

TEST_F(ManifestFile, ReadsSettingsAndFileSections) {
  const std::string text = std::string(PRODUCT) +
                           "\r\n[file]\r\nsource = bin/cafe.exe\r\nname = CAFE.EXE\r\ntype = P\r\ntitle = Caf\x82 # 1\r\n"
                           "time = 2004-01-10 13:37:04\r\n"
                           "[file]\nsource = /abs/readme.txt\nname = README.TXT\ntype = T\ntime = 1\n";
  korvpack::PackManifest manifest;
  ASSERT_EQ(parse(text, manifest), "");
  EXPECT_EQ(manifest.title, "Caf\x82 Tool 1.0");
  EXPECT_EQ(manifest.intro, "Hello\r\n");
  EXPECT_EQ(manifest.licence, "Free\r\n");
  EXPECT_EQ(manifest.defaultDir, "\\APPS\\CAFE");
  ASSERT_EQ(manifest.files.size(), 2u);
  EXPECT_EQ(manifest.files[0].source, (dir / "bin/cafe.exe").string());
  EXPECT_EQ(manifest.files[0].name, "CAFE.EXE");
  EXPECT_EQ(manifest.files[0].typeLetter, 'P');
  EXPECT_EQ(manifest.files[0].title, "Caf\x82 # 1");
  EXPECT_EQ(manifest.files[0].timeStamp, 0x40000000u);
  EXPECT_EQ(manifest.files[1].source, "/abs/readme.txt");
  EXPECT_EQ(manifest.files[1].title, "");
  EXPECT_EQ(manifest.files[1].timeStamp, 1u);
}

TEST_F(ManifestFile, ErrorsNameTheLine) {
  const std::string file = "[file]\nsource = a\nname = A\ntype = P\n";
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {std::string(PRODUCT) + "colour = red\n", "product.kvp:6: unknown key \"colour\""},
      {std::string(PRODUCT) + "title = again\n", "product.kvp:6: \"title\" given twice"},
      {std::string(PRODUCT) + "just words\n", "product.kvp:6: expected KEY = VALUE"},
      {std::string(PRODUCT) + "[file]\nsource = a\ntype = P\n", "product.kvp:6: this [file] has no name"},
      {std::string(PRODUCT) + "[file]\nsource = a\nname = A\n[file]\n", "product.kvp:6: this [file] has no type"},
      {std::string(PRODUCT) + file + "type = PD\n", "product.kvp:10: type must be one letter"},
      {std::string(PRODUCT) + file + "time = 2004-02-30 00:00:00\n", "product.kvp:10: time \"2004-02-30 00:00:00\""},
      {std::string(PRODUCT) + file + "time = 4294967296\n", "product.kvp:10: time"},
      {std::string(PRODUCT) + file + "size = 3\n", "product.kvp:10: unknown file key \"size\""},
      {std::string(PRODUCT) + "[file]\nsource = a\nname = H1;OBJECTID=<TALLY_EXE_SHORTCUT>;\n",
       "product.kvp:8: the installed name contains ';'"},
      {std::string(PRODUCT) + "[file]\nsource = a\nname = ..\\A\n",
       "product.kvp:8: the installed name has a '..' part"},
      {"title = T\nintro = nothing.txt\n", "product.kvp:2: intro file \""},
      {"intro = intro.txt\nlicence = licence.txt\ndirectory = \\A\n", "product.kvp: no \"title\" given"},
      {"title = T\nintro = intro.txt\ndirectory = \\A\n", "product.kvp: no \"licence\" given"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    korvpack::PackManifest manifest;
    EXPECT_NE(parse(c.text, manifest).find(c.message), std::string::npos) << parse(c.text, manifest);
  }
}

// A zero byte in the file reaches the build's check, which refuses it.
TEST_F(ManifestFile, ZeroByteInATitleIsKeptForTheCheck) {
  korvpack::PackManifest manifest;
  ASSERT_EQ(parse(std::string(PRODUCT) + "[file]\nsource = a\nname = A\ntype = P\ntitle = A" + '\0' + "B\n",
                  manifest),
            "");
  EXPECT_NE(korvpack::manifest_problem(manifest).find("contains a zero byte"), std::string::npos);
}

}  // namespace
}  // namespace korvpack_test
