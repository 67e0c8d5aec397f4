// The stand-in's own rule for names without regard to case (ASCII letters
// only, as the platform's file systems and its object store compare them),
// and its path separators; every service of the stand-in uses these.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace korvi::platform::text {

constexpr char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string upper(std::string text) {
  for (char& c : text) c = upper(c);
  return text;
}

inline bool same_without_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return upper(x) == upper(y); });
}

constexpr bool is_separator(char c) { return c == '\\' || c == '/'; }

}  // namespace korvi::platform::text
