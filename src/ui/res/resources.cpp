/*
 * Hands the three dialog templates and both icons to the platform, one registration call each.
 */
#include "ui/res/resources.h"

namespace korvi {

void register_installer_resources() {
  register_dialog_template(wizard_template());
  register_dialog_template(browser_template());
  register_dialog_template(confirmation_template());
  register_icon(app_icon());
  register_icon(disk_icon());
}

}  // namespace korvi
