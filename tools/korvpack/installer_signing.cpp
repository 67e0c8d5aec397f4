/*
 * Makes key pairs, signs installers and reports on the signatures they carry. Signing loads the
 * secret key, requires a matching trailer and a signature area, signs a hash of the installer and
 * writes a copy with the area filled and the CRC renewed, which then replaces the installer. A
 * detached signature, if asked for, comes after that, because it covers the finished file. Key
 * files are text: a comment line followed by one line of base64, whose byte layout the writer and
 * the reader here share.
 */
#include "korvpack/installer_signing.h"

#include <array>
#include <cstring>
#include <ctime>
#include <fstream>
#include <vector>

#include <sodium.h>
#include <sys/stat.h>

#include "core/crc16.h"
#include "core/layout.h"
#include "korvpack/host_file.h"
#include "korvpack/installer_file.h"
#include "platform/host/host_text.h"
#include "platform/host/installer_signature.h"

namespace korvpack {

namespace fs = std::filesystem;
namespace sig = korvi::platform::signature;
namespace layout = korvi::layout;

namespace {

// The two spellings differ on purpose: "Ed" marks the key files, "ED" a detached signature made
// over a hash of the file. The comparison is by exact bytes.
constexpr std::string_view KEY_ALGORITHM = "Ed";
constexpr std::string_view HASHED_ALGORITHM = "ED";
constexpr std::string_view CHECKSUM_ALGORITHM = "B2";
constexpr std::size_t SALT_SIZE = 32;
constexpr std::size_t LIMIT_SIZE = 8;
constexpr std::size_t CHECKSUM_SIZE = 32;
// Algorithm, no key derivation, checksum kind, salt, two limits, then key
// id, secret key and checksum: the secret key file's bytes.
constexpr std::size_t SECRET_FILE_BYTES =
    2 + 2 + 2 + SALT_SIZE + 2 * LIMIT_SIZE + 8 + crypto_sign_SECRETKEYBYTES + CHECKSUM_SIZE;
// Offset of the key id: 2 + 2 + 2 + 32 + 16 = 54. With 8 bytes of id, 64 of key and 32 of checksum
// behind it the whole is 158 bytes. write_key_pair and read_secret_key both count from here, so a
// change of layout has to reach both.
constexpr std::size_t KEY_ID_AT = 2 + 2 + 2 + SALT_SIZE + 2 * LIMIT_SIZE;
constexpr std::size_t COPY_BLOCK = 1 << 20;

using Bytes = std::vector<unsigned char>;
using SecretKey = std::array<unsigned char, crypto_sign_SECRETKEYBYTES>;

void append(Bytes& bytes, std::string_view text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
}

std::string base64(const Bytes& bytes) {
  // The size from libsodium includes a terminating zero, which must not stay in the string: 74
  // bytes need 100 characters and a buffer of 101. The resize below cuts at the terminator.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(std::strlen(text.c_str()));
  return text;
}

// An unkeyed BLAKE2b hash over algorithm, id and key, in this order. It is computed alike when a
// key is written and when it is read, and so tells a damaged key file from a whole one.
std::array<unsigned char, CHECKSUM_SIZE> key_checksum(const sig::KeyId& id, const SecretKey& key) {
  std::array<unsigned char, CHECKSUM_SIZE> sum{};
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, sum.size());
  crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(KEY_ALGORITHM.data()),
                            KEY_ALGORITHM.size());
  crypto_generichash_update(&state, id.data(), id.size());
  crypto_generichash_update(&state, key.data(), key.size());
  crypto_generichash_final(&state, sum.data(), sum.size());
  return sum;
}

// Writes `text` to a new file at `path` with `mode`; false (errno set) when
// it cannot be made or written.
bool write_new_file(const fs::path& path, const std::string& text, mode_t mode) {
  korvi::Result<HostFile> made = create_new_file(path);
  if (!made) return false;
  HostFile file = std::move(*made);
  // The mode is set before the first byte is written, so a secret key is never in the file under
  // wider permissions. Unlike a mode given at creation, fchmod is not narrowed by the umask.
  const bool written = ::fchmod(::fileno(file.get()), mode) == 0 &&
                       std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
  // Released first, so that HostFile does not close it a second time; the close also flushes and
  // can be the step that fails.
  const bool closed = std::fclose(file.release()) == 0;
  if (!written || !closed) {
    std::error_code ignored;
    // Reached only after this call made the file, so a file that was there before is never
    // removed.
    fs::remove(path, ignored);
    return false;
  }
  return true;
}

std::string quoted(const fs::path& path) { return korvi::in_quotes(path.string()); }

// The id is drawn at random and not derived from the key; it serves to match a signature with the
// public key file that belongs to it.
struct LoadedKey {
  sig::KeyId id{};
  SecretKey key{};
};

std::optional<LoadedKey> read_secret_key(const fs::path& path, std::string& error) {
  korvi::Result<HostFile> opened = open_regular_file(path);
  if (!opened) {
    error = opened.problem().text();
    return std::nullopt;
  }
  HostFile file = std::move(*opened);
  std::string text(4096, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), file.get()));
  // Skips the comment line. A text without a line break is taken as the key line itself, and
  // cutting at '\r' as well lets files with CRLF line ends through.
  const std::size_t lineStart = text.find('\n');
  std::string line = text.substr(lineStart == std::string::npos ? 0 : lineStart + 1);
  line = line.substr(0, line.find_first_of("\r\n"));
  // One byte more than a key file holds, so a text that decodes to 159 bytes is refused by the
  // length test; anything longer already fails to decode.
  Bytes bytes(SECRET_FILE_BYTES + 1);
  std::size_t length = 0;
  // The length is tested before the contents: the comparisons and the fixed offsets below count on
  // all 158 bytes having been decoded.
  if (sodium_base642bin(bytes.data(), bytes.size(), line.data(), line.size(), nullptr, &length,
                        nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length != SECRET_FILE_BYTES || std::memcmp(bytes.data(), KEY_ALGORITHM.data(), 2) != 0 ||
      std::memcmp(bytes.data() + 4, CHECKSUM_ALGORITHM.data(), 2) != 0) {
    error = quoted(path) + ": is not a secret key file";
    return std::nullopt;
  }
  // Comes before the checksum so that a file with a password gets this message rather than the one
  // for a damaged key. write_key_pair leaves both bytes at zero.
  if (bytes[2] != 0 || bytes[3] != 0) {
    error = quoted(path) + ": is protected by a password, which korvpack does not read";
    return std::nullopt;
  }
  LoadedKey loaded;
  std::memcpy(loaded.id.data(), bytes.data() + KEY_ID_AT, loaded.id.size());
  std::memcpy(loaded.key.data(), bytes.data() + KEY_ID_AT + loaded.id.size(), loaded.key.size());
  const auto sum = key_checksum(loaded.id, loaded.key);
  if (std::memcmp(sum.data(), bytes.data() + KEY_ID_AT + loaded.id.size() + loaded.key.size(),
                  sum.size()) != 0) {
    error = quoted(path) + ": is damaged (its checksum does not match)";
    return std::nullopt;
  }
  return loaded;
}

sig::Signature make_signature(const LoadedKey& key, const sig::Hash& hash,
                              const std::string& comment) {
  sig::Signature signature;
  signature.keyId = key.id;
  signature.trustedComment = comment;
  // The length pointer may be null because a detached Ed25519 signature has a fixed size.
  crypto_sign_detached(signature.signature.data(), nullptr, hash.data(), hash.size(),
                       key.key.data());
  // The second signature covers the first one and the comment together, so neither a changed
  // comment nor one taken from another signature verifies. The first has to be complete before
  // this copy is made.
  Bytes signedComment(signature.signature.begin(), signature.signature.end());
  append(signedComment, comment);
  crypto_sign_detached(signature.globalSignature.data(), nullptr, signedComment.data(),
                       signedComment.size(), key.key.data());
  return signature;
}

std::string comment_for(const std::string& titleCp850, std::uint32_t time) {
  std::string title = korvi::platform::host_text(titleCp850);
  // The comment's room in the area, with the time behind the title.
  constexpr std::size_t TITLE_ROOM = sig::COMMENT_MAX - 40;
  if (title.size() > TITLE_ROOM) title.resize(TITLE_ROOM);
  // One line in a detached signature's file: no control bytes in it.
  for (char& c : title) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative there, pass as
    // control bytes and be blanked.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return title + ", signed " + format_time_stamp(time) + " UTC";
}

// Copies `from` into `to` with the area replaced and the trailer made right
// for the bytes in front of it.
bool copy_signed(std::FILE* from, std::FILE* to, std::uint64_t length, std::uint64_t areaAt,
                 const sig::Area& area) {
  const korvi::Crc16Table table = korvi::build_crc16_table();
  std::uint16_t crc = 0;
  const std::uint64_t covered = length - layout::TRAILER_SIZE;
  Bytes block(COPY_BLOCK);
  if (::fseeko(from, 0, SEEK_SET) != 0) return false;
  // `covered` stops the loop in front of the trailer, which leaves the stream just where the
  // trailer is read below.
  for (std::uint64_t at = 0; at < covered;) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), covered - at));
    if (std::fread(block.data(), 1, want, from) != want) return false;
    // The part of the area in this block, if any.
    for (std::size_t i = 0; i < area.size(); ++i) {
      // Goes byte by byte because the area may lie across two blocks. With blocks of 1048576 bytes
      // and an area at 1048570, its first 6 bytes land at the end of the first block and the
      // seventh at offset 0 of the second.
      const std::uint64_t place = areaAt + i;
      if (place >= at && place < at + want) block[place - at] = area[i];
    }
    // Taken after the area is put in, so the sum covers the bytes that are really written.
    crc = korvi::update_crc16(table, crc, block.data(), want);
    if (std::fwrite(block.data(), 1, want, to) != want) return false;
    at += want;
  }
  std::array<unsigned char, layout::TRAILER_SIZE> trailer{};
  if (std::fread(trailer.data(), 1, trailer.size(), from) != trailer.size()) return false;
  // Only the CRC is replaced. Marker and covered length are copied as they were, and still hold
  // because the file keeps its size.
  layout::write_u16(trailer.data() + layout::TRAILER_CRC_OFFSET, crc);
  return std::fwrite(trailer.data(), 1, trailer.size(), to) == trailer.size();
}

std::optional<std::string> write_detached(const fs::path& installer, const LoadedKey& key,
                                          const std::string& comment) {
  korvi::Result<HostFile> file = open_regular_file(installer);
  sig::Hash hash{};
  // Hashes the file as it is on disk, with the embedded signature and the new CRC in it. Any later
  // change to the installer, signing it again included, makes the detached signature fail.
  if (!file || !sig::whole_file_hash(file->get(), hash)) return cannot_read(installer).text();
  const sig::Signature signature = make_signature(key, hash, comment);
  // Algorithm, key id and signature: 2 + 8 + 64 = 74 bytes in one base64 line. The second
  // signature gets a line of its own below the trusted comment.
  Bytes first;
  append(first, HASHED_ALGORITHM);
  first.insert(first.end(), key.id.begin(), key.id.end());
  first.insert(first.end(), signature.signature.begin(), signature.signature.end());
  const std::string text =
      "untrusted comment: signature from korvpack secret key " + sig::key_id_text(key.id) + "\n" +
      base64(first) + "\ntrusted comment: " + comment + "\n" +
      base64(Bytes(signature.globalSignature.begin(), signature.globalSignature.end())) + "\n";
  // The suffix is added to the full name: "setup.exe" gives "setup.exe.minisig".
  const fs::path path = installer.string() + ".minisig";
  korvi::Result<TempFile> made = create_temp_beside(path);
  if (!made) return made.problem().text();
  TempFile temp = std::move(*made);
  std::error_code renamed;
  const bool written =
      temp.file && std::fwrite(text.data(), 1, text.size(), temp.file.get()) == text.size();
  const bool closed = temp.file && std::fclose(temp.file.release()) == 0;
  // A signature file from an earlier run is replaced in one step, and only by a complete one.
  if (written && closed) fs::rename(temp.path, path, renamed);
  if (!written || !closed || renamed) {
    if (!temp.path.empty()) fs::remove(temp.path, renamed);
    return quoted(path) + ": cannot be written";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> write_key_pair(const std::string& name, std::string& keyId) {
  if (!sig::crypto_ready()) return "libsodium cannot be used";
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
  LoadedKey secret;
  crypto_sign_keypair(publicKey.data(), secret.key.data());
  randombytes_buf(secret.id.data(), secret.id.size());
  // Filled before any file is written, so the caller has an id even when this fails.
  keyId = sig::key_id_text(secret.id);

  // Algorithm, no key derivation (no password), checksum kind; the salt
  // and limits stay zero, unused without a password.
  Bytes secretFile(SECRET_FILE_BYTES, 0);
  std::memcpy(secretFile.data(), KEY_ALGORITHM.data(), KEY_ALGORITHM.size());
  std::memcpy(secretFile.data() + 4, CHECKSUM_ALGORITHM.data(), CHECKSUM_ALGORITHM.size());
  std::memcpy(secretFile.data() + KEY_ID_AT, secret.id.data(), secret.id.size());
  std::memcpy(secretFile.data() + KEY_ID_AT + secret.id.size(), secret.key.data(),
              secret.key.size());
  const auto sum = key_checksum(secret.id, secret.key);
  std::memcpy(secretFile.data() + KEY_ID_AT + secret.id.size() + secret.key.size(), sum.data(),
              sum.size());
  // sodium_memzero rather than memset, which a compiler may drop for memory no longer used. The
  // key has to be in `secretFile`, and its checksum taken, before this.
  sodium_memzero(secret.key.data(), secret.key.size());
  Bytes publicFile;
  append(publicFile, KEY_ALGORITHM);
  publicFile.insert(publicFile.end(), secret.id.begin(), secret.id.end());
  publicFile.insert(publicFile.end(), publicKey.begin(), publicKey.end());

  const fs::path secretPath = name + ".key";
  const fs::path publicPath = name + ".pub";
  std::string secretText =
      "untrusted comment: korvpack secret key " + keyId + "\n" + base64(secretFile) + "\n";
  sodium_memzero(secretFile.data(), secretFile.size());
  // The secret half goes first: if it cannot be made, no public file has been touched.
  const bool secretWritten = write_new_file(secretPath, secretText, S_IRUSR | S_IWUSR);
  sodium_memzero(secretText.data(), secretText.size());
  if (!secretWritten) {
    return quoted(secretPath) +
           (errno == EEXIST ? ": exists; a key pair is never written over"
                            : ": cannot be created (" + std::string(std::strerror(errno)) + ")");
  }
  const std::string publicText =
      "untrusted comment: minisign public key " + keyId + "\n" + base64(publicFile) + "\n";
  if (!write_new_file(publicPath, publicText, 0644)) {
    // Kept at once, because the removal below may set errno itself.
    const int reason = errno;
    std::error_code ignored;
    fs::remove(secretPath, ignored);  // half a pair is no use
    return quoted(publicPath) +
           (reason == EEXIST ? ": exists; a key pair is never written over"
                             : ": cannot be created (" + std::string(std::strerror(reason)) + ")");
  }
  return std::nullopt;
}

SignResult sign_installer(const SignRequest& request) {
  SignResult result;
  if (!sig::crypto_ready()) {
    result.error = "libsodium cannot be used";
    return result;
  }
  // On failure the reason is already in result.error, which was handed in by reference.
  std::optional<LoadedKey> key = read_secret_key(request.secretKey, result.error);
  if (!key) return result;
  result.keyId = sig::key_id_text(key->id);
  korvi::Result<InstallerFile> file = InstallerFile::open(request.installer);
  if (!file) {
    result.error = file.problem().text();
    return result;
  }
  // Needed before signing because copy_signed computes a new CRC: a damaged installer would come
  // out with a trailer that matches. A match also means the file is at least as long as its
  // trailer, so the subtraction below cannot wrap.
  if (check_trailer(*file).verdict != korvi::payload::TrailerVerdict::Match) {
    result.error =
        quoted(request.installer) + ": its self-check trailer does not match, so it is not signed";
    return result;
  }
  const std::optional<std::uint64_t> areaAt = sig::find_area(file->stream());
  // The area has to lie wholly in front of the trailer, since copy_signed fills it only within the
  // covered bytes.
  if (!areaAt || *areaAt + sig::AREA_SIZE > file->length() - layout::TRAILER_SIZE) {
    result.error = quoted(request.installer) +
                   ": its installer program has no signature area (a korvinst too old to check "
                   "signatures)";
    return result;
  }
  const std::string title = read_contents(*file).title;
  result.trustedComment = comment_for(title, request.time);
  sig::Hash hash{};
  // summarize_signature makes the same call on the signed file and expects the same hash. It
  // therefore has to come out alike before and after the area is filled and the CRC renewed.
  if (!sig::covered_hash(file->stream(), file->length(), *areaAt, hash)) {
    result.error = cannot_read(request.installer).text();
    return result;
  }
  const sig::Area area = sig::area_of(make_signature(*key, hash, result.trustedComment));

  // The rename puts a new file in the installer's place, so the old one's permission bits, the
  // executable ones among them, are carried over by hand.
  struct stat status {};
  ::fstat(::fileno(file->stream()), &status);
  korvi::Result<TempFile> made = create_temp_beside(request.installer);
  if (!made) {
    result.error = made.problem().text();
    return result;
  }
  TempFile temp = std::move(*made);
  const bool copied = ::fchmod(::fileno(temp.file.get()), status.st_mode & 07777) == 0 &&
                      copy_signed(file->stream(), temp.file.get(), file->length(), *areaAt, area);
  const bool closed = std::fclose(temp.file.release()) == 0;
  std::error_code renamed;
  // The installer stays untouched until the copy is complete and closed. `file` still refers to
  // the old contents after this, so write_detached opens the path anew.
  if (copied && closed) fs::rename(temp.path, request.installer, renamed);
  if (!copied || !closed || renamed) {
    fs::remove(temp.path, renamed);
    result.error = quoted(request.installer) + ": the signed file cannot be written";
    return result;
  }
  // Comes after the rename, as it hashes the file at the installer's path. A problem here is
  // reported although the installer itself is already signed.
  if (request.detached) {
    if (const auto problem = write_detached(request.installer, *key, result.trustedComment))
      result.error = *problem;
  }
  sodium_memzero(key->key.data(), key->key.size());
  return result;
}

// Goes through the same reading as signing does, so a key file accepted here is one that
// sign_installer can load; the key itself is wiped at once.
std::optional<std::string> secret_key_problem(const fs::path& path) {
  std::string error;
  std::optional<LoadedKey> key = read_secret_key(path, error);
  if (!key) return error;
  sodium_memzero(key->key.data(), key->key.size());
  return std::nullopt;
}

std::uint32_t signing_time(std::optional<std::uint32_t> sourceDate) {
  // A given date wins over the clock, so that signing the same installer again can carry the same
  // comment.
  if (sourceDate) return *sourceDate;
  return static_cast<std::uint32_t>(std::time(nullptr));
}

bool is_public_key_file(const fs::path& path) {
  return sig::read_public_key_file(path.string()).has_value();
}

SignatureSummary summarize_signature(const fs::path& installer,
                                     const std::optional<fs::path>& publicKey) {
  using State = SignatureSummary::State;
  SignatureSummary summary;
  korvi::Result<HostFile> opened = open_regular_file(installer);
  if (!opened) {
    summary.state = State::Unreadable;
    return summary;
  }
  const HostFile file = std::move(*opened);
  const std::optional<std::uint64_t> at = sig::find_area(file.get());
  // Without an area the summary goes back as it was constructed.
  if (!at) return summary;
  const std::optional<sig::Area> area = sig::read_area(file.get(), *at);
  if (!area) {
    summary.state = State::Unreadable;
    return summary;
  }
  bool malformed = false;
  const std::optional<sig::Signature> signature = sig::signature_in(*area, malformed);
  if (!signature) {
    // No signature in the area has two meanings, and the flag set by signature_in tells them
    // apart: one that cannot be parsed, or none made yet.
    summary.state = malformed ? State::Malformed : State::Unsigned;
    return summary;
  }
  summary.state = State::Signed;
  summary.keyId = sig::key_id_text(signature->keyId);
  summary.trustedComment = signature->trustedComment;
  // Up to here the summary only repeats what the installer says of itself; nothing has been
  // verified without a public key.
  if (!publicKey) return summary;
  const std::optional<sig::PublicKey> key = sig::read_public_key_file(publicKey->string());
  struct stat status {};
  sig::Hash hash{};
  // With an unreadable key file or a key of another id `holds` is left as it was, and the state
  // stays Signed. The id is compared first because a different key says nothing about this
  // signature.
  if (!key || key->id != signature->keyId || ::fstat(::fileno(file.get()), &status) != 0)
    return summary;
  // A hash that cannot be computed gives false, just as a signature that does not verify.
  summary.holds =
      sig::covered_hash(file.get(), static_cast<std::uint64_t>(status.st_size), *at, hash) &&
      sig::holds(*signature, hash, *key);
  return summary;
}

}  // namespace korvpack
