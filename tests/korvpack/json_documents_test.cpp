// korvpack's --json documents for a small product built on a stub of known
// bytes, so that every position, size and CRC in them is fixed: the whole
// document is pinned, texts in UTF-8.
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "korvpack/commands.h"
#include "korvpack/installer_writer.h"
#include "korvpack_fixture.h"

namespace korvpack_test {
namespace {

using nlohmann::json;

// Builds the same small product for both tests and runs korvpack's commands in this process,
// leaving a test with a parsed document to compare.
class JsonDocuments : public KorvpackTest {
 protected:
  // The 16-byte stub and 4-byte magic put the first record at 20. The title's 11 characters, its
  // zero and 8 bytes of tag and length make 20 more, so the introduction is at 40. The contents
  // "tool" pack to 6 bytes: 3 header bits, four 8-bit codes and a 7-bit end code are 42 bits. The
  // records end at 176, and 50 bytes of trailer make 226.
  fs::path build_small() const {
    korvpack::PackManifest m;
    m.title = "Z\x81rich Tool";  // code page 850: ü
    m.intro = "Intro\r\n";
    m.licence = "Licence\r\n";
    m.defaultDir = "\\APPS\\ZTOOL";
    m.files.push_back(
        korvpack::file_from_contents("TOOL.EXE", 'P', "The \"tool\"", "tool", 1600000000));
    m.files.push_back(korvpack::file_from_contents("DATA.DAT", 'U', "", "data", 0x40000000));
    korvpack::BuildOptions options;
    options.stubPath = write("stub", "0123456789ABCDEF");
    options.threads = 1;
    const fs::path out = dir / "small.exe";
    const korvpack::BuildReport report = korvpack::build_installer(m, options, out);
    EXPECT_FALSE(report.problem) << report.problem;
    return out;
  }

  // Parses standard output alone: a stray line there makes json::parse throw and the test fail.
  // Standard error is shown when the status is not the expected one.
  static json document_of(const std::vector<std::string>& args, korvpack::ExitStatus expected) {
    std::ostringstream out, err;
    EXPECT_EQ(korvpack::run_command(args, out, err), expected) << err.str();
    return json::parse(out.str());
  }
};

TEST_F(JsonDocuments, ListIsPinnedForASmallProduct) {
  const fs::path file = build_small();
  json listed = document_of({"list", "--json", file.string()}, korvpack::ExitStatus::Ok);
  EXPECT_EQ(listed.at("file"), file.string());
  // The path lies in a temporary folder whose name changes from run to run, so it is compared by
  // itself and taken out of the pinned part.
  listed.erase("file");
  // Objects compare without regard to key order, arrays in order: DATA.DAT leads the entries
  // though it was packed second, while the records keep their order in the file. A data_position
  // is the record's position plus its 4-byte tag, 125 + 4 = 129 for TOOL.EXE.
  EXPECT_EQ(listed, json::parse(R"({
  "code_image_size": 16,
  "directory": "\\APPS\\ZTOOL",
  "entries": [
    {
      "data_position": 166,
      "name": "DATA.DAT",
      "packed_size": 6,
      "time": "2004-01-10 13:37:04",
      "title": "",
      "type": "U"
    },
    {
      "data_position": 129,
      "name": "TOOL.EXE",
      "packed_size": 6,
      "time": "2020-09-13 12:26:40",
      "title": "The \"tool\"",
      "type": "P"
    }
  ],
  "records": [
    {
      "kind": "title",
      "length": 20,
      "position": 20,
      "text": "Zürich Tool"
    },
    {
      "body_size": 7,
      "kind": "intro",
      "length": 15,
      "position": 40
    },
    {
      "body_size": 9,
      "kind": "licence",
      "length": 17,
      "position": 55
    },
    {
      "kind": "directory",
      "length": 20,
      "position": 72,
      "text": "\\APPS\\ZTOOL"
    },
    {
      "kind": "file-name",
      "length": 33,
      "position": 92,
      "text": "TOOL.EXE!PThe \"tool\"",
      "time": "2020-09-13 12:26:40"
    },
    {
      "body_size": 6,
      "kind": "file-data",
      "length": 14,
      "position": 125
    },
    {
      "kind": "file-name",
      "length": 23,
      "position": 139,
      "text": "DATA.DAT!U",
      "time": "2004-01-10 13:37:04"
    },
    {
      "body_size": 6,
      "kind": "file-data",
      "length": 14,
      "position": 162
    }
  ],
  "size": 226,
  "title": "Zürich Tool",
  "trailer": {
    "computed_crc": 48873,
    "covered_length": 176,
    "stored_crc": 48873,
    "stored_length": 176,
    "verdict": "match"
  },
  "walk_complete": true
})")) << listed.dump(2);
}

TEST_F(JsonDocuments, CheckGivesTheTrailerAndTheSignature) {
  const fs::path file = build_small();
  json checked = document_of({"check", "--json", file.string()}, korvpack::ExitStatus::Ok);
  checked.erase("file");
  // Without a signature area there is nothing that could hold or fail, so holds is null and not
  // false, and the command still ends with Ok.
  EXPECT_EQ(checked, json::parse(R"({
  "signature": {
    "holds": null,
    "state": "no-area"
  },
  "size": 226,
  "trailer": {
    "computed_crc": 48873,
    "covered_length": 176,
    "stored_crc": 48873,
    "stored_length": 176,
    "verdict": "match"
  }
})")) << checked.dump(2);
}

}  // namespace
}  // namespace korvpack_test
