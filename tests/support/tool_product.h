// The "Tool" products that the end-to-end suites pack from memory and
// install into \APPS\TOOL: one place for their texts and files, so that the
// suites that read the same product back share it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "korvpack/pack_manifest.h"

namespace korvi_test {

// "Tool", introduced as "The tool, version 1", with `licence` and `files`.
korvpack::PackManifest tool_product(std::string licence, std::vector<korvpack::PackFile> files);

// tool_product with two files: TOOL.EXE ("The tool", `programBytes` bytes
// 't', 2004-01-10 13:37:04) and README.TXT ("Read me", "Read me\r\n").
korvpack::PackManifest tool_with_readme(std::string licence, std::size_t programBytes);

// The smallest: "Tool", introduced as "The tool", with `licence` and one
// program, TOOL.EXE ("Tool"), holding "tool".
korvpack::PackManifest one_file_tool(std::string licence = "Use it well\r\n");

}  // namespace korvi_test
