/*
 * Builds pack manifests in memory, with fixed texts, contents and time stamps, so that a suite can
 * compare what was installed with known values. tool_texts fills the fields the products share,
 * and the public functions add the files.
 */
#include "support/tool_product.h"

#include <cstdint>
#include <utility>

namespace korvi_test {

namespace {

// Time stamps, seconds since 1970 (UTC).
constexpr std::uint32_t TIME_2004 = 0x40000000;  // 2004-01-10 13:37:04
constexpr std::uint32_t TIME_2020 = 1600000000;  // 2020-09-13 12:26:40

// Leaves the file list empty for the caller to fill.
korvpack::PackManifest tool_texts(std::string intro, std::string licence) {
  korvpack::PackManifest m;
  m.title = "Tool";
  m.intro = std::move(intro);
  m.licence = std::move(licence);
  m.defaultDir = "\\APPS\\TOOL";
  return m;
}

}  // namespace

korvpack::PackManifest tool_product(std::string licence, std::vector<korvpack::PackFile> files) {
  korvpack::PackManifest m = tool_texts("The tool, version 1\r\n", std::move(licence));
  m.files = std::move(files);
  return m;
}

// programBytes sets the unpacked size of TOOL.EXE; its content is a single repeated letter, which
// compresses very well, so use random_bytes where the packed size has to be large.
korvpack::PackManifest tool_with_readme(std::string licence, std::size_t programBytes) {
  return tool_product(
      std::move(licence),
      {korvpack::file_from_contents("TOOL.EXE", 'P', "The tool", std::string(programBytes, 't'),
                                    TIME_2004),
       korvpack::file_from_contents("README.TXT", 'T', "Read me", "Read me\r\n", TIME_2020)});
}

korvpack::PackManifest one_file_tool(std::string licence) {
  korvpack::PackManifest m = tool_texts("The tool\r\n", std::move(licence));
  m.files.push_back(korvpack::file_from_contents("TOOL.EXE", 'P', "Tool", "tool", TIME_2020));
  return m;
}

}  // namespace korvi_test
