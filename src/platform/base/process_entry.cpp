// The real main of the program: the platform's C run time hands a program
// its fully qualified name as argv[0], so the stand-in does the same with
// the running executable's path in the path view.
#include "platform/api/process_entry.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files/path_view.h"

namespace {

// The host path of the running executable; argv[0] made absolute when the
// system does not say.
std::string own_host_path(const char* given) {
  std::vector<char> buffer(PATH_MAX + 1);
  ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length > 0) return std::string(buffer.data(), static_cast<std::size_t>(length));
  if (given != nullptr && ::realpath(given, buffer.data()) != nullptr) return std::string(buffer.data());
  return given == nullptr ? std::string() : std::string(given);
}

}  // namespace

int main(int argc, char* argv[]) {
  static std::string programName = path_view::from_host(own_host_path(argc > 0 ? argv[0] : nullptr));
  std::vector<char*> arguments;
  arguments.push_back(programName.data());
  for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
  arguments.push_back(nullptr);
  return korvi_program_main(static_cast<int>(arguments.size() - 1), arguments.data());
}
