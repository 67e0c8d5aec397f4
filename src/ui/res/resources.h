// The program's own resources: dialog templates 100 (the wizard), 256 (the
// directory browser) and 5003 (the confirmation box), and icons 100 (the
// program icon) and 116. The data is static and lives for the whole run.
#pragma once

#include "platform/api/resources.h"

namespace korvi {

inline constexpr USHORT WIZARD_DIALOG_ID = 100;
inline constexpr USHORT APP_ICON_ID = 100;   // the program icon: a box with an arrow into it
inline constexpr USHORT DISK_ICON_ID = 116;  // the second decoration: a diskette

const DialogTemplate& wizard_template();
const DialogTemplate& browser_template();
const DialogTemplate& confirmation_template();
const IconResource& app_icon();
const IconResource& disk_icon();

// Registers every template and icon with the platform; start-up calls it
// once, before the first dialog runs.
void register_installer_resources();

}  // namespace korvi
