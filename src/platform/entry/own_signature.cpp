/*
 * Looks for a signature area in the installer file, matches the key id in it against the trusted
 * keys, and hashes the file only once a key matches. check_own_signature collects the keys first
 * and then opens the file, returning at the first state that is settled. signature_verdict takes
 * that result, touches no file, and decides whether the run is refused and which line is shown.
 */
#include "platform/entry/own_signature.h"

#include <algorithm>
#include <memory>
#include <optional>

#include <sys/stat.h>

#include "platform/host/file_closer.h"
#include "platform/host/installer_signature.h"
#include "platform/host/sodium_library.h"
#include "platform/files/host_path.h"
#include "platform/files/path_view.h"
#include "platform/harness/transcript.h"

namespace korvi::platform {

namespace {

namespace sig = signature;

constexpr const char* TRUSTED_KEYS_FOLDER = "/trusted-keys";

// The files $KORVI_ROOT/trusted-keys/*.pub.
std::vector<std::string> machine_key_files() {
  std::vector<std::string> files;
  const std::string folder = path_view::machine_root_named() + TRUSTED_KEYS_FOLDER;
  for (const std::string& name : host_path::folder_names(folder)) {
    // The length test leaves out a file named just ".pub", which has nothing before its suffix.
    if (name.size() > 4 && name.ends_with(".pub")) files.push_back(host_path::joined(folder, name));
  }
  return files;
}

// The keys of those files; a file there that is no key trusts nothing.
std::vector<sig::PublicKey> machine_keys(const std::vector<std::string>& files) {
  std::vector<sig::PublicKey> keys;
  for (const std::string& file : files) {
    if (auto key = sig::read_public_key_file(file)) keys.push_back(*key);
  }
  return keys;
}

SignatureCheck unreadable(std::string problem) {
  SignatureCheck check;
  check.state = SignatureState::Unreadable;
  check.problem = std::move(problem);
  return check;
}

}  // namespace

SignatureCheck check_own_signature(const std::string& hostPath,
                                   const std::vector<std::string>& trustFiles) {
  // Where keys are trusted, a check that cannot be made refuses the file
  // rather than letting a changed one pass as merely unchecked.
  const std::vector<std::string> keyFiles = machine_key_files();
  // File names count here, not keys read: a single .pub file without a usable key already makes
  // the crypto library necessary. Any key in the list below therefore implies that crypto_ready()
  // succeeded, which the hashing and the final check depend on.
  if ((!trustFiles.empty() || !keyFiles.empty()) && !sig::crypto_ready())
    return unreadable("no signature can be checked: " + sig::sodium_problem());
  std::vector<sig::PublicKey> keys;
  for (const std::string& file : trustFiles) {
    const std::optional<sig::PublicKey> key = sig::read_public_key_file(file);
    // A key file named for this run must be readable, whereas an unusable one in the machine's
    // folder is skipped.
    if (!key) return unreadable("--trust " + file + ": no public key can be read from it");
    keys.push_back(*key);
  }
  const std::vector<sig::PublicKey> trustedHere = machine_keys(keyFiles);
  // The --trust keys stay in front, so where two keys share an id the search below finds the
  // --trust one.
  keys.insert(keys.end(), trustedHere.begin(), trustedHere.end());
  SignatureCheck check;
  // Set before the early returns, because the verdict on an unsigned file needs it.
  check.keysTrusted = !keys.empty();
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(hostPath.c_str(), "rb"));
  struct stat status {};
  // The length is taken from the open file rather than from the path, so it belongs to the same
  // file that is hashed later.
  if (!file || ::fstat(::fileno(file.get()), &status) != 0)
    return unreadable(hostPath + ": cannot be read");
  const std::optional<std::uint64_t> at = sig::find_area(file.get());
  if (!at) return check;
  const std::optional<sig::Area> area = sig::read_area(file.get(), *at);
  if (!area) return unreadable(hostPath + ": cannot be read");
  bool malformed = false;
  const std::optional<sig::Signature> signature = sig::signature_in(*area, malformed);
  if (!signature) {
    // A signature area that holds no signature was changed after signing,
    // or was never made by korvpack: neither may run as an unsigned file.
    if (malformed) {
      check.state = SignatureState::Changed;
      sig::KeyId claimed{};
      // With no parsed signature to ask, the key id is copied from its fixed place in the area,
      // just to name it in the message.
      std::copy_n(area->begin() + sig::AREA_KEY_ID_AT, claimed.size(), claimed.begin());
      check.keyId = sig::key_id_text(claimed);
    }
    return check;
  }
  check.keyId = sig::key_id_text(signature->keyId);
  const auto key = std::find_if(keys.begin(), keys.end(),
                                [&](const sig::PublicKey& k) { return k.id == signature->keyId; });
  if (key == keys.end()) {
    check.state = SignatureState::Untrusted;
    return check;
  }
  sig::Hash hash{};
  const auto length = static_cast<std::uint64_t>(status.st_size);
  // Reached only with a matching key: a file signed by an unknown key is never hashed.
  if (!sig::covered_hash(file.get(), length, *at, hash))
    return unreadable(hostPath + ": cannot be read to its end");
  check.state =
      sig::holds(*signature, hash, *key) ? SignatureState::Trusted : SignatureState::Changed;
  // Also filled in when the state is Changed, but the verdict shows it for Trusted alone.
  check.trustedComment = signature->trustedComment;
  return check;
}

SignatureVerdict signature_verdict(const SignatureCheck& check, const std::string& fileName,
                                   bool required) {
  SignatureVerdict verdict;
  // Appended only in the two states that `required` can turn into a refusal; Changed and
  // Unreadable refuse either way.
  const std::string requirement = required ? "; a signature by a trusted key is required" : "";
  switch (check.state) {
    case SignatureState::Changed:
      verdict.refused = true;
      verdict.line = "\"" + fileName + "\" was changed after it was signed by " + check.keyId;
      break;
    case SignatureState::Unreadable:
      verdict.refused = true;
      verdict.line = check.problem;
      break;
    case SignatureState::Trusted:
      verdict.trusted = true;
      verdict.line = "signed by " + check.keyId + ", a trusted key (" +
                     escape_control_bytes(check.trustedComment) + ")";
      break;
    case SignatureState::Untrusted:
      verdict.refused = required;
      verdict.line = "signed by " + check.keyId + ", a key not trusted here" + requirement;
      break;
    case SignatureState::Unsigned:
      // A machine that trusts no key runs an unsigned file as it always did.
      verdict.refused = required;
      // With no requirement and no trusted key the line stays empty and nothing is reported; with
      // a trusted key but no requirement the run goes on after the notice.
      if (required || check.keysTrusted)
        verdict.line = "the installer file is not signed" + requirement;
      break;
  }
  return verdict;
}

}  // namespace korvi::platform
