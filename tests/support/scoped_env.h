// Sets (or unsets) an environment variable for the life of the object and
// puts the previous value back afterwards.
#pragma once

#include <optional>
#include <string>

namespace korvi_test {

class ScopedEnv {
 public:
  // `value` nothing: the variable is unset.
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace korvi_test
