// Any script ends its run: a dialog with a field, a list, buttons, a
// system menu, a timer and a nested message box is played by arbitrary
// script text, which must end with a result the platform can give (OK 1,
// Cancel 2 or DID_ERROR) and no dialog or message box left open, never a
// crash or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/api/pmwin.h"
#include "platform/entry/test_reset.h"
#include "platform/headless/headless_backend.h"
#include "platform/window/window_core.h"

namespace {

constexpr DialogItem ITEMS[] = {
    {ControlClass::Frame, 800, "Fuzz", 10, 10, 200, 100, WS_VISIBLE,
     FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON},
    {ControlClass::EntryField, 20, "", 5, 70, 100, 8, WS_VISIBLE | WS_TABSTOP},
    {ControlClass::ListBox, 30, nullptr, 5, 30, 100, 40, WS_VISIBLE},
    {ControlClass::PushButton, 1, "~OK", 5, 5, 40, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFAULT},
    {ControlClass::PushButton, 2, "~Cancel", 50, 5, 40, 14, WS_VISIBLE},
    {ControlClass::PushButton, 3, "~Ask", 95, 5, 40, 14, WS_VISIBLE},
};
constexpr DialogTemplate TEMPLATE{800, ITEMS};

MRESULT proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    WinStartTimer(NULLHANDLE, hwnd, 1, 500);
    WinSendDlgItemMsg(hwnd, 20, EM_SETTEXTLIMIT, MPFROMSHORT(8), MPVOID);
    return MRFROMLONG(0);
  }
  if (msg == WM_COMMAND) {
    switch (SHORT1FROMMP(mp1)) {
      case 1:
      case 2: WinDismissDlg(hwnd, SHORT1FROMMP(mp1)); return MRFROMLONG(0);
      case 3: {
        char text[16] = {};
        WinQueryWindowText(WinWindowFromID(hwnd, 20), sizeof text, text);
        WinSendDlgItemMsg(hwnd, 30, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)),
                          MPFROMP(text));
        WinMessageBox(HWND_DESKTOP, hwnd, text, "Q", 0, MB_YESNO);
        return MRFROMLONG(0);
      }
      default: break;
    }
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::FILE* quiet = std::fopen("/dev/null", "w");
  using namespace korvi::platform;
  platform_reset_for_tests();
  std::string text(reinterpret_cast<const char*>(data), size);
  install_backend(std::make_unique<HeadlessBackend>(ScriptReader::of_text(text), quiet));
  register_dialog_template(TEMPLATE);
  const ULONG result = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, proc, NULLHANDLE, 800, nullptr);
  if (result != DID_OK && result != DID_CANCEL && result != DID_ERROR) {
    std::fprintf(stderr, "the run ended with %lu\n", static_cast<unsigned long>(result));
    std::abort();
  }
  if (!desktop().stack.empty()) {
    std::fprintf(stderr, "%zu dialogs left open\n", desktop().stack.size());
    std::abort();
  }
  return 0;
}
