#include "korvpack/package_removal.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include <stdlib.h>

#include "core/layout.h"
#include "desktop/object_identifiers.h"
#include "desktop/setup_strings.h"
#include "korvpack/extractor.h"
#include "korvpack/installer_file.h"
#include "payload/entry_name.h"
#include "platform/base/text_case.h"
#include "platform/desktop/object_store.h"
#include "platform/files/path_view.h"

namespace korvpack {

namespace fs = std::filesystem;
namespace layout = korvi::layout;

namespace {

constexpr char PATH_SEPARATOR = '\\';
constexpr std::string_view FOLDER_CLASS = "WPFolder";
constexpr std::string_view DESKTOP_LOCATION = "<WP_DESKTOP>";
constexpr char FIRST_VARIANT = 'A';
constexpr char LAST_VARIANT = 'Y';  // the installer's last, unchecked variant

// A record's text up to its terminator.
std::string text_of(const PayloadContents& contents, std::uint32_t tag) {
  for (const ListedRecord& listed : contents.records) {
    if (listed.record.tag == tag) return std::string(listed.body.c_str());
  }
  return {};
}

bool same_bytes(const fs::path& a, const fs::path& b) {
  std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
  if (!first || !second) return false;
  constexpr std::size_t CHUNK = 64 * 1024;
  std::vector<char> x(CHUNK), y(CHUNK);
  while (true) {
    first.read(x.data(), CHUNK);
    second.read(y.data(), CHUNK);
    if (first.gcount() != second.gcount() ||
        !std::equal(x.begin(), x.begin() + first.gcount(), y.begin()))
      return false;
    if (!first || !second) return first.eof() && second.eof();
  }
}

// A folder for the decoded files, removed with them at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "korvpack-remove-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The stored object the installer made for `entry`, among `objects` not
// yet taken: the identifier as formed or one of its variants.
const object_store::StoredObject* entry_object_in(
    const std::vector<object_store::StoredObject>& objects, const std::vector<HOBJECT>& taken,
    const FileEntry& entry, const std::string& folderId, const std::string& targetPath) {
  const std::string base = korvi::shortcut_object_id(entry.name->c_str());
  const std::string title = entry.title.value_or("");
  for (char variant = FIRST_VARIANT - 1; variant <= LAST_VARIANT; ++variant) {
    const std::string id = variant < FIRST_VARIANT ? base : korvi::object_id_variant(base, variant);
    const std::optional<korvi::EntryObject> expected = korvi::entry_object(
        {entry.typeLetter, entry.name->c_str(), title.c_str(), targetPath.c_str(), id});
    if (!expected) return nullptr;
    for (const object_store::StoredObject& object : objects) {
      if (object.className == expected->className && object.location == folderId &&
          object.objectId == id && object.title == expected->title &&
          korvi::platform::text::same_without_case(object.setup, expected->setup) &&
          std::find(taken.begin(), taken.end(), object.handle) == taken.end()) {
        return &object;
      }
    }
  }
  return nullptr;
}

}  // namespace

RemoveOutcome remove_package(const RemoveRequest& request, std::ostream& out, std::ostream& err) {
  std::string error;
  std::optional<InstallerFile> file = InstallerFile::open(request.installer, error);
  if (!file) {
    err << "korvpack: " << error << "\n";
    return RemoveOutcome::Failed;
  }
  const PayloadContents contents = read_contents(*file);
  if (contents.end.stop != korvi::payload::WalkStop::Head) {
    err << "korvpack: \"" << request.installer.string()
        << "\": its payload cannot be read whole, so what it installed is not known\n";
    return RemoveOutcome::Failed;
  }
  const std::string title = text_of(contents, layout::TAG_TITLE);
  std::string target = request.target.value_or(std::string(1, path_view::boot_drive()) + ":" +
                                               text_of(contents, layout::TAG_DEFAULT_DIR));
  while (target.size() > 1 && (target.back() == PATH_SEPARATOR || target.back() == '/'))
    target.pop_back();
  const std::string targetPath = target + PATH_SEPARATOR;  // as the installer holds it
  const std::string verb = request.dryRun ? "would remove " : "removed ";

  ScratchFolder scratch;
  std::ostringstream ignored;
  if (scratch.path().empty() ||
      !extract_installer(request.installer, scratch.path(), ignored).readable) {
    err << "korvpack: \"" << request.installer.string() << "\": its files cannot be decoded\n";
    return RemoveOutcome::Failed;
  }

  // The store is read before anything goes, so that a store that cannot be
  // used leaves the files with the objects that point at them.
  std::string storeProblem;
  const std::optional<std::vector<object_store::StoredObject>> objects =
      object_store::load_store(&storeProblem);
  if (!objects) {
    err << "korvpack: " << storeProblem << "; nothing was removed\n";
    return RemoveOutcome::Failed;
  }

  bool kept = false;
  std::vector<const FileEntry*> removable;  // entries whose objects may go
  std::vector<fs::path> gone;               // host files removed (or that a dry run would remove)
  for (const FileEntry& entry : contents.entries) {
    if (!entry.name || !korvi::is_installable_entry(entry.name->c_str(), targetPath.c_str()))
      continue;
    removable.push_back(&entry);
    const std::string shown = targetPath + *entry.name;
    const std::optional<std::string> host = path_view::to_host(shown);
    std::error_code status;
    if (!host || !fs::is_regular_file(fs::symlink_status(*host, status))) {
      out << "not there " << shown << "\n";
      continue;
    }
    if (!same_bytes(extracted_path(scratch.path(), *entry.name), *host)) {
      out << "kept " << shown << ": it differs from the file the package installed\n";
      kept = true;
      continue;
    }
    std::error_code removed;
    if (!request.dryRun && !fs::remove(*host, removed)) {
      out << "kept " << shown << ": cannot be removed (" << removed.message() << ")\n";
      kept = true;
      continue;
    }
    out << verb << shown << "\n";
    gone.push_back(*host);
  }

  const std::string folderId = korvi::folder_object_id(title.c_str());
  std::vector<HOBJECT> going;
  for (const FileEntry* entry : removable) {
    if (!korvi::makes_object(entry->typeLetter)) continue;
    if (const auto* object = entry_object_in(*objects, going, *entry, folderId, targetPath)) {
      going.push_back(object->handle);
      out << verb << "desktop object " << object->handle << " \"" << object->title << "\" ("
          << object->objectId << ")\n";
    }
  }
  // The folder goes with the last object in it: another install of the
  // product may share it.
  for (const object_store::StoredObject& object : *objects) {
    if (object.className != FOLDER_CLASS || object.location != DESKTOP_LOCATION ||
        object.objectId != folderId || object.title != title ||
        object.setup != korvi::folder_setup_string(folderId))
      continue;
    const bool emptied =
        std::all_of(objects->begin(), objects->end(), [&](const object_store::StoredObject& o) {
          return o.location != folderId ||
                 std::find(going.begin(), going.end(), o.handle) != going.end();
        });
    if (emptied) {
      going.push_back(object.handle);
      out << verb << "desktop folder " << object.handle << " \"" << object.title << "\"\n";
    } else {
      out << "kept desktop folder " << object.handle << " \"" << object.title
          << "\": it holds objects of another installation\n";
    }
  }
  if (!request.dryRun && !object_store::remove_objects(going)) {
    err << "korvpack: the desktop objects cannot be removed; none was\n";
    return RemoveOutcome::Failed;
  }

  // The target goes when it is left empty; its parents stay, since nothing
  // tells which of them the installation made. A drive's or share's root
  // (the default directory \ alone) is the machine's own and always stays.
  if (const std::optional<path_view::ResolvedPath> resolved = path_view::resolve(target);
      resolved && resolved->level == path_view::PathLevel::Entry &&
      fs::is_directory(resolved->host)) {
    const std::string& host = resolved->host;
    std::error_code status;
    bool empty = true;
    for (const fs::directory_entry& left : fs::directory_iterator(host, status)) {
      empty = empty && std::find(gone.begin(), gone.end(), left.path()) != gone.end();
    }
    if (!empty || status) {
      out << "kept folder " << target << ": it is not empty\n";
      kept = true;
    } else if (request.dryRun || fs::remove(host, status)) {
      out << verb << "folder " << target << "\n";
    }
  }
  return kept ? RemoveOutcome::SomethingKept : RemoveOutcome::AllRemoved;
}

}  // namespace korvpack
