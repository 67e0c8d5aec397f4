/*
 * Quotes one shell word: it's becomes 'it'\''s', and an empty text becomes ''.
 */
#include "support/shell_quote.h"

namespace korvi_test {

std::string shell_quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

}  // namespace korvi_test
