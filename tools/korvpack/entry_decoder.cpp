#include "korvpack/entry_decoder.h"

#include <algorithm>

namespace korvpack {

namespace deflate = korvi::deflate;

EntryDecoder::EntryDecoder(std::FILE* installer, PackedRead onRead)
    : input_(deflate::INPUT_BUFFER_SIZE),
      decoder_({read_packed, write_output, &transfer_}, input_.data()) {
  transfer_.installer = installer;
  transfer_.onRead = std::move(onRead);
}

deflate::DecodeResult EntryDecoder::decode(const FileEntry& entry, const Sink& sink) {
  transfer_.sink = &sink;
  transfer_.written = 0;
  transfer_.packedLeft = entry.dataSize;
  if (std::fseek(transfer_.installer, static_cast<long>(entry.dataPos), SEEK_SET) != 0) {
    return deflate::DecodeResult::InvalidData;
  }
  if (!decoder_.begin_decoding()) return deflate::DecodeResult::NoMemory;
  const deflate::DecodeResult result =
      decoder_.decode_stream(static_cast<std::int32_t>(entry.dataSize));
  decoder_.end_decoding();
  return result;
}

std::int32_t EntryDecoder::read_packed(void* context, unsigned char* buffer, std::int32_t count) {
  auto& transfer = *static_cast<Transfer*>(context);
  const auto wanted =
      std::min<std::uint32_t>(static_cast<std::uint32_t>(std::max(count, 0)), transfer.packedLeft);
  const std::size_t got = std::fread(buffer, 1, wanted, transfer.installer);
  transfer.packedLeft -= static_cast<std::uint32_t>(got);
  transfer.packedRead += got;
  if (transfer.onRead) transfer.onRead(transfer.packedRead);
  return static_cast<std::int32_t>(got);
}

std::int32_t EntryDecoder::write_output(void* context, const unsigned char* bytes,
                                        std::int32_t count) {
  auto& transfer = *static_cast<Transfer*>(context);
  const auto size = static_cast<std::size_t>(count);
  if (!(*transfer.sink)(bytes, size))
    return static_cast<std::int32_t>(deflate::DecodeResult::WriteFailed);
  transfer.written += size;
  return 0;
}

}  // namespace korvpack
