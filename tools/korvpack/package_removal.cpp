#include "korvpack/package_removal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/layout.h"
#include "desktop/object_identifiers.h"
#include "desktop/setup_strings.h"
#include "extract/deflate/decoder.h"
#include "korvpack/decoded_files.h"
#include "korvpack/entry_decoder.h"
#include "korvpack/host_file.h"
#include "korvpack/installer_file.h"
#include "payload/entry_name.h"
#include "platform/host/host_text.h"
#include "platform/host/text_case.h"
#include "platform/desktop/object_store.h"
#include "platform/files/path_view.h"

namespace korvpack {

namespace fs = std::filesystem;
namespace layout = korvi::layout;
namespace deflate = korvi::deflate;
using korvi::platform::screen_text;

namespace {

// A title inside the quotes of a line.
std::string shown_title(std::string_view title) {
  return screen_text(title, korvi::platform::Quoting::Field);
}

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

// Compares decoded bytes with an installed file as they come, and stops
// the stream at the first bytes that differ.
class InstalledComparison {
 public:
  explicit InstalledComparison(std::FILE* installed) : installed_(installed) {}

  bool take(const unsigned char* bytes, std::size_t size) {
    if (buffer_.size() < size) buffer_.resize(size);
    same_ = std::fread(buffer_.data(), 1, size, installed_) == size &&
            std::memcmp(buffer_.data(), bytes, size) == 0;
    return same_;
  }

  // After the stream decoded whole: true when nothing of the file is left over.
  bool ends_with_the_stream() const {
    return same_ && std::fgetc(installed_) == EOF && std::ferror(installed_) == 0;
  }

 private:
  std::FILE* installed_;
  std::vector<unsigned char> buffer_;
  bool same_ = true;
};

// True when the file at `host` holds exactly the bytes decoded at `entry`'s
// name.
bool same_as_decoded(EntryDecoder& decoder, const DecodedFiles& decoded, const FileEntry& entry,
                     const fs::path& host) {
  const FileEntry* source = decoded.file_at(entry);
  if (source == nullptr) return false;
  const HostFile installed(std::fopen(host.c_str(), "rb"));
  if (!installed) return false;
  InstalledComparison comparison(installed.get());
  const deflate::DecodeResult result =
      decoder.decode(*source, [&comparison](const unsigned char* bytes, std::size_t size) {
        return comparison.take(bytes, size);
      });
  return result == deflate::DecodeResult::Ok && comparison.ends_with_the_stream();
}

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

  // The store is read before anything goes, so that a store that cannot be
  // used leaves the files with the objects that point at them.
  std::string storeProblem;
  const std::optional<std::vector<object_store::StoredObject>> objects =
      object_store::load_store(&storeProblem);
  if (!objects) {
    err << "korvpack: " << storeProblem << "; nothing was removed\n";
    return RemoveOutcome::Failed;
  }

  EntryDecoder decoder(file->stream());
  const DecodedFiles decoded(contents.entries, decoder);
  bool kept = false;
  std::vector<const FileEntry*> removable;  // entries whose objects may go
  std::vector<fs::path> gone;               // host files removed (or that a dry run would remove)
  for (const FileEntry& entry : contents.entries) {
    if (!entry.name || !korvi::is_installable_entry(entry.name->c_str(), targetPath.c_str()))
      continue;
    removable.push_back(&entry);
    const std::optional<std::string> host = path_view::to_host(targetPath + *entry.name);
    const std::string shown = screen_text(targetPath + *entry.name);
    std::error_code status;
    if (!host || !fs::is_regular_file(fs::symlink_status(*host, status))) {
      out << "not there " << shown << "\n";
      continue;
    }
    if (!same_as_decoded(decoder, decoded, entry, *host)) {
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
      out << verb << "desktop object " << object->handle << " \"" << shown_title(object->title)
          << "\" (" << screen_text(object->objectId) << ")\n";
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
      out << verb << "desktop folder " << object.handle << " \"" << shown_title(object.title)
          << "\"\n";
    } else {
      out << "kept desktop folder " << object.handle << " \"" << shown_title(object.title)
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
      out << "kept folder " << screen_text(target) << ": it is not empty\n";
      kept = true;
    } else if (request.dryRun || fs::remove(host, status)) {
      out << verb << "folder " << screen_text(target) << "\n";
    }
  }
  return kept ? RemoveOutcome::SomethingKept : RemoveOutcome::AllRemoved;
}

}  // namespace korvpack
