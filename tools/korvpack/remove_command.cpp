// korvpack remove: an installation taken back from its installer file.
#include <cstdlib>

#include "korvpack/command_table.h"
#include "korvpack/package_removal.h"

namespace korvpack {

ExitStatus run_remove(const Arguments& arguments, std::ostream& out, std::ostream& err) {
  const std::string root = *arguments.value("--root");
  std::error_code error;
  if (!std::filesystem::is_directory(root, error)) {
    err << "korvpack: \"" << root << "\": is not a machine's folder\n";
    return ExitStatus::Unusable;
  }
  // The machine's paths and its store are found through KORVI_ROOT.
  ::setenv("KORVI_ROOT", root.c_str(), 1);
  RemoveRequest request;
  request.installer = arguments.operands[0];
  request.target = arguments.value("--target");
  request.dryRun = arguments.has("--dry-run");
  switch (remove_package(request, out, err)) {
    case RemoveOutcome::AllRemoved: return ExitStatus::Ok;
    case RemoveOutcome::SomethingKept: return ExitStatus::Failed;
    case RemoveOutcome::Failed: return ExitStatus::Unusable;
  }
  return ExitStatus::Unusable;
}

}  // namespace korvpack
