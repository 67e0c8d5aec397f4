// One entry's stream decoded from where it lies in the installer file: its
// position and size, a reader for the file and a writer for the decoded
// bytes. The installer's extraction and korvpack decode every entry
// through it, so both read exactly the entry's own bytes and no further.
#pragma once

#include <cstddef>
#include <cstdint>

#include "extract/deflate/decoder.h"
#include "extract/deflate/decoder_memory.h"

namespace korvi::deflate {

// The installer file, read from one position on.
struct EntryReader {
  // Moves to `position`; false when it cannot.
  bool (*seek)(void* context, std::uint32_t position) = nullptr;
  // Stores up to `count` of the next bytes at `buffer`; answers how many.
  std::size_t (*read)(void* context, unsigned char* buffer, std::size_t count) = nullptr;
  void* context = nullptr;
};

// Takes the decoded bytes in order: false when they could not all be
// written, or no more are wanted (the stream ends with WriteFailed).
struct EntryWriter {
  bool (*write)(void* context, const unsigned char* bytes, std::size_t count) = nullptr;
  void* context = nullptr;
};

// A decoder whose callbacks read one entry's stream at a time.
class EntryDecoding {
 public:
  // `inputBuffer`: INPUT_BUFFER_SIZE bytes, alive as long as this object.
  EntryDecoding(unsigned char* inputBuffer, DecoderMemory memory = heap_memory());
  EntryDecoding(const EntryDecoding&) = delete;
  EntryDecoding& operator=(const EntryDecoding&) = delete;

  // The decoder's window for the streams to come (Decoder::begin_decoding);
  // false when it cannot be had. end() gives it back.
  bool begin() { return decoder_.begin_decoding(); }
  void end() { decoder_.end_decoding(); }

  // Decodes the `size` bytes at `position`, between begin() and end(). A
  // position that cannot be reached is a stream that fails at its first
  // byte: InvalidData.
  DecodeResult decode_entry(std::uint32_t position, std::uint32_t size, const EntryReader& reader,
                            const EntryWriter& writer);

  // Of the last entry: its compressed bytes read, its bytes decoded.
  std::uint32_t packed_read() const { return transfer_.read; }
  std::uint64_t written() const { return transfer_.written; }

 private:
  struct Transfer {
    const EntryReader* reader = nullptr;
    const EntryWriter* writer = nullptr;
    std::uint32_t left = 0;
    std::uint32_t read = 0;
    std::uint64_t written = 0;
  };

  static std::int32_t read_packed(void* context, unsigned char* buffer, std::int32_t count);
  static std::int32_t write_output(void* context, const unsigned char* bytes, std::int32_t count);

  Transfer transfer_;
  Decoder decoder_;
};

}  // namespace korvi::deflate
