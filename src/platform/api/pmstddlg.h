// The standard file dialog: a modal dialog that lets the user pick a drive,
// a directory and a file. A custom template must hold the standard control
// identifiers below; a custom procedure passes every message on to
// WinDefFileDlgProc, which runs the standard controls.
//
// The stand-in's standard behaviour: the drive list holds the emulated
// drives that exist, the directory list the subdirectories of the current
// directory (".." first unless at a root); szFullFile holds the current
// directory's full path, ending in a backslash, and follows every change of
// drive or directory. OK ends the dialog with lReturn DID_OK, Cancel with
// DID_CANCEL.
#pragma once

#include "platform/api/os2def.h"

inline constexpr ULONG CCHMAXPATH = 260;

inline constexpr ULONG FDS_CENTER = 0x0001;
inline constexpr ULONG FDS_CUSTOM = 0x0002;
inline constexpr ULONG FDS_OPEN_DIALOG = 0x0100;
inline constexpr ULONG FDS_SAVEAS_DIALOG = 0x0200;

// The size that callers put into cbSize (the record's size on the platform).
inline constexpr ULONG FILEDLG_SIZE = 328;

inline constexpr USHORT DID_FILENAME_TXT = 257;
inline constexpr USHORT DID_FILENAME_ED = 258;
inline constexpr USHORT DID_DRIVE_TXT = 259;
inline constexpr USHORT DID_DRIVE_CB = 260;
inline constexpr USHORT DID_FILTER_TXT = 261;
inline constexpr USHORT DID_FILTER_CB = 262;
inline constexpr USHORT DID_DIRECTORY_TXT = 263;
inline constexpr USHORT DID_DIRECTORY_LB = 264;
inline constexpr USHORT DID_FILES_TXT = 265;
inline constexpr USHORT DID_FILES_LB = 266;
inline constexpr USHORT DID_HELP_PB = 267;

struct FILEDLG {
  ULONG cbSize;
  ULONG fl;
  ULONG ulUser;
  LONG lReturn;
  LONG lSRC;
  PSZ pszTitle;
  PSZ pszOKButton;
  PFNWP pfnDlgProc;
  PSZ pszIType;
  PSZ* papszITypeList;
  PSZ pszIDrive;
  PSZ* papszIDriveList;
  HMODULE hMod;
  CHAR szFullFile[CCHMAXPATH];
  PSZ* papszFQFile;
  ULONG ulFQFCount;
  USHORT usDlgId;
  SHORT x;
  SHORT y;
  SHORT sEAType;
};

// Runs the file dialog; answers the dialog's window handle (not 0) when it
// ran, 0 when it could not be created. lReturn and szFullFile are filled.
HWND WinFileDlg(HWND parent, HWND owner, FILEDLG* fileDialog);
MRESULT WinDefFileDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
