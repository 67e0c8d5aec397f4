#include "korvpack/package_removal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>

#include "payload/object_identifiers.h"
#include "payload/setup_strings.h"
#include "extract/deflate/decoder.h"
#include "korvpack/decoded_files.h"
#include "korvpack/entry_decoder.h"
#include "korvpack/host_file.h"
#include "korvpack/installed_comparison.h"
#include "korvpack/installer_file.h"
#include "korvpack/product_objects.h"
#include "payload/entry_name.h"
#include "platform/desktop/object_store.h"
#include "platform/files/path_view.h"
#include "platform/host/host_text.h"

namespace korvpack {

namespace fs = std::filesystem;
namespace deflate = korvi::deflate;
using korvi::platform::screen_text;
using object_store::StoredObject;

namespace {

// A title inside the quotes of a line.
std::string shown_title(std::string_view title) {
  return screen_text(title, korvi::platform::Quoting::Field);
}

bool is_link(const fs::path& host) {
  struct ::stat status {};
  return ::lstat(host.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// The topmost link among `host` and the folders above it, up to `stop`
// (the machine's folder, or the host's root for Z:); none when none is one.
std::optional<fs::path> link_on_the_way(const fs::path& host, const fs::path& stop) {
  std::optional<fs::path> link;
  for (fs::path at = host; at != stop && at != at.parent_path(); at = at.parent_path()) {
    if (is_link(at)) link = at;
  }
  return link;
}

// What a removal finds at one file of the package.
enum class FileState { NotThere, Same, Kept };

struct FileStep {
  const FileEntry* entry = nullptr;
  std::string shown;  // the platform path
  fs::path host;
  FileState state = FileState::NotThere;
  std::string why;  // of a file kept
};

// One removal: what is at the target decided first, then acted on inside
// the store's write transaction, so that what goes from the store and the
// disk is decided on the same objects.
class Removal {
 public:
  Removal(const RemoveRequest& request, const PayloadContents& contents, InstallerFile& file,
          std::ostream& out, std::ostream& err)
      : request_(request),
        contents_(contents),
        decoder_(file.stream()),
        decoded_(contents.entries, decoder_),
        out_(out),
        err_(err),
        verb_(request.dryRun ? "would remove " : "removed "),
        action_(request.dryRun ? "would-remove" : "removed") {}

  // The objects to remove of `objects` (the store as it stands in the
  // transaction), after the files are removed; `outcome_` says how it went.
  std::vector<HOBJECT> run(const std::vector<StoredObject>& objects) {
    target_ = find_target(request_.target, objects, contents_);
    const std::string targetPath = target_path(target_);
    const std::optional<path_view::ResolvedPath> resolved = path_view::resolve(target_.path);
    if (resolved) {
      const fs::path machine = path_view::machine_root();
      const fs::path stop =
          fs::path(resolved->host).native().rfind(machine.native(), 0) == 0 ? machine : fs::path();
      if (const std::optional<fs::path> link = link_on_the_way(resolved->host, stop)) {
        err_ << "korvpack: " << screen_text(path_view::from_host(link->native()))
             << " is a link: remove does not delete through one (target "
             << screen_text(describe_target(target_)) << "); nothing was removed\n";
        outcome_ = RemoveOutcome::Failed;
        return {};
      }
    }
    std::vector<FileStep> steps = look_at_files(targetPath, resolved);
    const std::string folderId = korvi::folder_object_id(contents_.title.c_str());
    const bool anyFile = std::any_of(steps.begin(), steps.end(),
                                     [](const FileStep& s) { return s.state == FileState::Same; });
    const bool anyObject = std::any_of(steps.begin(), steps.end(), [&](const FileStep& s) {
      return korvi::makes_object(s.entry->typeLetter) &&
             entry_object_in(objects, {}, *s.entry, folderId, targetPath) != nullptr;
    });
    if (!anyFile && !anyObject) {
      err_ << "korvpack: nothing of \"" << shown_title(contents_.title) << "\" is installed at "
           << screen_text(describe_target(target_)) << "; nothing was removed\n";
      outcome_ = RemoveOutcome::SomethingKept;
      return {};
    }
    out_ << "target " << screen_text(describe_target(target_)) << "\n";
    if (request_.foundTarget != nullptr) *request_.foundTarget = target_.path;
    for (FileStep& step : steps) remove_file(step);

    // An object goes with its file, or when its file is gone already; one
    // whose file is kept stays with it.
    std::vector<HOBJECT> going;
    for (const FileStep& step : steps) {
      if (!korvi::makes_object(step.entry->typeLetter)) continue;
      const StoredObject* object =
          entry_object_in(objects, going, *step.entry, folderId, targetPath);
      if (object == nullptr) continue;
      if (step.state == FileState::Kept) {
        // Several objects of one name (one per install) stay with the one file.
        pendingItems_.push_back({"kept", "desktop-object", "", object->title, object->objectId,
                                 object->handle, "its file is kept"});
        objectLines_.push_back("kept desktop object " + std::to_string(object->handle) + " \"" +
                               shown_title(object->title) + "\" (" + screen_text(object->objectId) +
                               "): its file is kept");
        going.push_back(object->handle);
        keptObjects_.push_back(object->handle);
        continue;
      }
      going.push_back(object->handle);
      pendingItems_.push_back(
          {action_, "desktop-object", "", object->title, object->objectId, object->handle, ""});
      objectLines_.push_back(verb_ + "desktop object " + std::to_string(object->handle) + " \"" +
                             shown_title(object->title) + "\" (" + screen_text(object->objectId) +
                             ")");
    }
    std::vector<HOBJECT> removing;
    std::copy_if(going.begin(), going.end(), std::back_inserter(removing), [&](HOBJECT h) {
      return std::find(keptObjects_.begin(), keptObjects_.end(), h) == keptObjects_.end();
    });
    choose_folder(objects, removing);
    decide_target_folder(resolved);
    return request_.dryRun ? std::vector<HOBJECT>() : removing;
  }

  // After the transaction: the objects' lines, then the target folder.
  RemoveOutcome finish(bool committed) {
    if (outcome_ == RemoveOutcome::Failed) return outcome_;
    if (!committed) {
      err_ << "korvpack: " << storeProblem_
           << (filesRemoved_ ? "; the files named above were removed, their desktop objects not\n"
                             : "; nothing was removed\n");
      return RemoveOutcome::Failed;
    }
    for (const std::string& line : objectLines_) out_ << line << "\n";
    for (RemovedItem& item : pendingItems_) add(std::move(item));
    if (targetHost_) remove_target_folder();
    return outcome_;
  }

  std::string& store_problem() { return storeProblem_; }

 private:
  std::vector<FileStep> look_at_files(const std::string& targetPath,
                                      const std::optional<path_view::ResolvedPath>& resolved) {
    std::vector<FileStep> steps;
    for (const FileEntry& entry : contents_.entries) {
      if (!entry.name || !korvi::is_installable_entry(entry.name->c_str(), targetPath.c_str()))
        continue;
      FileStep step{&entry, targetPath + *entry.name, {}, FileState::NotThere, {}};
      const std::optional<std::string> host = path_view::to_host(step.shown);
      std::error_code status;
      if (host) step.host = *host;
      if (!host || !fs::exists(fs::symlink_status(step.host, status))) {
        steps.push_back(std::move(step));
        continue;
      }
      const std::optional<fs::path> link =
          resolved ? link_on_the_way(step.host, resolved->host) : std::nullopt;
      if (link) {
        step.state = FileState::Kept;
        step.why =
            path_view::from_host(link->native()) + " is a link: remove does not delete through one";
      } else if (!fs::is_regular_file(fs::symlink_status(step.host, status))) {
        // A folder, say, made where the file was: not the package's file.
      } else if (!same_as_decoded(decoder_, decoded_, entry, step.host)) {
        step.state = FileState::Kept;
        step.why = "it differs from the file the package installed";
      } else {
        step.state = FileState::Same;
      }
      steps.push_back(std::move(step));
    }
    return steps;
  }

  void remove_file(FileStep& step) {
    // A name given twice: the first of them took the file.
    if (std::find(gone_.begin(), gone_.end(), step.host) != gone_.end())
      step.state = FileState::NotThere;
    switch (step.state) {
      case FileState::NotThere:
        out_ << "not there " << screen_text(step.shown) << "\n";
        add({"not-there", "file", step.shown, "", "", 0, ""});
        return;
      case FileState::Kept:
        out_ << "kept " << screen_text(step.shown) << ": " << step.why << "\n";
        add({"kept", "file", step.shown, "", "", 0, step.why});
        outcome_ = RemoveOutcome::SomethingKept;
        return;
      case FileState::Same: break;
    }
    std::error_code removed;
    if (!request_.dryRun && !fs::remove(step.host, removed)) {
      add({"kept", "file", step.shown, "", "", 0, "cannot be removed (" + removed.message() + ")"});
      out_ << "kept " << screen_text(step.shown) << ": cannot be removed (" << removed.message()
           << ")\n";
      step.state = FileState::Kept;
      outcome_ = RemoveOutcome::SomethingKept;
      return;
    }
    out_ << verb_ << screen_text(step.shown) << "\n";
    add({action_, "file", step.shown, "", "", 0, ""});
    filesRemoved_ = filesRemoved_ || !request_.dryRun;
    gone_.push_back(step.host);
  }

  // The folder goes with the last object in it, decided on the objects of
  // the transaction: another install of the product may share it.
  void choose_folder(const std::vector<StoredObject>& objects, std::vector<HOBJECT>& removing) {
    const std::string folderId = korvi::folder_object_id(contents_.title.c_str());
    for (const StoredObject& folder : objects) {
      if (!is_product_folder(folder, contents_.title)) continue;
      const bool emptied = std::all_of(objects.begin(), objects.end(), [&](const StoredObject& o) {
        return o.location != folderId ||
               std::find(removing.begin(), removing.end(), o.handle) != removing.end();
      });
      if (emptied) {
        removing.push_back(folder.handle);
        pendingItems_.push_back(
            {action_, "desktop-folder", "", folder.title, folder.objectId, folder.handle, ""});
        objectLines_.push_back(verb_ + "desktop folder " + std::to_string(folder.handle) + " \"" +
                               shown_title(folder.title) + "\"");
      } else {
        pendingItems_.push_back({"kept", "desktop-folder", "", folder.title, folder.objectId,
                                 folder.handle, "it still holds objects"});
        objectLines_.push_back("kept desktop folder " + std::to_string(folder.handle) + " \"" +
                               shown_title(folder.title) + "\": it still holds objects");
      }
    }
  }

  // The target goes when it is left empty; its parents stay, since nothing
  // tells which of them the installation made. A drive's or share's root
  // (the default directory \ alone) is the machine's own and always stays.
  void decide_target_folder(const std::optional<path_view::ResolvedPath>& resolved) {
    if (resolved && resolved->level == path_view::PathLevel::Entry &&
        fs::is_directory(fs::symlink_status(resolved->host)))
      targetHost_ = resolved->host;
  }

  void remove_target_folder() {
    std::error_code status;
    bool empty = true;
    for (const fs::directory_entry& left : fs::directory_iterator(*targetHost_, status)) {
      empty = empty && std::find(gone_.begin(), gone_.end(), left.path()) != gone_.end();
    }
    if (!empty || status) {
      out_ << "kept folder " << screen_text(target_.path) << ": it is not empty\n";
      add({"kept", "folder", target_.path, "", "", 0, "it is not empty"});
      outcome_ = RemoveOutcome::SomethingKept;
    } else if (request_.dryRun || fs::remove(*targetHost_, status)) {
      out_ << verb_ << "folder " << screen_text(target_.path) << "\n";
      add({action_, "folder", target_.path, "", "", 0, ""});
    }
  }

  const RemoveRequest& request_;
  const PayloadContents& contents_;
  EntryDecoder decoder_;
  DecodedFiles decoded_;
  std::ostream& out_;
  std::ostream& err_;
  const std::string verb_;
  const std::string action_;  // verb_ as an item's action
  InstalledTarget target_;
  RemoveOutcome outcome_ = RemoveOutcome::AllRemoved;
  std::vector<std::string> objectLines_;   // printed once the store took the removal
  std::vector<RemovedItem> pendingItems_;  // the same lines' items

  void add(RemovedItem item) {
    if (request_.items != nullptr) request_.items->push_back(std::move(item));
  }
  std::vector<HOBJECT> keptObjects_;
  std::vector<fs::path> gone_;  // host files removed (or that a dry run would remove)
  std::optional<fs::path> targetHost_;
  bool filesRemoved_ = false;
  std::string storeProblem_;
};

// For a dry run: not even the machine's folders are made while it runs.
class MachineLeftAsItIs {
 public:
  explicit MachineLeftAsItIs(bool active) : active_(active) {
    if (active_) path_view::leave_machine_as_is(true);
  }
  ~MachineLeftAsItIs() {
    if (active_) path_view::leave_machine_as_is(false);
  }
  MachineLeftAsItIs(const MachineLeftAsItIs&) = delete;
  MachineLeftAsItIs& operator=(const MachineLeftAsItIs&) = delete;

 private:
  bool active_;
};

}  // namespace

RemoveOutcome remove_package(const RemoveRequest& request, std::ostream& out, std::ostream& err) {
  const MachineLeftAsItIs dryRun(request.dryRun);
  korvi::Result<InstallerFile> file = InstallerFile::open(request.installer);
  if (!file) {
    err << "korvpack: " << file.problem().text() << "\n";
    return RemoveOutcome::Failed;
  }
  const PayloadContents contents = read_contents(*file);
  if (contents.end.stop != korvi::payload::WalkStop::Head) {
    err << "korvpack: \"" << request.installer.string()
        << "\": its payload cannot be read whole, so what it installed is not known\n";
    return RemoveOutcome::Failed;
  }
  Removal removal(request, contents, *file, out, err);
  if (request.dryRun) {
    const std::optional<std::vector<StoredObject>> objects =
        object_store::load_store(&removal.store_problem());
    if (objects) removal.run(*objects);
    return removal.finish(objects.has_value());
  }
  // The store is taken for writing before anything goes: one that cannot
  // be written leaves the files with the objects that point at them.
  const bool committed = object_store::remove_chosen_objects(
      [&removal](const std::vector<StoredObject>& objects) { return removal.run(objects); },
      removal.store_problem());
  return removal.finish(committed);
}

}  // namespace korvpack
