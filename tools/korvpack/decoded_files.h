// Which entry's decoded file stands at each name once every entry has been
// decoded in turn into one folder, in the installer's order, a file whose
// stream fails taking its name with it: the last entry of that name, unless
// a folder was made there first for a name below it, or a file stood where
// one of its folders goes. (extract itself now keeps an earlier file in
// place of one that fails; remove compares by this older rule.)
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "korvpack/entry_decoder.h"
#include "korvpack/installer_file.h"

namespace korvpack {

class DecodedFiles {
 public:
  // `decoder` decodes a stream only where a file's failure to decode
  // decides whether a folder can be made in its place.
  DecodedFiles(const std::vector<FileEntry>& entries, EntryDecoder& decoder);

  // The entry whose decoded file is at `entry`'s name (its stream may still
  // fail); null when none is (the name is refused or names no file, or a
  // folder is there).
  const FileEntry* file_at(const FileEntry& entry) const;

 private:
  void place(const FileEntry& entry);
  bool make_folders(const std::filesystem::path& folder);
  bool decodes(const FileEntry& entry);

  EntryDecoder& decoder_;
  std::map<std::filesystem::path, const FileEntry*> names_;  // null: a folder
  std::map<const FileEntry*, bool> decoded_;                 // streams decoded so far
};

}  // namespace korvpack
