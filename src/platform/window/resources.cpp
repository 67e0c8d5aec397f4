#include "platform/window/resource_table.h"

#include <map>

namespace korvi::platform {
namespace {

// The program's resources, by id. A later registration of an id replaces
// the earlier one, as a rebuilt executable would.
struct ResourceTable {
  std::map<USHORT, const DialogTemplate*> templates;
  std::map<USHORT, const IconResource*> icons;
};

ResourceTable& table() {
  static ResourceTable resources;
  return resources;
}

template <typename T>
const T* lookup(const std::map<USHORT, const T*>& entries, USHORT id) {
  auto found = entries.find(id);
  return found == entries.end() ? nullptr : found->second;
}

}  // namespace

const DialogTemplate* find_dialog_template(USHORT id) { return lookup(table().templates, id); }
const IconResource* find_icon(USHORT id) { return lookup(table().icons, id); }

void clear_resources() {
  table().templates.clear();
  table().icons.clear();
}

}  // namespace korvi::platform

void register_dialog_template(const DialogTemplate& dialogTemplate) {
  korvi::platform::table().templates[dialogTemplate.id] = &dialogTemplate;
}

void register_icon(const IconResource& icon) { korvi::platform::table().icons[icon.id] = &icon; }
