#include "extract/deflate/bit_input.h"

namespace korvi::deflate {

void refill_and_fetch(DecoderState& state) {
  state.inputLeft =
      state.callbacks.read_packed(state.callbacks.context, state.inputBuffer, INPUT_BUFFER_SIZE);
  if (state.inputLeft <= 0) {
    // Nothing could be read: the buffer stays empty, the next fetch asks again.
    state.inputLeft = 0;
    fetch_fill_byte(state);
    return;
  }
  if (state.inputLeft > INPUT_BUFFER_SIZE) {
    state.inputLeft = INPUT_BUFFER_SIZE;  // a callback cannot store more than the buffer holds
  }
  if (state.fillBytes > 0) {
    state.dataAfterFill = true;
  }
  state.inputNext = state.inputBuffer;
  state.bitBuffer |= std::uint32_t{*state.inputNext++} << state.bitCount;
  state.bitCount += 8;
  --state.inputLeft;
}

void start_input(DecoderState& state, std::int32_t compressedSize) {
  state.windowPos = 0;
  state.window.start_first_half();
  state.bitBuffer = 0;
  state.bitCount = 0;
  state.inputLeft = 0;
  state.inputNext = state.inputBuffer;
  state.packedLeft = compressedSize;
  state.fillBytes = 0;
  state.dataAfterFill = false;
}

}  // namespace korvi::deflate
