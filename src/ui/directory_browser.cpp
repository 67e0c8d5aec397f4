#include "ui/directory_browser.h"

#include <cstddef>
#include <cstring>

#include "core/process_records.h"
#include "core/shared_state.h"
#include "platform/api/pmstddlg.h"
#include "platform/api/pmwin.h"
#include "ui/res/control_ids.h"

namespace korvi {
namespace {

constexpr char TITLE[] = "Please, select Installation path";
constexpr char INITIAL_NAME[] = "*";

// The file-name and file-type parts of the standard dialog, hidden in this
// order so that only the drive and directory lists remain.
constexpr USHORT HIDDEN_ITEMS[] = {DID_FILTER_TXT, DID_FILTER_CB,   DID_FILES_LB,
                                   DID_FILES_TXT,  DID_FILENAME_ED, DID_FILENAME_TXT};

FILEDLG& file_dialog() { return sharedState->fileDialog; }

// Copies the record's full file name into `out` of `size` characters, cut to
// fit and always terminated, even if the name were not.
void copy_full_file(char* out, std::size_t size) {
  const char* name = file_dialog().szFullFile;
  const void* end = std::memchr(name, '\0', CCHMAXPATH);
  const std::size_t length =
      end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - name) : CCHMAXPATH;
  const std::size_t kept = length < size ? length : size - 1;
  std::memcpy(out, name, kept);
  out[kept] = '\0';
}

void prepare_file_dialog() {
  FILEDLG& record = file_dialog();
  std::memset(&record, 0, sizeof record);
  record.cbSize = FILEDLG_SIZE;
  record.fl = FDS_CENTER | FDS_CUSTOM | FDS_SAVEAS_DIALOG;
  // The platform only reads the title.
  record.pszTitle = const_cast<PSZ>(TITLE);
  record.pfnDlgProc = browse_dialog_proc;
  record.usDlgId = static_cast<USHORT>(BROWSER_DIALOG_ID);
  std::memcpy(record.szFullFile, INITIAL_NAME, sizeof INITIAL_NAME);
}

}  // namespace

int browse_target_directory() {
  prepare_file_dialog();
  const HWND dialog = WinFileDlg(HWND_DESKTOP, wizardDialog, &file_dialog());
  if (dialog == NULLHANDLE || file_dialog().lReturn != static_cast<LONG>(DID_OK)) {
    return BROWSE_NOTHING;
  }
  copy_full_file(sharedState->targetPath, sizeof sharedState->targetPath);
  return BROWSE_CHOSEN;
}

MRESULT browse_dialog_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    for (const USHORT id : HIDDEN_ITEMS) WinShowWindow(WinWindowFromID(hwnd, id), FALSE);
    WinSendMsg(hwnd, WM_SETICON, MPFROMLONG(appIcon), MPVOID);
  } else if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == DID_OK) {
    char chosen[CCHMAXPATH];
    copy_full_file(chosen, sizeof chosen);
    WinSetDlgItemText(wizardDialog, TARGET_FIELD_ID, chosen);
    WinDismissDlg(hwnd, DID_OK);
  }
  return WinDefFileDlgProc(hwnd, msg, mp1, mp2);
}

}  // namespace korvi
