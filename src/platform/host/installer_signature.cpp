/*
 * Reads and writes the signature area that a program file carries in an ELF note, and checks it
 * with libsodium. A check finds the area's offset, reads and parses the area, hashes the file
 * around it, then tests the parsed signature and that hash against a parsed public key. The hash
 * leaves out the area and the trailer at the file's end, so filling in either does not change it.
 * The hashing functions seek to the start themselves and leave the file position moved.
 */
#include "platform/host/installer_signature.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <memory>

#include <sys/types.h>

#include "platform/host/elf_notes.h"
#include "platform/host/file_closer.h"
#include "platform/host/sodium_library.h"

namespace korvi::platform::signature {

namespace {

constexpr unsigned char FORMAT_SIGNED = 1;
// The area's mark and the key file's mark differ in the case of one letter and are compared byte
// for byte, so they cannot be exchanged.
constexpr std::string_view HASHED_ALGORITHM = "ED";
constexpr std::string_view KEY_ALGORITHM = "Ed";
constexpr std::size_t AT_ALGORITHM = 1;
constexpr std::size_t AT_KEY_ID = AREA_KEY_ID_AT;
// Places follow one another without gaps: 11 + 64 signature bytes = 75, 75 + 64 = 139, and two
// length bytes lead to 141. Moving one makes areas already written unreadable.
constexpr std::size_t AT_SIGNATURE = 11;
constexpr std::size_t AT_GLOBAL = 75;
constexpr std::size_t AT_COMMENT_LENGTH = 139;
constexpr std::size_t AT_COMMENT = 141;
static_assert(AT_COMMENT + COMMENT_MAX <= AREA_SIZE);
constexpr std::size_t PUBLIC_KEY_FILE_BYTES = 2 + 8 + 32;
constexpr std::size_t READ_BLOCK = 1 << 20;

// Hashes `size` bytes from the file's current position.
bool hash_range(std::FILE* file, std::uint64_t size, crypto_generichash_state* state,
                std::vector<unsigned char>& block, ByteSink* onBytes, bool hashed = true) {
  // `block` must not be empty, or the loop would never advance. With 1 MiB blocks, 2.5 MiB is
  // taken as 1, 1 and 0.5 MiB. After a short read, the blocks before it are already in the hash
  // and with the sink.
  while (size > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, block.size()));
    if (std::fread(block.data(), 1, want, file) != want) return false;
    // Unhashed bytes still have to be read, both to move the file on and to reach the sink.
    if (hashed) sodium()->generichash_update(state, block.data(), want);
    if (onBytes != nullptr) onBytes->take(block.data(), want);
    size -= want;
  }
  return true;
}

}  // namespace

// The functions here that use the library test this before their first call through the pointer;
// hash_range relies on covered_hash having done so.
bool crypto_ready() { return sodium() != nullptr; }

std::string key_id_text(const KeyId& id) {
  std::uint64_t value = 0;
  // The id is stored lowest byte first, so the loop runs from the last byte down: bytes 2A 01
  // followed by zeros print as 000000000000012A.
  for (std::size_t i = id.size(); i-- > 0;) value = value << 8 | id[i];
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIX64, value);
  return text;
}

std::optional<PublicKey> parse_public_key(std::string_view fileText) {
  if (!crypto_ready()) return std::nullopt;
  while (!fileText.empty()) {
    // Without a line feed, find gives npos and the minimum makes the rest of the text the last
    // line; the second minimum keeps remove_prefix within the view.
    const std::size_t end = std::min(fileText.find('\n'), fileText.size());
    std::string_view line = fileText.substr(0, end);
    fileText.remove_prefix(std::min(end + 1, fileText.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.starts_with("untrusted comment:")) continue;
    unsigned char bytes[PUBLIC_KEY_FILE_BYTES + 1];
    std::size_t length = 0;
    // The first line that is neither blank nor an untrusted comment decides: if it is no key,
    // later lines are not tried. Decoded, it is 2 algorithm bytes, 8 id bytes and 32 key bytes, 42
    // in all.
    if (sodium()->base642bin(bytes, sizeof bytes, line.data(), line.size(), nullptr, &length,
                             nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length != PUBLIC_KEY_FILE_BYTES ||
        std::memcmp(bytes, KEY_ALGORITHM.data(), KEY_ALGORITHM.size()) != 0)
      return std::nullopt;
    PublicKey key;
    std::memcpy(key.id.data(), bytes + 2, key.id.size());
    std::memcpy(key.key.data(), bytes + 2 + key.id.size(), key.key.size());
    return key;
  }
  return std::nullopt;
}

// Read with the C library's files, not streams: the installer program then
// carries no stream and locale machinery.
std::optional<PublicKey> read_public_key_file(const std::string& hostPath) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(hostPath.c_str(), "rb"));
  if (!file) return std::nullopt;
  // A key file is a few lines: a larger file is no key.
  std::string text(4096, '\0');
  // Cut to what was read, so the parser does not meet the filler zeros; a failed read of the first
  // byte leaves an empty text and thus no key.
  text.resize(std::fread(text.data(), 1, text.size(), file.get()));
  return parse_public_key(text);
}

Area area_of(const Signature& signature) {
  // Zeroed first, so the bytes after the comment are the same for the same signature.
  Area area{};
  area[0] = FORMAT_SIGNED;
  std::memcpy(area.data() + AT_ALGORITHM, HASHED_ALGORITHM.data(), HASHED_ALGORITHM.size());
  std::memcpy(area.data() + AT_KEY_ID, signature.keyId.data(), signature.keyId.size());
  std::memcpy(area.data() + AT_SIGNATURE, signature.signature.data(), signature.signature.size());
  std::memcpy(area.data() + AT_GLOBAL, signature.globalSignature.data(),
              signature.globalSignature.size());
  // A comment beyond COMMENT_MAX is cut. The length is stored low byte first: 300 becomes 2C 01.
  const std::size_t length = std::min(signature.trustedComment.size(), COMMENT_MAX);
  area[AT_COMMENT_LENGTH] = static_cast<unsigned char>(length & 0xFF);
  area[AT_COMMENT_LENGTH + 1] = static_cast<unsigned char>(length >> 8);
  std::memcpy(area.data() + AT_COMMENT, signature.trustedComment.data(), length);
  return area;
}

// An empty result has two meanings, told apart by `malformed`: false for an area still all zero,
// which is unsigned, and true for one that is filled but not in this format.
std::optional<Signature> signature_in(const Area& area, bool& malformed) {
  malformed = false;
  if (std::all_of(area.begin(), area.end(), [](unsigned char byte) { return byte == 0; }))
    return std::nullopt;
  const std::size_t length = area[AT_COMMENT_LENGTH] | std::size_t{area[AT_COMMENT_LENGTH + 1]}
                                                           << 8;
  // The length is checked before it is used, since it comes from the file and would otherwise let
  // the comment run past the area.
  malformed = area[0] != FORMAT_SIGNED ||
              std::memcmp(area.data() + AT_ALGORITHM, HASHED_ALGORITHM.data(),
                          HASHED_ALGORITHM.size()) != 0 ||
              length > COMMENT_MAX;
  if (malformed) return std::nullopt;
  Signature signature;
  std::memcpy(signature.keyId.data(), area.data() + AT_KEY_ID, signature.keyId.size());
  std::memcpy(signature.signature.data(), area.data() + AT_SIGNATURE, signature.signature.size());
  std::memcpy(signature.globalSignature.data(), area.data() + AT_GLOBAL,
              signature.globalSignature.size());
  signature.trustedComment.assign(reinterpret_cast<const char*>(area.data() + AT_COMMENT), length);
  return signature;
}

// Type, owner and exact size must all match; the first such note wins. The offset is that of the
// note's text, where the area itself begins.
std::optional<std::uint64_t> find_area(std::FILE* file) {
  for (const ElfNote& note : read_elf_notes(file)) {
    if (note.type == AREA_NOTE_TYPE && note.owner == AREA_NOTE_OWNER &&
        note.text.size() == AREA_SIZE)
      return note.textOffset;
  }
  return std::nullopt;
}

std::optional<Area> read_area(std::FILE* file, std::uint64_t offset) {
  Area area;
  if (::fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0 ||
      std::fread(area.data(), 1, area.size(), file) != area.size())
    return std::nullopt;
  return area;
}

// `hash` is written even when a read fails, so it counts only if the result is true. The sink gets
// the first `length` bytes in file order, area and trailer included, and may have taken part of
// them before a failure.
bool covered_hash(std::FILE* file, std::uint64_t length, std::uint64_t areaOffset, Hash& hash,
                  ByteSink* onBytes) {
  // The trailer test must come first: the subtraction after it is unsigned and would wrap for a
  // shorter file.
  if (!crypto_ready() || length < TRAILER_BYTES || areaOffset + AREA_SIZE > length - TRAILER_BYTES)
    return false;
  crypto_generichash_state state;
  sodium()->generichash_init(&state, nullptr, 0, hash.size());
  std::vector<unsigned char> block(READ_BLOCK);
  const bool read =
      ::fseeko(file, 0, SEEK_SET) == 0 && hash_range(file, areaOffset, &state, block, onBytes) &&
      hash_range(file, AREA_SIZE, &state, block, onBytes, false) &&
      hash_range(file, length - TRAILER_BYTES - areaOffset - AREA_SIZE, &state, block, onBytes) &&
      hash_range(file, TRAILER_BYTES, &state, block, onBytes, false);
  sodium()->generichash_final(&state, hash.data(), hash.size());
  return read;
}

bool whole_file_hash(std::FILE* file, Hash& hash) {
  if (!crypto_ready() || ::fseeko(file, 0, SEEK_SET) != 0) return false;
  crypto_generichash_state state;
  sodium()->generichash_init(&state, nullptr, 0, hash.size());
  std::vector<unsigned char> block(READ_BLOCK);
  std::size_t got = 0;
  while ((got = std::fread(block.data(), 1, block.size(), file)) > 0)
    sodium()->generichash_update(&state, block.data(), got);
  sodium()->generichash_final(&state, hash.data(), hash.size());
  // A read of zero bytes means either the end or an error; ferror tells which.
  return std::ferror(file) == 0;
}

// Both signatures must verify: one is over the file's hash, the other over the first signature
// followed by the trusted comment, which ties that comment to this signature. The id comparison
// merely rules out a different key early; it proves nothing by itself.
bool holds(const Signature& signature, const Hash& hash, const PublicKey& key) {
  if (!crypto_ready() || signature.keyId != key.id) return false;
  std::vector<unsigned char> signedComment(signature.signature.begin(), signature.signature.end());
  signedComment.insert(signedComment.end(), signature.trustedComment.begin(),
                       signature.trustedComment.end());
  return sodium()->sign_verify_detached(signature.signature.data(), hash.data(), hash.size(),
                                        key.key.data()) == 0 &&
         sodium()->sign_verify_detached(signature.globalSignature.data(), signedComment.data(),
                                        signedComment.size(), key.key.data()) == 0;
}

}  // namespace korvi::platform::signature
