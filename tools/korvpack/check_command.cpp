// korvpack check: the self-check trailer of an installer file verified, and
// who signed it (with --trust, whether the signature holds).
#include <nlohmann/json.hpp>

#include "korvpack/command_table.h"
#include "korvpack/installer_file.h"
#include "korvpack/installer_signing.h"
#include "korvpack/json_documents.h"
#include "korvpack/verdict_text.h"
#include "platform/host/host_text.h"

namespace korvpack {
namespace {

// The signature's line of `check`.
std::string signature_reason(const SignatureSummary& summary) {
  using State = SignatureSummary::State;
  // Four of the five states return their whole text here; only Signed goes on to the key id and
  // comment below.
  switch (summary.state) {
    case State::NoArea: return "not signed (its installer program cannot hold a signature)";
    case State::Unsigned: return "not signed";
    case State::Malformed: return "its signature area holds no signature korvpack can have made";
    case State::Unreadable: return "its signature area cannot be read";
    case State::Signed: break;
  }
  std::string line = "signed by " + summary.keyId + " (" +
                     korvi::platform::screen_host_text(summary.trustedComment) + ")";
  // An empty holds adds nothing, so the line then names the signer without claiming either way; a
  // set one picks the ending by its value.
  if (summary.holds)
    line += *summary.holds ? "; the signature holds" : "; the signature does not hold";
  return line;
}

}  // namespace

// operands[0] exists because the check row asks for exactly one operand and parse_arguments counts
// them before the runner is called. Each early return writes to err alone, so out gets no half
// report.
ExitStatus run_check(const Arguments& arguments, std::ostream& out, std::ostream& err) {
  const std::string& path = arguments.operands[0];
  const std::optional<std::string> trust = arguments.value("--trust");
  // Tested before the installer is opened, so a wrong key file ends as Unusable and not as a
  // signature that does not hold.
  if (trust && !is_public_key_file(*trust)) {
    err << "korvpack: " << korvi::Problem::at(*trust, "is not a public key file") << "\n";
    return ExitStatus::Unusable;
  }
  korvi::Result<InstallerFile> file = InstallerFile::open(path);
  if (!file) {
    err << "korvpack: " << file.problem().text() << "\n";
    return ExitStatus::Unusable;
  }
  const korvi::payload::TrailerReport report = check_trailer(*file);
  // A trailer that can be read but does not match passes this test: it is reported on out and ends
  // as Failed.
  if (report.verdict == korvi::payload::TrailerVerdict::Unreadable) {
    err << "korvpack: " << cannot_read(path).text() << "\n";
    return ExitStatus::Unusable;
  }
  SignatureSummary signature = summarize_signature(
      path, trust ? std::optional<std::filesystem::path>(*trust) : std::nullopt);
  // A key that is not the signer's checks nothing: said as not holding.
  if (trust && signature.state == SignatureSummary::State::Signed && !signature.holds)
    signature.holds = false;
  // Without --trust the signature has no say: an unsigned file with a matching trailer ends as Ok.
  // With --trust an empty holds counts as false, so that file ends as Failed.
  const bool sound = report.verdict == korvi::payload::TrailerVerdict::Match &&
                     (!trust || signature.holds.value_or(false));
  if (arguments.has("--json")) {
    out << nlohmann::json{{"file", path},
                          {"size", file->length()},
                          {"trailer", trailer_json(report)},
                          {"signature", signature_json(signature)}}
               .dump(2)
        << "\n";
  } else {
    const std::string shown = korvi::platform::screen_host_text(path);
    out << shown << ": " << trailer_reason(report) << "\n";
    out << shown << ": " << signature_reason(signature) << "\n";
  }
  return sound ? ExitStatus::Ok : ExitStatus::Failed;
}

}  // namespace korvpack
