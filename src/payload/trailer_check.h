// The self-check trailer's verdict: the last 50 bytes must start with the
// marker (its first 24 bytes compared), and hold the CRC-16 of every byte in
// front of them and their count. The installer's self-check and korvpack's
// `check` and `list` both judge a file with this one function.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/crc16.h"
#include "core/crc16_paths.h"
#include "core/layout.h"

namespace korvi::payload {

// The file, read front to back.
class SequentialSource {
 public:
  // Moves to `position`; false when it cannot.
  virtual bool seek(std::uint64_t position) = 0;
  // Reads up to `size` bytes at the current position; answers how many came.
  virtual std::size_t read(void* buffer, std::size_t size) = 0;

 protected:
  ~SequentialSource() = default;
};

enum class TrailerVerdict {
  Match,           // marker, CRC and covered length all agree
  TooShort,        // shorter than a trailer
  NoMarker,        // the last 50 bytes do not start with the marker
  NothingCovered,  // the trailer covers no bytes: there is nothing to check
  CrcDiffers,      // the stored CRC differs from the CRC of the covered bytes
  LengthDiffers,   // the stored covered length differs from the file's length - 50
  Unreadable,      // a read failed, or the file shrank while it was read
};

struct TrailerReport {
  TrailerVerdict verdict = TrailerVerdict::Unreadable;
  std::uint64_t coveredLength = 0;  // the file's length - 50
  std::uint16_t storedCrc = 0;
  std::uint16_t computedCrc = 0;
  std::uint32_t storedLength = 0;
};

// From this many covered bytes on, check_trailer reads the two halves on two
// threads when it is given a second source; below it a second thread costs
// more than it saves.
inline constexpr std::uint64_t SPLIT_CHECK_FROM = 8u << 20;

// The working storage of one check: the caller's, so that the installer can
// have it as one allocation and korvpack read in larger blocks.
struct TrailerCheckStorage {
  unsigned char* buffer = nullptr;  // the covered bytes pass through it
  std::size_t bufferSize = 0;
  // The back half's own buffer of bufferSize bytes, when a second source
  // reads it (check_trailer).
  unsigned char* backBuffer = nullptr;
  Crc16Path path = fastest_crc16_path();  // how the CRC runs
  unsigned char trailer[layout::TRAILER_SIZE] = {};
  Crc16Table table = {};
};

// Judges a file of `fileLength` bytes. The stored length must equal the
// covered length: a file of more than 4 GiB - 1 covered bytes never matches
// (LengthDiffers, without reading the covered bytes). The trailer is read
// twice: before the CRC, and again from where the CRC's reads ended, so that
// a file that shrank while it was read cannot pass.
//
// Given `backHalf`, a second source on the same file, and storage's
// backBuffer, a large file's back half is read and run through the CRC on a
// second thread while this one does the front half: each thread folds what
// its own read just brought in, so the CRC of one half runs while the other
// half is read, and the two registers are combined at the end. Every byte is
// still read once.
TrailerReport check_trailer(SequentialSource& source, std::uint64_t fileLength,
                            TrailerCheckStorage& storage, SequentialSource* backHalf = nullptr);

}  // namespace korvi::payload
