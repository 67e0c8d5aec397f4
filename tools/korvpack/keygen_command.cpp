// korvpack keygen: a new key pair for signing installer files.
#include "korvpack/command_table.h"
#include "korvpack/installer_signing.h"

namespace korvpack {

ExitStatus run_keygen(const Arguments& arguments, std::ostream& out, std::ostream& err) {
  const std::string& name = arguments.operands[0];
  std::string keyId;
  if (const std::optional<std::string> problem = write_key_pair(name, keyId)) {
    err << "korvpack: " << *problem << "\n";
    return ExitStatus::Unusable;
  }
  out << "wrote " << name << ".key and " << name << ".pub: key " << keyId << "\n";
  return ExitStatus::Ok;
}

}  // namespace korvpack
