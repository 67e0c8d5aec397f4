#include "korvpack/text_encoding.h"

#include <cerrno>
#include <memory>

#include <iconv.h>

namespace korvpack {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr std::string_view CODE_PAGE = "CP850";
const iconv_t NO_CONVERSION = reinterpret_cast<iconv_t>(-1);
constexpr std::size_t CONVERSION_FAILED = static_cast<std::size_t>(-1);

struct IconvCloser {
  void operator()(void* handle) const { iconv_close(static_cast<iconv_t>(handle)); }
};
using Iconv = std::unique_ptr<void, IconvCloser>;

Iconv open_conversion(const char* to, const char* from) {
  const iconv_t handle = iconv_open(to, from);
  return Iconv(handle == NO_CONVERSION ? nullptr : handle);
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

TextPosition position_of(std::string_view text, std::size_t offset) {
  TextPosition at{1, 1};
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++at.line;
      at.column = 1;
    } else if (!is_continuation(text[i])) {
      ++at.column;
    }
  }
  return at;
}

std::string with_cr_lf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

}  // namespace

Converted utf8_to_cp850(std::string_view utf8, bool crLf) {
  Converted result;
  std::string_view input =
      utf8.starts_with(BYTE_ORDER_MARK) ? utf8.substr(BYTE_ORDER_MARK.size()) : utf8;
  const std::size_t skipped = utf8.size() - input.size();
  const Iconv conversion = open_conversion(CODE_PAGE.data(), "UTF-8");
  if (!conversion) return result;  // glibc without its CP850 module: nothing converts
  // Code page 850 takes one byte for each character, never more than UTF-8.
  std::string out(input.size(), '\0');
  char* in = const_cast<char*>(input.data());
  std::size_t inLeft = input.size();
  char* written = out.data();
  std::size_t outLeft = out.size();
  if (iconv(static_cast<iconv_t>(conversion.get()), &in, &inLeft, &written, &outLeft) ==
      CONVERSION_FAILED) {
    result.failedAt =
        position_of(utf8.substr(skipped), static_cast<std::size_t>(in - input.data()));
    return result;
  }
  out.resize(out.size() - outLeft);
  result.text = crLf ? with_cr_lf(out) : out;
  result.ok = true;
  return result;
}

}  // namespace korvpack
