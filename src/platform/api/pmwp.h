// Desktop object services. Objects live in the object store
// (the database $KORVI_ROOT/desktop.db); the desktop <WP_DESKTOP> always exists.
// Classes: WPFolder, WPProgram, WPShadow.
#pragma once

#include "platform/api/os2def.h"

// The classes of the objects the desktop holds, and the desktop's own
// identifier: the one spelling for the installer, the store and korvpack.
inline constexpr const char* WPFOLDER_CLASS = "WPFolder";
inline constexpr const char* WPPROGRAM_CLASS = "WPProgram";
inline constexpr const char* WPSHADOW_CLASS = "WPShadow";
inline constexpr const char* DESKTOP_OBJECT_ID = "<WP_DESKTOP>";

inline constexpr ULONG CO_FAILIFEXISTS = 0;
inline constexpr ULONG CO_REPLACEIFEXISTS = 1;
inline constexpr ULONG CO_UPDATEIFEXISTS = 2;

// Creates an object (or, with CO_UPDATEIFEXISTS, updates the object that
// already bears the setup string's OBJECTID, keeping its handle). The
// location must be an existing folder's identifier; a shadow's SHADOWID must
// name an existing file. Answers the handle, 0 on failure.
HOBJECT WinCreateObject(PCSZ className, PCSZ title, PCSZ setup, PCSZ location, ULONG flags);
// Answers the handle of the object that bears `objectId`, 0 when none does.
HOBJECT WinQueryObject(PCSZ objectId);
