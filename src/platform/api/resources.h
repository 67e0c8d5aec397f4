// Resources of the program: dialog templates and icons, registered with the
// stand-in before the first dialog runs (the platform would find them in the
// executable). WinDlgBox, WinFileDlg and WinLoadPointer look them up by id.
#pragma once

#include <cstddef>
#include <span>

#include "platform/api/os2def.h"

enum class ControlClass {
  Frame,       // the dialog's frame; always the first item of a template
  Static,      // SS_TEXT, SS_ICON, SS_SYSICON, SS_HALFTONEFRAME
  PushButton,  // text with "~" before the mnemonic letter
  EntryField,
  ListBox,
  ComboBox,
};

// One item of a dialog template. Positions are dialog units, origin at the
// lower left of the dialog (for the frame: of the screen); template order is
// the tab order.
struct DialogItem {
  ControlClass controlClass;
  USHORT id;
  PCSZ text;  // caption, button or static text; null when none
  SHORT x;
  SHORT y;
  SHORT cx;
  SHORT cy;
  ULONG style;           // WS_*, and the class's own styles
  ULONG frameFlags = 0;  // FCF_* for the frame
  PCSZ font = nullptr;   // font presentation parameter, e.g. "8.Helv"
  USHORT resource = 0;   // SS_ICON: icon resource id; SS_SYSICON: system pointer id
};

struct DialogTemplate {
  USHORT id;
  std::span<const DialogItem> items;  // items[0] is the frame
};

// A 32 by 32 icon: a 1-bit mask (1 = transparent) and a 4-bit colour image
// (colour indexes CLR_BACKGROUND..CLR_PALEGRAY as in pmgpi.h). Rows run from
// the top; in a mask byte the most significant bit is the leftmost pixel, in
// a colour byte the high nibble is.
inline constexpr int ICON_SIZE = 32;
struct IconResource {
  USHORT id;
  BYTE mask[ICON_SIZE * ICON_SIZE / 8];
  BYTE colour[ICON_SIZE * ICON_SIZE / 2];
};

// The stand-in keeps references: templates and icons must outlive the run.
void register_dialog_template(const DialogTemplate& dialogTemplate);
void register_icon(const IconResource& icon);
