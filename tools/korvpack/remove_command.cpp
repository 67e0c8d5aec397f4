// korvpack remove: an installation taken back from its installer file.
#include <cstdlib>
#include <sstream>

#include "korvpack/command_table.h"
#include "korvpack/json_documents.h"
#include "korvpack/package_removal.h"
#include "platform/host/host_text.h"
#include "platform/host/problem.h"

namespace korvpack {

ExitStatus run_remove(const Arguments& arguments, std::ostream& out, std::ostream& err) {
  const std::string root = *arguments.value("--root");
  std::error_code error;
  if (!std::filesystem::is_directory(root, error)) {
    err << "korvpack: " << korvi::Problem::at(root, "is not a machine's folder") << "\n";
    return ExitStatus::Unusable;
  }
  // The machine's paths and its store are found through KORVI_ROOT.
  ::setenv("KORVI_ROOT", root.c_str(), 1);
  RemoveRequest request;
  request.installer = arguments.operands[0];
  // The target is typed in the locale's encoding, as the installer's is.
  if (const std::optional<std::string> target = arguments.value("--target")) {
    const korvi::platform::SystemText converted = korvi::platform::system_text_from_locale(*target);
    if (!converted.text) {
      err << "korvpack: "
          << korvi::platform::screen_host_text("--target " + *target + ": " + converted.refusal)
          << "\n";
      return ExitStatus::Unusable;
    }
    request.target = converted.text;
  }
  request.dryRun = arguments.has("--dry-run");
  const bool asJson = arguments.has("--json");
  std::vector<RemovedItem> items;
  std::string target;
  std::ostringstream lines;  // --json: the document says what the lines would
  if (asJson) {
    request.items = &items;
    request.foundTarget = &target;
  }
  const RemoveOutcome outcome = remove_package(request, asJson ? lines : out, err);
  const char* outcomeName = "failed";
  ExitStatus status = ExitStatus::Unusable;
  switch (outcome) {
    case RemoveOutcome::AllRemoved:
      outcomeName = "all-removed";
      status = ExitStatus::Ok;
      break;
    case RemoveOutcome::SomethingKept:
      outcomeName = "something-kept";
      status = ExitStatus::Failed;
      break;
    case RemoveOutcome::Failed: break;
  }
  if (asJson) {
    out << removal_json(arguments.operands[0], request.dryRun, outcomeName, target, items).dump(2)
        << "\n";
  }
  return status;
}

}  // namespace korvpack
