// korvpack sign: a built installer file signed in place.
#include "korvpack/command_line.h"
#include "korvpack/command_table.h"
#include "korvpack/installer_signing.h"
#include "platform/host/host_text.h"

namespace korvpack {

// Both the operand and --key are used without a check here, so the arguments must already be known
// to hold them.
ExitStatus run_sign(const Arguments& arguments, std::ostream& out, std::ostream& err) {
  const std::string& installer = arguments.operands[0];
  std::optional<std::uint32_t> sourceDate;
  // The call is given err for its message, so none is added here.
  if (!read_source_date(sourceDate, err)) return ExitStatus::Unusable;
  const bool detached = arguments.has("--detached");
  const SignResult result =
      sign_installer({installer, *arguments.value("--key"), detached, signing_time(sourceDate)});
  // An empty error is the sign of success; keyId and trustedComment are read only after this test.
  if (!result.error.empty()) {
    err << "korvpack: " << result.error << "\n";
    return ExitStatus::Unusable;
  }
  out << "signed " << installer << " by " << result.keyId << " ("
      << korvi::platform::screen_host_text(result.trustedComment) << ")\n";
  if (detached) out << "wrote " << installer << ".minisig\n";
  return ExitStatus::Ok;
}

}  // namespace korvpack
