// The stand-in's check of a signed installer file, before the program runs:
// the file's signature against the keys trusted on this machine
// ($KORVI_ROOT/trusted-keys/*.pub) and those given with --trust.
#pragma once

#include <string>
#include <vector>

namespace korvi::platform {

enum class SignatureState {
  Unsigned,    // no signature (or a program with no area)
  Trusted,     // signed by a trusted key, and the file is as signed
  Untrusted,   // signed by a key not trusted here: it cannot be checked
  Changed,     // the signature does not hold for the file as it is
  Unreadable,  // the file or a --trust key cannot be read
};

struct SignatureCheck {
  SignatureState state = SignatureState::Unsigned;
  std::string keyId;           // Trusted, Untrusted, Changed
  std::string trustedComment;  // Trusted
  std::string problem;         // Unreadable: what could not be read
  bool keysTrusted = false;    // some key is trusted here (or by --trust)
};

SignatureCheck check_own_signature(const std::string& hostPath,
                                   const std::vector<std::string>& trustFiles);

// The line a run shows for the check, "" for none; `required` when a
// signature by a trusted key is asked for. An unsigned file is said so
// only where signatures are asked for or some key is trusted.
struct SignatureVerdict {
  bool refused = false;  // exit ENTRY_REFUSED_EXIT, nothing read or written
  bool trusted = false;  // signed by a trusted key, and as signed
  std::string line;      // without "korvinst: " and the line end
};
SignatureVerdict signature_verdict(const SignatureCheck& check, const std::string& fileName,
                                   bool required);

}  // namespace korvi::platform
