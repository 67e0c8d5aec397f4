#include "extract/deflate/entry_stream.h"

#include <algorithm>

namespace korvi::deflate {

EntryDecoding::EntryDecoding(unsigned char* inputBuffer, DecoderMemory memory)
    : decoder_({read_packed, write_output, &transfer_}, inputBuffer, memory) {}

DecodeResult EntryDecoding::decode_entry(std::uint32_t position, std::uint32_t size,
                                         const EntryReader& reader, const EntryWriter& writer) {
  transfer_ = Transfer{&reader, &writer, size, 0, 0};
  if (!reader.seek(reader.context, position)) return DecodeResult::InvalidData;
  return decoder_.decode_stream(static_cast<std::int32_t>(size));
}

std::int32_t EntryDecoding::read_packed(void* context, unsigned char* buffer, std::int32_t count) {
  auto& transfer = *static_cast<Transfer*>(context);
  const std::uint32_t wanted =
      count < 0 ? 0 : std::min(static_cast<std::uint32_t>(count), transfer.left);
  if (wanted == 0) return 0;
  const std::size_t got = transfer.reader->read(transfer.reader->context, buffer, wanted);
  transfer.left -= static_cast<std::uint32_t>(got);
  transfer.read += static_cast<std::uint32_t>(got);
  return static_cast<std::int32_t>(got);
}

std::int32_t EntryDecoding::write_output(void* context, const unsigned char* bytes,
                                         std::int32_t count) {
  auto& transfer = *static_cast<Transfer*>(context);
  const auto size = static_cast<std::size_t>(count);
  if (!transfer.writer->write(transfer.writer->context, bytes, size))
    return static_cast<std::int32_t>(DecodeResult::WriteFailed);
  transfer.written += size;
  return 0;
}

}  // namespace korvi::deflate
