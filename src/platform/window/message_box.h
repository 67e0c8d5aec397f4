// The message box's dialog: its text, its buttons and its picture placed
// for a screen, before the modal loop runs it.
#pragma once

#include <memory>
#include <string>

#include "platform/backend/window_model.h"

namespace korvi::platform {

std::unique_ptr<Dialog> message_box_dialog(const std::string& text, const std::string& caption,
                                           HWND owner, ULONG style, Size screen);

}  // namespace korvi::platform
