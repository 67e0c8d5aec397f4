// One way to say what failed, for the host-facing code of the stand-in and
// of korvpack: a Problem (the line a person reads, empty when nothing
// failed) and a Result that holds either a value or the problem that kept
// it from being made.
#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace korvi {

// `text` between double quotes, as every message shows a name or a path.
// Built by appending, never by "x" + std::string, which makes GCC 12 warn
// falsely (bug 105329) at -O3.
inline std::string in_quotes(std::string_view text) {
  std::string shown;
  shown.reserve(text.size() + 2);
  return shown.append(1, '"').append(text).append(1, '"');
}

class [[nodiscard]] Problem {
 public:
  Problem() = default;  // nothing failed
  // A problem is its text: a function answering one returns the text itself.
  Problem(std::string text) : text_(std::move(text)) {}  // NOLINT(google-explicit-constructor)
  Problem(const char* text) : text_(text) {}             // NOLINT(google-explicit-constructor)

  // "\"PATH\": REASON", the shape of every line about a file.
  static Problem at(const std::filesystem::path& path, std::string_view reason) {
    return in_quotes(path.string()).append(": ").append(reason);
  }
  // "\"PATH\": WHAT (REASON)", the reason the host's error number `error`.
  static Problem at(const std::filesystem::path& path, std::string_view what, int error) {
    std::string reason(what);
    reason.append(" (").append(std::strerror(error)).append(")");
    return at(path, reason);
  }

  // True when something failed.
  explicit operator bool() const { return !text_.empty(); }
  const std::string& text() const { return text_; }

  bool operator==(const Problem&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Problem& problem) {
    return out << problem.text_;
  }

 private:
  std::string text_;
};

// A value, or the problem that kept it from being made.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}              // NOLINT: a value is a result
  Result(Problem problem) : problem_(std::move(problem)) {}  // NOLINT: so is a problem

  explicit operator bool() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  // Empty while there is a value.
  const Problem& problem() const { return problem_; }

 private:
  std::optional<T> value_;
  Problem problem_;
};

}  // namespace korvi
