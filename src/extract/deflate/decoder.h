// The DEFLATE decoder (raw RFC 1951 streams, no wrapper).
//
// Table-driven: each Huffman code becomes a primary lookup table indexed by
// the next input bits, with sub-tables for longer codes. Decoded bytes are
// collected in a 32768-byte window that is also the output buffer: it goes
// to the output callback each time it fills, and once more at the end.
//
// Use, once per stream: begin_decoding(), decode_stream(size), end_decoding().
// A Decoder is not re-entrant; the installer keeps one for the process.
#pragma once

#include <cstdint>
#include <memory>

#include "extract/deflate/decoder_memory.h"

namespace korvi::deflate {

inline constexpr std::int32_t INPUT_BUFFER_SIZE = 8192;
inline constexpr std::int32_t WINDOW_SIZE = 32768;

// Results of decode_stream. The numbers are the ones the installer's and
// korvpack's messages print.
enum class DecodeResult : std::int32_t {
  Ok = 0,            // final block decoded, every byte handed to the output callback
  InvalidData = 1,   // bad stored length, invalid code, repeat past the lengths,
                     // incomplete literal/length or code-length code, input overrun
  BadBlock = 2,      // block type 3, or an over-subscribed code
  NoMemory = 3,      // a decode table could not be allocated
  WriteFailed = 50,  // the output callback answered that a write failed
};

// Input callback: stores up to `count` of the stream's next compressed bytes
// at the start of `buffer` and returns how many it stored; 0 or less means
// nothing more can be read. The decoder always passes its input buffer and
// INPUT_BUFFER_SIZE.
using ReadPacked = std::int32_t (*)(void* context, unsigned char* buffer, std::int32_t count);

// Output callback: writes `count` bytes (1 to WINDOW_SIZE) in order and
// returns 0 when all were written; any other value means the write failed
// (the callbacks of this project answer WriteFailed's number).
// The bytes are in the decoder's window, valid only during the call.
using WriteOutput = std::int32_t (*)(void* context, const unsigned char* bytes, std::int32_t count);

struct DecoderCallbacks {
  ReadPacked read_packed = nullptr;
  WriteOutput write_output = nullptr;
  void* context = nullptr;
};

class Decoder {
 public:
  // `input_buffer` is the compressed-input buffer: INPUT_BUFFER_SIZE bytes,
  // owned by the caller and alive while a stream is decoded.
  Decoder(DecoderCallbacks callbacks, unsigned char* input_buffer);
  // The same, with the window and the decode tables taken from `memory`
  // (tests use it to make an allocation fail).
  Decoder(DecoderCallbacks callbacks, unsigned char* input_buffer, DecoderMemory memory);
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Resets the write result and obtains a new window, cleared to zero.
  // False when the window cannot be obtained: the stream must not be decoded.
  bool begin_decoding();

  // Decodes one stream of `compressed_size` bytes.
  DecodeResult decode_stream(std::int32_t compressed_size);

  // Releases the fixed-code tables, if this stream built them, and the window.
  void end_decoding();

  // How often the fixed-code tables were built since construction (at most
  // once per stream).
  std::int32_t fixed_table_builds() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace korvi::deflate
