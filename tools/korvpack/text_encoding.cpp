/*
 * Converts UTF-8 text to the system encoding, either completely or not at all. When the conversion
 * reports faults, their byte offsets are turned into line and column positions and no text is set;
 * otherwise the text is returned, with its line ends adjusted on request.
 */
#include "korvpack/text_encoding.h"

#include <algorithm>

#include "platform/host/host_text.h"

namespace korvpack {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// UTF-8 bytes of the form 10xxxxxx continue a character, so skipping them makes columns count code
// points instead of bytes.
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The positions of sorted byte offsets into `text`, in one pass.
std::vector<TextPosition> positions_of(std::string_view text,
                                       const std::vector<korvi::platform::Unconvertible>& faults) {
  std::vector<TextPosition> positions;
  TextPosition at{1, 1};
  std::size_t i = 0;
  for (const korvi::platform::Unconvertible& fault : faults) {
    for (; i < fault.offset && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++at.line;
        at.column = 1;
      } else if (!is_continuation(text[i])) {
        ++at.column;
      }
    }
    positions.push_back(at);
  }
  return positions;
}

std::string with_cr_lf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An existing CR LF pair stays as it is: "a\nb\r\n" becomes "a\r\nb\r\n".
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

}  // namespace

Converted utf8_to_cp850(std::string_view utf8, bool crLf) {
  Converted result;
  // Fault offsets count from after the mark, so positions_of() must get this same view.
  const std::string_view input =
      utf8.starts_with(BYTE_ORDER_MARK) ? utf8.substr(BYTE_ORDER_MARK.size()) : utf8;
  korvi::platform::SystemTextReport report = korvi::platform::system_text_report(input);
  if (!report.faults.empty()) {
    const std::vector<TextPosition> positions = positions_of(input, report.faults);
    for (std::size_t i = 0; i < positions.size(); ++i)
      result.faults.push_back({positions[i], std::move(report.faults[i].what)});
    result.failedAt = result.faults.front().at;
    return result;
  }
  result.text = crLf ? with_cr_lf(report.text) : std::move(report.text);
  result.ok = true;
  return result;
}

}  // namespace korvpack
