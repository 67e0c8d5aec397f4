// Small text rules of installed names, for the installer and korvpack alike.
#pragma once

#include <string_view>

namespace korvi::text {

// Both separators are taken in installed names.
constexpr bool is_path_separator(char c) { return c == '\\' || c == '/'; }

// True when one of the parts between separators is "..".
constexpr bool has_parent_part(std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !is_path_separator(path[end])) ++end;
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace korvi::text
