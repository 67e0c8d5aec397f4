/*
 * Bridges the decoder's C-style callbacks to a C file and a C++ sink: decode() passes `this` as
 * their context, and the static seek, read and write cast it back to reach the members.
 */
#include "korvpack/entry_decoder.h"

namespace korvpack {

namespace deflate = korvi::deflate;

// input_ is declared before decoding_, so the buffer exists when its address is handed over.
EntryDecoder::EntryDecoder(std::FILE* installer, PackedRead onRead)
    : installer_(installer),
      onRead_(std::move(onRead)),
      input_(deflate::INPUT_BUFFER_SIZE),
      decoding_(input_.data()) {}

deflate::DecodeResult EntryDecoder::decode(const FileEntry& entry, const Sink& sink) {
  // Borrowed for this call only: write() reaches the caller's sink through it.
  sink_ = &sink;
  if (!decoding_.begin()) return deflate::DecodeResult::NoMemory;
  const deflate::DecodeResult result =
      decoding_.decode_entry(entry.dataPos, entry.dataSize, {seek, read, this}, {write, this});
  decoding_.end();
  return result;
}

bool EntryDecoder::seek(void* context, std::uint32_t position) {
  auto& self = *static_cast<EntryDecoder*>(context);
  return std::fseek(self.installer_, static_cast<long>(position), SEEK_SET) == 0;
}

std::size_t EntryDecoder::read(void* context, unsigned char* buffer, std::size_t count) {
  auto& self = *static_cast<EntryDecoder*>(context);
  // A short count can mean end of file or a read error; the two are not told apart here.
  const std::size_t got = std::fread(buffer, 1, count, self.installer_);
  self.packedRead_ += got;
  if (self.onRead_) self.onRead_(self.packedRead_);
  return got;
}

bool EntryDecoder::write(void* context, const unsigned char* bytes, std::size_t count) {
  return (*static_cast<EntryDecoder*>(context)->sink_)(bytes, count);
}

}  // namespace korvpack
