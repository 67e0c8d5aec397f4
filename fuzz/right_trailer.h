// The input of a fuzz target made into a file whose trailer matches the
// bytes in front of it, so that the input reaches past the self-check: an
// input that ends in a trailer gets its CRC and length made right (its free
// text kept); any other gets a trailer appended.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/layout.h"
#include "korvpack/records.h"

inline bool has_marker_at(const korvpack::Bytes& file, std::size_t pos) {
  namespace layout = korvi::layout;
  return file.size() >= pos + layout::TRAILER_MARKER_COMPARED &&
         std::string_view(reinterpret_cast<const char*>(file.data() + pos),
                          layout::TRAILER_MARKER_COMPARED) ==
             layout::TRAILER_MARKER.substr(0, layout::TRAILER_MARKER_COMPARED);
}

inline korvpack::Bytes with_right_trailer(const std::uint8_t* data, std::size_t size) {
  namespace layout = korvi::layout;
  korvpack::Bytes file(data, data + size);
  if (size < layout::TRAILER_SIZE || !has_marker_at(file, size - layout::TRAILER_SIZE)) {
    korvpack::append_trailer(file);
    return file;
  }
  const korvpack::Bytes trailer(file.end() - layout::TRAILER_SIZE, file.end());
  file.resize(size - layout::TRAILER_SIZE);
  korvpack::append_trailer(file);
  std::copy(trailer.begin() + layout::TRAILER_FREE_OFFSET, trailer.end(),
            file.end() - layout::TRAILER_FREE_SIZE);
  return file;
}
