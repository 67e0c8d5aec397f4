#include "platform/backend/product_title.h"

namespace korvi::platform {
namespace {

// Registered once by the process entry, before anything is shown.
ProductTitleSource g_productTitle = nullptr;

}  // namespace

void set_product_title_source(ProductTitleSource source) { g_productTitle = source; }

std::string host_window_title(const Desktop& desktop) {
  const std::string product = g_productTitle != nullptr ? g_productTitle() : std::string();
  const std::string caption =
      desktop.stack.empty() ? std::string() : desktop.stack.front()->caption;
  if (product.empty()) return caption.empty() ? "korvinst" : caption;
  return caption.empty() ? product : product + " - " + caption;
}

}  // namespace korvi::platform
