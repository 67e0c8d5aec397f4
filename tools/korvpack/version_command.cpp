// korvpack --version: its own build, and the installer program it puts in
// front by default.
#include "korvpack/command_table.h"
#include "korvpack/installer_writer.h"
#include "korvpack/stub_program.h"

namespace korvpack {

ExitStatus print_version(std::ostream& out) {
  out << "korvpack " << KORVI_BUILD_TEXT << " build\n";
  const std::filesystem::path stub = default_stub_path();
  const korvi::Result<std::optional<std::string>> note = identify_stub(stub);
  out << "installer program " << stub.string() << ": ";
  if (note && *note) {
    out << "korvinst " << **note << " build\n";
  } else {
    out << (note ? "not an installer program" : "missing") << "\n";
  }
  return ExitStatus::Ok;
}

}  // namespace korvpack
