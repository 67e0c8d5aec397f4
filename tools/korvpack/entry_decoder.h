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

  std::uint64_t written() const { return transfer_.written; }  // of the last entry
  std::uint64_t packed_read() const { return transfer_.packedRead; }

 private:
  struct Transfer {
    std::FILE* installer = nullptr;
    std::uint32_t packedLeft = 0;
    const Sink* sink = nullptr;
    std::uint64_t written = 0;
    std::uint64_t packedRead = 0;
    PackedRead onRead;
  };

  static std::int32_t read_packed(void* context, unsigned char* buffer, std::int32_t count);
  static std::int32_t write_output(void* context, const unsigned char* bytes, std::int32_t count);

  Transfer transfer_;
  std::vector<unsigned char> input_;
  korvi::deflate::Decoder decoder_;
};

}  // namespace korvpack
