#include "extract/deflate/window_output.h"

#include "extract/deflate/bit_input.h"

namespace korvi::deflate {

std::int32_t write_window(DecoderState& state, std::uint32_t count) {
  if (consumed_past_input(state)) {
    return static_cast<std::int32_t>(DecodeResult::InvalidData);
  }
  state.writeResult = state.callbacks.write_output(state.callbacks.context,
                                                   state.window.bytes() + state.window.half(),
                                                   static_cast<std::int32_t>(count));
  return state.writeResult;
}

std::int32_t write_full_window(DecoderState& state) {
  const std::int32_t result = write_window(state, WINDOW_SIZE);
  state.window.start_next_half();
  state.windowPos = 0;
  return result;
}

}  // namespace korvi::deflate
