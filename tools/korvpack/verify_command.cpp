// korvpack verify: whether the package of an installer file is installed
// whole on a machine, by remove's comparison, nothing written.
#include <cstdlib>

#include "korvpack/command_table.h"
#include "korvpack/json_documents.h"
#include "korvpack/package_verification.h"
#include "platform/host/host_text.h"

namespace korvpack {
namespace {

// `object` changes only the word for Intact: files are "intact", while folders and desktop objects
// are "present".
const char* finding_word(Finding finding, bool object) {
  switch (finding) {
    case Finding::Intact: return object ? "present" : "intact";
    case Finding::Changed: return "changed";
    case Finding::Missing: return "missing";
  }
  return "missing";
}

// Failed has no word, because run_verify returns before write_lines in that case.
const char* verdict_word(VerifyVerdict verdict) {
  switch (verdict) {
    case VerifyVerdict::Intact: return "intact";
    case VerifyVerdict::Damaged: return "changed or missing in part";
    case VerifyVerdict::NotInstalled: return "not installed";
    case VerifyVerdict::Failed: break;
  }
  return "";
}

using korvi::platform::screen_text;

std::string shown_title(std::string_view title) {
  return screen_text(title, korvi::platform::Quoting::Field);
}

// Prints one line per file and object, then both folders, and the overall verdict last.
void write_lines(const Verification& v, std::ostream& out) {
  for (const VerifiedFile& file : v.files)
    out << finding_word(file.state, false) << " " << screen_text(file.path) << "\n";
  for (const VerifiedObject& object : v.objects) {
    out << finding_word(object.state, true) << " desktop object ";
    // A handle of 0 is left out, as is an empty id below: handle 7 gives `present desktop object 7
    // "Title" of ...`, handle 0 gives `present desktop object "Title" of ...`.
    if (object.handle != 0) out << object.handle << " ";
    out << "\"" << shown_title(object.title) << "\"";
    if (!object.objectId.empty()) out << " (" << screen_text(object.objectId) << ")";
    out << " of " << screen_text(object.file) << "\n";
  }
  out << finding_word(v.folder, true) << " folder " << screen_text(v.target) << "\n";
  out << finding_word(v.desktopFolder, true) << " desktop folder ";
  if (v.desktopFolderHandle != 0) out << v.desktopFolderHandle << " ";
  out << "\"" << shown_title(v.title) << "\"\n";
  out << "\"" << shown_title(v.title) << "\" in " << screen_text(v.target) << ": "
      << verdict_word(v.verdict) << "\n";
}

}  // namespace

// Needs --root and one operand to be present in `arguments`, since both are used directly.
ExitStatus run_verify(const Arguments& arguments, std::ostream& out, std::ostream& err) {
  const std::string root = *arguments.value("--root");
  // With the error_code overload a failed lookup returns false instead of throwing, so a missing
  // path ends in the message below.
  std::error_code error;
  if (!std::filesystem::is_directory(root, error)) {
    err << "korvpack: \"" << root << "\": is not a machine's folder\n";
    return ExitStatus::Unusable;
  }
  // The machine's paths and its store are found through KORVI_ROOT.
  ::setenv("KORVI_ROOT", root.c_str(), 1);
  // Has to come after setenv, whose last argument 1 lets --root replace an inherited KORVI_ROOT.
  const Verification verification =
      verify_package(arguments.operands[0], arguments.value("--target"));
  // Leaves before anything is written to `out`, so a failure yields only the message on `err`.
  if (verification.verdict == VerifyVerdict::Failed) {
    err << "korvpack: " << verification.error << "\n";
    return ExitStatus::Unusable;
  }
  if (arguments.has("--json")) {
    out << verification_json(arguments.operands[0], verification).dump(2) << "\n";
  } else {
    write_lines(verification, out);
  }
  // The exit status is the same for JSON and plain text. The names cross here: a Damaged verdict
  // gives ExitStatus::Failed, while a Failed verdict gives Unusable.
  switch (verification.verdict) {
    case VerifyVerdict::Intact: return ExitStatus::Ok;
    case VerifyVerdict::Damaged: return ExitStatus::Failed;
    case VerifyVerdict::NotInstalled: return ExitStatus::NotInstalled;
    case VerifyVerdict::Failed: break;
  }
  return ExitStatus::Unusable;
}

}  // namespace korvpack
