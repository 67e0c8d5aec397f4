// The standard file dialog on a program's own template: the drive box holds
// the emulated drives, the directory list the current directory's
// subdirectories (".." first below a root), and szFullFile follows the
// current directory as its full path ending in a backslash.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/api/pmstddlg.h"
#include "platform/api/pmwin.h"
#include "platform/host/text_case.h"
#include "platform/files/host_path.h"
#include "platform/files/path_view.h"
#include "platform/harness/transcript.h"
#include "platform/window/resource_table.h"
#include "platform/window/window_core.h"

namespace korvi::platform {
namespace {

constexpr const char* PARENT = "..";
// szFullFile's initial text for "no file and no directory".
constexpr const char* NO_INITIAL_NAME = "*";

using korvi::platform::text::upper;

std::string with_backslash(std::string path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

std::string drive_root(char letter) { return std::string(1, letter) + ":\\"; }

// The full platform path of an existing directory on a drive, ending in a
// backslash; nothing otherwise.
std::optional<std::string> existing_directory(const std::string& path) {
  auto resolved = path_view::resolve(path);
  if (!resolved || resolved->platform.size() < 2 || resolved->platform[1] != ':')
    return std::nullopt;
  if (!host_path::is_folder(resolved->host)) return std::nullopt;
  return with_backslash(resolved->platform);
}

// The initial szFullFile names a directory, or a file or mask in one; else
// the boot drive's root.
std::string initial_directory(const char* fullFile) {
  std::string name(fullFile, strnlen(fullFile, CCHMAXPATH));
  if (!name.empty() && name != NO_INITIAL_NAME) {
    if (auto whole = existing_directory(name)) return *whole;
    auto cut = name.find_last_of("\\/");
    if (cut != std::string::npos) {
      if (auto part = existing_directory(name.substr(0, cut + 1))) return *part;
    }
  }
  return drive_root(path_view::boot_drive());
}

void fill_drives(Dialog& dialog, char current) {
  Control* drives = find_item(dialog, DID_DRIVE_CB);
  if (drives == nullptr) return;
  std::string letters = path_view::existing_drives();
  if (drives->items.empty()) {
    for (char letter : letters) append_list_item(dialog, *drives, std::string(1, letter) + ":");
  }
  auto at = letters.find(current);
  drives->selection = at == std::string::npos ? NO_INDEX : at;
}

void fill_directories(Dialog& dialog, const std::string& directory) {
  Control* list = find_item(dialog, DID_DIRECTORY_LB);
  if (list == nullptr) return;
  list->items.clear();
  list->topIndex = 0;
  list->selection = NO_INDEX;
  if (directory != drive_root(directory.front())) append_list_item(dialog, *list, PARENT);
  for (const std::string& name : path_view::subdirectories(directory)) {
    append_list_item(dialog, *list, name);
  }
}

// Makes `directory` current: the lists and szFullFile follow it.
std::string show_directory(Dialog& dialog, const std::string& directory) {
  if (directory.size() >= CCHMAXPATH) return "the path " + directory + " is too long";
  dialog.currentDirectory = directory;
  fill_drives(dialog, directory.front());
  fill_directories(dialog, directory);
  FILEDLG& record = *dialog.fileDialog;
  std::memset(record.szFullFile, 0, sizeof record.szFullFile);
  std::memcpy(record.szFullFile, directory.data(), directory.size());
  desktop_changed();
  return {};
}

void initialise(Dialog& dialog) {
  FILEDLG& record = *dialog.fileDialog;
  if (record.pszTitle != nullptr) {
    dialog.caption = record.pszTitle;
    transcript_line({"text", transcript_number(dialog.templateId), "0", dialog.caption});
  }
  show_directory(dialog, initial_directory(record.szFullFile));
}

bool same_name(const std::string& a, const std::string& b) { return upper(a) == upper(b); }

void centre(Dialog& dialog) {
  Size screen = current_backend().screen_size();
  dialog.frame.x = (screen.cx - dialog.frame.cx) / 2;
  dialog.frame.y = (screen.cy - dialog.frame.cy) / 2;
}

}  // namespace

std::string file_dialog_choose_drive(Dialog& dialog, const std::string& letter) {
  std::string wanted = upper(letter);
  if (!wanted.empty() && wanted.back() == ':') wanted.pop_back();
  std::string letters = path_view::existing_drives();
  if (wanted.size() != 1 || letters.find(wanted.front()) == std::string::npos) {
    return "no drive " + letter;
  }
  return show_directory(dialog, drive_root(wanted.front()));
}

std::string file_dialog_open_directory(Dialog& dialog, const std::string& name) {
  Control* list = find_item(dialog, DID_DIRECTORY_LB);
  if (list == nullptr) return "the file dialog has no directory list";
  auto found = std::find_if(list->items.begin(), list->items.end(),
                            [&](const std::string& item) { return same_name(item, name); });
  if (found == list->items.end()) return "no directory " + name + " in " + dialog.currentDirectory;
  auto next = existing_directory(dialog.currentDirectory + *found);
  if (!next) return "the directory " + dialog.currentDirectory + *found + " is gone";
  return show_directory(dialog, *next);
}

}  // namespace korvi::platform

using namespace korvi::platform;

// Only custom templates exist here (FDS_CUSTOM with the program's usDlgId);
// without one the dialog cannot be created and the answer is 0.
HWND WinFileDlg(HWND /*parent*/, HWND owner, FILEDLG* fileDialog) {
  if (fileDialog == nullptr || (fileDialog->fl & FDS_CUSTOM) == 0) return NULLHANDLE;
  const DialogTemplate* found = find_dialog_template(fileDialog->usDlgId);
  if (found == nullptr) {
    std::fprintf(stderr, "korvinst: no dialog template %u\n",
                 static_cast<unsigned>(fileDialog->usDlgId));
    return NULLHANDLE;
  }
  PFNWP proc = fileDialog->pfnDlgProc != nullptr ? fileDialog->pfnDlgProc : WinDefFileDlgProc;
  auto dialog = create_dialog(*found, DialogKind::FileDialog, owner, proc);
  dialog->fileDialog = fileDialog;
  // The stand-in's file dialog has no help to offer, so its Help button never
  // shows (as a template item without WS_VISIBLE: no transcript line).
  if (Control* help = find_item(*dialog, DID_HELP_PB)) help->visible = false;
  if ((fileDialog->fl & FDS_CENTER) != 0) centre(*dialog);
  HWND hwnd = dialog->hwnd;
  fileDialog->lReturn = 0;
  ULONG result = run_modal(std::move(dialog), fileDialog);
  // Ended without OK or Cancel (the input ran out): lReturn tells so.
  if (fileDialog->lReturn == 0) fileDialog->lReturn = static_cast<LONG>(result);
  return hwnd;
}

MRESULT WinDefFileDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Dialog* dialog = find_dialog(hwnd);
  if (dialog == nullptr || dialog->fileDialog == nullptr) return WinDefDlgProc(hwnd, msg, mp1, mp2);
  FILEDLG& record = *dialog->fileDialog;
  switch (msg) {
    case WM_INITDLG: initialise(*dialog); return MRFROMLONG(FALSE);
    case WM_COMMAND: {
      USHORT command = SHORT1FROMMP(mp1);
      if (command != DID_OK && command != DID_CANCEL) break;
      record.lReturn = static_cast<LONG>(command);
      WinDismissDlg(hwnd, command);
      return MRFROMLONG(0);
    }
    default: break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
