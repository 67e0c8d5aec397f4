// korvpack check: the self-check trailer of an installer file verified.
#include "korvpack/command_table.h"
#include "korvpack/installer_file.h"
#include "korvpack/verdict_text.h"
#include "platform/host/host_text.h"

namespace korvpack {

ExitStatus run_check(const Arguments& arguments, std::ostream& out, std::ostream& err) {
  const std::string& path = arguments.operands[0];
  korvi::Result<InstallerFile> file = InstallerFile::open(path);
  if (!file) {
    err << "korvpack: " << file.problem().text() << "\n";
    return ExitStatus::Unusable;
  }
  const korvi::payload::TrailerReport report = check_trailer(*file);
  switch (report.verdict) {
    case korvi::payload::TrailerVerdict::Match:
      out << korvi::platform::screen_host_text(path) << ": " << trailer_reason(report) << "\n";
      return ExitStatus::Ok;
    case korvi::payload::TrailerVerdict::Unreadable:
      err << "korvpack: " << cannot_read(path).text() << "\n";
      return ExitStatus::Unusable;
    default:
      out << korvi::platform::screen_host_text(path) << ": " << trailer_reason(report) << "\n";
      return ExitStatus::Failed;
  }
}

}  // namespace korvpack
