// korvpack --version: its own build, and the installer program it puts in
// front by default.
#include "korvpack/command_table.h"
#include "korvpack/installer_writer.h"
#include "korvpack/stub_program.h"

namespace korvpack {

ExitStatus print_version(std::ostream& out) {
  out << "korvpack " << KORVI_BUILD_TEXT << " build\n";
  const std::filesystem::path stub = default_stub_path();
  const StubIdentity identity = identify_stub(stub);
  out << "installer program " << stub.string() << ": ";
  if (identity.note) {
    out << "korvinst " << *identity.note << " build\n";
  } else {
    out << (identity.readable ? "not an installer program" : "missing") << "\n";
  }
  return ExitStatus::Ok;
}

}  // namespace korvpack
