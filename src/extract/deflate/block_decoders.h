// The three block decoders (RFC 1951 section 3.2.3). Each returns the
// block's result: 0, 1 (invalid data), 2 (over-subscribed code), 3 (no
// memory for a table), or the nonzero result of a failed write.
#pragma once

#include <cstdint>

#include "extract/deflate/decoder_state.h"

namespace korvi::deflate {

std::int32_t decode_stored_block(DecoderState& state);
std::int32_t decode_fixed_block(DecoderState& state);
std::int32_t decode_dynamic_block(DecoderState& state);

}  // namespace korvi::deflate
