// Signed installer files. The installer program carries a reserved area, a
// note of its own beside the note that names its build: zeros in an
// unsigned file; in a signed one the key's id, an Ed25519 signature of the
// BLAKE2b-512 hash of every byte of the file except the area itself and the
// self-check trailer (the last 50 bytes), and a trusted comment with a
// second signature over the first signature and the comment, as the minisign
// tool forms its signatures. Keys are minisign's public key files.
//
// The area's text:
//   0    format (0 unsigned, 1 signed)
//   1    "ED" (a signature of the hash)
//   3    key id (8 bytes, as in the key files)
//   11   signature (64)
//   75   signature of signature and comment (64)
//   139  comment length (u16, little-endian), then the comment (UTF-8, at most 256 bytes)
//   the rest zeros, to 512 bytes
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The area's size as a macro too: the area itself is written in assembly.
#define KORVI_SIGNATURE_AREA_SIZE 512

namespace korvi::platform::signature {

inline constexpr std::uint32_t AREA_NOTE_TYPE = 2;  // owner "korvinst", as the build's note
inline constexpr std::string_view AREA_NOTE_OWNER = "korvinst";
inline constexpr std::size_t AREA_SIZE = KORVI_SIGNATURE_AREA_SIZE;
inline constexpr std::size_t COMMENT_MAX = 256;
inline constexpr std::uint64_t TRAILER_BYTES = 50;
inline constexpr std::size_t AREA_KEY_ID_AT = 3;

using KeyId = std::array<unsigned char, 8>;
using PublicKeyBytes = std::array<unsigned char, 32>;
using SignatureBytes = std::array<unsigned char, 64>;
using Hash = std::array<unsigned char, 64>;
using Area = std::array<unsigned char, AREA_SIZE>;

struct PublicKey {
  KeyId id{};
  PublicKeyBytes key{};
};

struct Signature {
  KeyId keyId{};
  SignatureBytes signature{};        // of the hash
  SignatureBytes globalSignature{};  // of `signature` followed by the comment
  std::string trustedComment;
};

// Loads libsodium once; false when it cannot be used (sodium_problem() in
// platform/host/sodium_library.h says why).
bool crypto_ready();

// The key id as minisign shows it: 16 upper-case hex digits, the 8 bytes
// read as a little-endian number.
std::string key_id_text(const KeyId& id);

// A minisign public key file's text (a comment line, then the key in
// base64); nothing when it is not one.
std::optional<PublicKey> parse_public_key(std::string_view fileText);

// The public key in the file at `hostPath`; nothing when it cannot be read
// or is no key.
std::optional<PublicKey> read_public_key_file(const std::string& hostPath);

// The area's bytes for a signature, and back. An area of zeros is unsigned
// (nothing, `malformed` false); anything else that is not a signature gives
// nothing with `malformed` true.
Area area_of(const Signature& signature);
std::optional<Signature> signature_in(const Area& area, bool& malformed);

// Where the area stands in the program at the start of `file`; nothing when
// the program holds none.
std::optional<std::uint64_t> find_area(std::FILE* file);

// Reads the area at `offset`.
std::optional<Area> read_area(std::FILE* file, std::uint64_t offset);

// The hash the area's signature covers: every byte of the `length` bytes of
// `file` but the area at `areaOffset` and the trailer. False when the file
// cannot be read so far. `onBytes`, when given, sees every byte read (the
// area and the trailer included), in order: a caller's own check of the same
// file rides on this one read.
struct ByteSink {
  virtual ~ByteSink() = default;
  virtual void take(const unsigned char* bytes, std::size_t size) = 0;
};
bool covered_hash(std::FILE* file, std::uint64_t length, std::uint64_t areaOffset, Hash& hash,
                  ByteSink* onBytes = nullptr);

// The hash of every byte of `file` from its start (a detached signature's).
bool whole_file_hash(std::FILE* file, Hash& hash);

// True when both signatures of `signature` hold for `hash` under `key`.
bool holds(const Signature& signature, const Hash& hash, const PublicKey& key);

}  // namespace korvi::platform::signature
