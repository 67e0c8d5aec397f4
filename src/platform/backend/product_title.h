// What the host's window is called: the product being installed and the
// caption of the program's main dialog ("Tally Counter 1.2 - KORVI
// Installer"). The stand-in knows nothing of products: the program supplies
// the name through a source the process entry registers.
#pragma once

#include <string>

#include "platform/backend/window_model.h"

namespace korvi::platform {

// The product's name in code page 850, empty while it is not known.
using ProductTitleSource = std::string (*)();

void set_product_title_source(ProductTitleSource source);

// "PRODUCT - CAPTION" (CAPTION: the bottom dialog's), the caption alone
// while the product is not known, "korvinst" with neither; code page 850.
std::string host_window_title(const Desktop& desktop);

}  // namespace korvi::platform
