#include "extract/deflate/decoder.h"

#include "extract/deflate/bit_input.h"
#include "extract/deflate/block_decoders.h"
#include "extract/deflate/decoder_state.h"
#include "extract/deflate/window_output.h"

namespace korvi::deflate {

struct Decoder::State : DecoderState {
  using DecoderState::DecoderState;
};

namespace {

enum BlockType : std::uint32_t { STORED = 0, FIXED = 1, DYNAMIC = 2, RESERVED = 3 };

constexpr std::uint32_t FINAL_FLAG_BITS = 1;
constexpr std::uint32_t BLOCK_TYPE_BITS = 2;

std::int32_t decode_block(DecoderState& state, std::uint32_t type) {
  switch (type) {
    case STORED: return decode_stored_block(state);
    case FIXED: return decode_fixed_block(state);
    case DYNAMIC: return decode_dynamic_block(state);
    default: return static_cast<std::int32_t>(DecodeResult::BadBlock);
  }
}

}  // namespace

Decoder::Decoder(DecoderCallbacks callbacks, unsigned char* input_buffer)
    : Decoder(callbacks, input_buffer, heap_memory()) {}

Decoder::Decoder(DecoderCallbacks callbacks, unsigned char* input_buffer, DecoderMemory memory)
    : state_(std::make_unique<State>(DecoderHost{callbacks, input_buffer, memory})) {}

Decoder::~Decoder() = default;

bool Decoder::begin_decoding() {
  state_->writeResult = 0;
  return state_->window.obtain();
}

namespace {

// The blocks of one stream; answers 0, a DecodeResult number of the
// decoder's own, or the output callback's nonzero answer.
std::int32_t decode_blocks(DecoderState& state, std::int32_t compressed_size) {
  if (state.window.bytes() == nullptr) {
    return static_cast<std::int32_t>(DecodeResult::NoMemory);  // begin_decoding failed
  }
  start_input(state, compressed_size);
  bool last = false;
  while (!last) {
    last = read_bits(state, FINAL_FLAG_BITS) != 0;
    const std::int32_t result = decode_block(state, read_bits(state, BLOCK_TYPE_BITS));
    if (result != 0) {
      return result;
    }
    // A block that ended on fill bits was made up past the input's end.
    if (consumed_past_input(state)) {
      return static_cast<std::int32_t>(DecodeResult::InvalidData);
    }
  }
  if (state.windowPos > 0) {
    return write_window(state, state.windowPos);
  }
  return state.writeResult;
}

// The decoder's own numbers as results; a nonzero answer that the output
// callback gave stands for a failed write, whatever its value.
DecodeResult result_of_stream(std::int32_t result, std::int32_t writeResult) {
  if (result == 0) return DecodeResult::Ok;
  if (writeResult != 0) return DecodeResult::WriteFailed;
  switch (result) {
    case static_cast<std::int32_t>(DecodeResult::BadBlock): return DecodeResult::BadBlock;
    case static_cast<std::int32_t>(DecodeResult::NoMemory): return DecodeResult::NoMemory;
    default: return DecodeResult::InvalidData;
  }
}

}  // namespace

DecodeResult Decoder::decode_stream(std::int32_t compressed_size) {
  const std::int32_t result = decode_blocks(*state_, compressed_size);
  return result_of_stream(result, state_->writeResult);
}

void Decoder::end_decoding() {
  release_decode_table(state_->fixedLiteralTable);
  release_decode_table(state_->fixedDistanceTable);
  state_->window.release();
}

std::int32_t Decoder::fixed_table_builds() const { return state_->fixedBuilds; }

}  // namespace korvi::deflate
