/*
 * Checks an installer's package against the machine: it reads the payload's entries and the
 * desktop store, settles the target directory, then gives each installable entry a file finding
 * and, where its type makes one, an object finding. The entries share one list of claimed object
 * handles, so a stored object counts for one entry at most. The folder findings follow, and the
 * verdict comes last because it reads them all. An installer or store that cannot be read ends the
 * check early with an error text instead of findings.
 */
#include "korvpack/package_verification.h"

#include <algorithm>

#include "core/layout.h"
#include "payload/object_identifiers.h"
#include "payload/setup_strings.h"
#include "korvpack/installed_comparison.h"
#include "korvpack/product_objects.h"
#include "payload/entry_name.h"
#include "platform/desktop/object_store.h"
#include "platform/files/path_view.h"

namespace korvpack {

namespace fs = std::filesystem;
namespace layout = korvi::layout;

namespace {

Verification failed(std::string error) {
  Verification verification;
  verification.error = std::move(error);
  return verification;
}

Finding file_finding(EntryDecoder& decoder, const DecodedFiles& decoded, const FileEntry& entry,
                     const std::string& shown) {
  const std::optional<std::string> host = path_view::to_host(shown);
  std::error_code status;
  // symlink_status does not follow links, so a link at the path counts as missing even when it
  // leads to a matching file, as does a folder or a path without a host counterpart.
  if (!host || !fs::is_regular_file(fs::symlink_status(*host, status))) return Finding::Missing;
  return same_as_decoded(decoder, decoded, entry, *host) ? Finding::Intact : Finding::Changed;
}

VerifiedObject object_finding(const std::vector<object_store::StoredObject>& objects,
                              std::vector<HOBJECT>& taken, const FileEntry& entry,
                              const std::string& folderId, const std::string& targetPath) {
  VerifiedObject found;
  found.file = targetPath + *entry.name;
  const object_store::StoredObject* object =
      entry_object_in(objects, taken, entry, folderId, targetPath);
  found.state = Finding::Intact;
  if (object == nullptr) {
    // The second search runs only when the exact one finds nothing, so an unaltered object is
    // preferred to a changed one.
    object = changed_entry_object_in(objects, taken, entry, folderId, targetPath);
    found.state = Finding::Changed;
  }
  if (object == nullptr) {
    found.state = Finding::Missing;
    found.title = entry.title.value_or("");
    return found;
  }
  // Claiming the handle makes a later entry of the same name look for a further object; otherwise
  // one object would answer for both.
  taken.push_back(object->handle);
  found.title = object->title;
  found.objectId = object->objectId;
  found.handle = object->handle;
  return found;
}

VerifyVerdict verdict_of(const Verification& v) {
  const auto is = [](Finding wanted) {
    return [wanted](const auto& item) { return item.state == wanted; };
  };
  // all_of is true for an empty list, so a package that makes no objects adds nothing here. The
  // target directory has no say: if it alone exists, the verdict is NotInstalled. One intact file
  // with two missing gives Damaged.
  const bool anything = !std::all_of(v.files.begin(), v.files.end(), is(Finding::Missing)) ||
                        !std::all_of(v.objects.begin(), v.objects.end(), is(Finding::Missing)) ||
                        v.desktopFolder == Finding::Intact;
  if (!anything) return VerifyVerdict::NotInstalled;
  const bool whole = std::all_of(v.files.begin(), v.files.end(), is(Finding::Intact)) &&
                     std::all_of(v.objects.begin(), v.objects.end(), is(Finding::Intact)) &&
                     v.folder == Finding::Intact && v.desktopFolder == Finding::Intact;
  return whole ? VerifyVerdict::Intact : VerifyVerdict::Damaged;
}

}  // namespace

Verification verify_package(const fs::path& installer, const std::optional<std::string>& target) {
  path_view::leave_machine_as_is(true);  // verify only looks
  korvi::Result<InstallerFile> file = InstallerFile::open(installer);
  if (!file) return failed(file.problem().text());
  const PayloadContents contents = read_contents(*file);
  // A partial entry list would leave files unchecked and could still come out intact, so only a
  // walk that stopped at Head goes on.
  if (contents.end.stop != korvi::payload::WalkStop::Head) {
    return failed(
        korvi::Problem::at(installer,
                           "its payload cannot be read whole, so what it installed is not known")
            .text());
  }
  std::string storeProblem;
  const std::optional<std::vector<object_store::StoredObject>> objects =
      object_store::load_store(&storeProblem);
  if (!objects) return failed(storeProblem);

  Verification verification;
  verification.title = contents.title;
  const InstalledTarget installed = find_target(target, *objects, contents);
  verification.target = installed.path;
  const std::string targetPath = target_path(installed);
  EntryDecoder decoder(file->stream());
  const DecodedFiles decoded(contents.entries, decoder);
  const std::string folderId = korvi::folder_object_id(verification.title.c_str());
  std::vector<HOBJECT> taken;
  for (const FileEntry& entry : contents.entries) {
    if (!entry.name || !korvi::is_installable_entry(entry.name->c_str(), targetPath.c_str()))
      continue;
    const std::string shown = targetPath + *entry.name;
    verification.files.push_back({shown, file_finding(decoder, decoded, entry, shown)});
    if (korvi::makes_object(entry.typeLetter))
      verification.objects.push_back(object_finding(*objects, taken, entry, folderId, targetPath));
  }
  const std::optional<path_view::ResolvedPath> resolved = path_view::resolve(verification.target);
  std::error_code status;
  // Unlike the file check, is_directory follows links, so a target reached through a link counts
  // as present.
  verification.folder =
      resolved && fs::is_directory(resolved->host, status) ? Finding::Intact : Finding::Missing;
  for (const object_store::StoredObject& object : *objects) {
    if (is_product_folder(object, verification.title)) {
      verification.desktopFolder = Finding::Intact;
      verification.desktopFolderHandle = object.handle;
    }
  }
  verification.verdict = verdict_of(verification);
  return verification;
}

}  // namespace korvpack
