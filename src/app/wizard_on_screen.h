// What the wizard shows, read off the stand-in's desktop by the program's
// own helpers of the stand-in (the unattended answerer, the log writer).
#pragma once

#include <string>
#include <vector>

#include "platform/backend/window_model.h"

namespace korvi {

// The open dialog of template `templateId`; null when none is open.
const platform::Dialog* open_template(const platform::Desktop& desktop, USHORT templateId);

// The control `id` of `dialog`; null when it has none.
const platform::Control* control(const platform::Dialog& dialog, USHORT id);

// The wizard's message lines; null while the wizard is not open.
const std::vector<std::string>* message_lines(const platform::Desktop& desktop);

// The wizard's prompt line (its verdict once it is finished); empty when none.
std::string prompt_text(const platform::Desktop& desktop);

}  // namespace korvi
