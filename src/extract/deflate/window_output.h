// Hands window contents to the output callback.
#pragma once

#include <cstdint>

#include "extract/deflate/decoder_state.h"

namespace korvi::deflate {

// Writes the first `count` bytes of the half being filled and keeps the callback's
// result in writeResult; returns it. When the stream has already consumed
// fill bits the bytes are not trusted: nothing is written and the result
// is 1 (invalid data), which also stops a cut stream from producing
// fill-made output without end.
std::int32_t write_window(DecoderState& state, std::uint32_t count);

// Writes the full half as write_window does and goes on in the other half,
// at its start, whatever the result.
std::int32_t write_full_window(DecoderState& state);

}  // namespace korvi::deflate
