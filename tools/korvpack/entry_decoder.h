// An entry's compressed stream decoded from the open installer file with the
// installer's own decoder, the bytes handed on as they come: into a file by
// `extract`, against the installed file by `remove`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "extract/deflate/decoder.h"
#include "extract/deflate/entry_stream.h"
#include "korvpack/installer_file.h"

namespace korvpack {

class EntryDecoder {
 public:
  // Takes the decoded bytes in order; false when it cannot (a write failed)
  // or wants no more, which ends the stream with DecodeResult::WriteFailed.
  using Sink = std::function<bool(const unsigned char* bytes, std::size_t size)>;
  // Hears, as the streams are read, the packed bytes read so far of every
  // entry this decoder decoded.
  using PackedRead = std::function<void(std::uint64_t read)>;

  explicit EntryDecoder(std::FILE* installer, PackedRead onRead = {});
  EntryDecoder(const EntryDecoder&) = delete;
  EntryDecoder& operator=(const EntryDecoder&) = delete;

  // Never reads past the entry's own stream into the next record.
  korvi::deflate::DecodeResult decode(const FileEntry& entry, const Sink& sink);

  std::uint64_t written() const { return decoding_.written(); }  // of the last entry
  std::uint64_t packed_read() const { return packedRead_; }

 private:
  static bool seek(void* context, std::uint32_t position);
  static std::size_t read(void* context, unsigned char* buffer, std::size_t count);
  static bool write(void* context, const unsigned char* bytes, std::size_t count);

  std::FILE* installer_;
  PackedRead onRead_;
  const Sink* sink_ = nullptr;
  std::uint64_t packedRead_ = 0;
  std::vector<unsigned char> input_;
  korvi::deflate::EntryDecoding decoding_;
};

}  // namespace korvpack
