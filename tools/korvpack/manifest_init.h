// `korvpack init`: a manifest written for the files of one folder, so that
// building it at once gives a working installer.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace korvpack {

struct InitResult {
  std::string text;                   // the manifest
  std::size_t files = 0;              // [file] sections in it
  std::vector<std::string> warnings;  // what was left out, and why
};

// The manifest for the regular files directly in `folder`, sorted by name,
// their sources relative to `manifestFolder`. Subfolders, other kinds of
// file and names the installer cannot take are left out with a warning;
// files beyond the 40 an installer holds too.
InitResult manifest_for_folder(const std::filesystem::path& folder,
                               const std::filesystem::path& manifestFolder);

// The type letter guessed from a name's extension: P for a program, V for
// a command script, T for a text the editor opens (a README of any or no
// extension too), H for a help file, U (no desktop object) for anything else.
char guessed_type_letter(const std::string& name);

// The manifest's comment on that letter: which it is, why, and what object
// it makes ("type P from the extension .EXE: a desktop object that runs it").
std::string type_letter_note(const std::string& name);

}  // namespace korvpack
