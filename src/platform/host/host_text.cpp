#include "platform/host/host_text.h"

#include <iconv.h>

namespace korvi::platform {
namespace {

constexpr const char* SYSTEM_CODE_PAGE = "IBM850";
constexpr const char* HOST_ENCODING = "UTF-8";
// A code page 850 byte is at most three bytes of UTF-8.
constexpr std::size_t MOST_BYTES_PER_CHARACTER = 3;

}  // namespace

std::string host_text(std::string_view systemText) {
  iconv_t converter = ::iconv_open(HOST_ENCODING, SYSTEM_CODE_PAGE);
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::string(systemText);
  std::string in(systemText);
  std::string out(in.size() * MOST_BYTES_PER_CHARACTER, '\0');
  char* from = in.data();
  char* to = out.data();
  std::size_t fromLeft = in.size();
  std::size_t toLeft = out.size();
  // Every byte has a character in the code page, so the conversion only
  // stops early when the converter itself fails: the rest is left out.
  ::iconv(converter, &from, &fromLeft, &to, &toLeft);
  ::iconv_close(converter);
  out.resize(out.size() - toLeft);
  return out;
}

}  // namespace korvi::platform
