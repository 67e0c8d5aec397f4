// The manifest file that `korvpack build` reads: one setting a line.
//
//   # a comment; blank lines are skipped
//   title     = Sample Tool 1.0        product title
//   intro     = intro.txt              optional: introduction text file (CR LF lines)
//   licence   = licence.txt            optional: licence text file (CR LF lines)
//   directory = \APPS\SAMPLE           default target directory, no drive
//
//   [file]                             one section per file, in install order
//   source = bin/tool.exe              the file to pack
//   name   = TOOL.EXE                  installed name
//   type   = P                         type letter (P, D, H, T, V, U, ...)
//   title  = Sample Tool               desktop object title (may be empty)
//   time   = 2024-01-10 13:37:04       optional: UTC, or seconds since 1970
//
// A value is the rest of its line after '=', without the blanks around it;
// bytes pass unchanged (code page 850 stays 850). Paths are relative to the
// manifest's folder unless absolute.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "korvpack/pack_manifest.h"
#include "platform/host/problem.h"

namespace korvpack {

// Reads the manifest and the introduction and licence files it names.
// Answers why it cannot ("MANIFEST:LINE: what"), empty when it could. What
// builds but is rarely meant (a type letter without a meaning of its own,
// no file at all) is added to `warnings` in the same form.
korvi::Problem read_manifest_file(const std::filesystem::path& path, PackManifest& manifest,
                                  std::vector<std::string>* warnings = nullptr);

// The same for a manifest's text; `name` prefixes messages, `folder` anchors paths.
korvi::Problem parse_manifest(std::string_view text, const std::filesystem::path& folder,
                              const std::string& name, PackManifest& manifest,
                              std::vector<std::string>* warnings = nullptr);

}  // namespace korvpack
