// Signing installer files: key pairs in the minisign tool's formats, the
// signature put into the signature area of the installer program at the
// file's start (see platform/host/installer_signature.h), and a detached
// signature of the whole file that minisign itself checks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace korvpack {

// Writes NAME.key (the secret key, mode 0600, not protected by a password,
// so that builds can sign unattended) and NAME.pub. Neither may exist.
// Nothing and `keyId` set, or what went wrong.
std::optional<std::string> write_key_pair(const std::string& name, std::string& keyId);

// Why the secret key file at `path` cannot sign; nothing when it can.
std::optional<std::string> secret_key_problem(const std::filesystem::path& path);

// The time a signature's trusted comment names: `sourceDate`
// (SOURCE_DATE_EPOCH's) when given, so that a signed build stays
// reproducible; else now.
std::uint32_t signing_time(std::optional<std::uint32_t> sourceDate);

struct SignRequest {
  std::filesystem::path installer;
  std::filesystem::path secretKey;
  bool detached = false;   // also INSTALLER.minisig
  std::uint32_t time = 0;  // the signing time the trusted comment names (seconds from 1970)
};

struct SignResult {
  std::string error;  // empty when signed
  std::string keyId;
  std::string trustedComment;
};

// Signs the file in place (through a file beside it, renamed over it), the
// trailer made right for the signed bytes. A file whose trailer does not
// match is refused: a signature must not vouch for damage.
SignResult sign_installer(const SignRequest& request);

// True when `path` holds a public key (NAME.pub).
bool is_public_key_file(const std::filesystem::path& path);

// What `check` says of a file's signature.
struct SignatureSummary {
  enum class State { NoArea, Unsigned, Signed, Malformed, Unreadable } state = State::NoArea;
  std::string keyId;
  std::string trustedComment;
  std::optional<bool> holds;  // with a public key of the same id: whether the signature holds
};
SignatureSummary summarize_signature(const std::filesystem::path& installer,
                                     const std::optional<std::filesystem::path>& publicKey);

}  // namespace korvpack
