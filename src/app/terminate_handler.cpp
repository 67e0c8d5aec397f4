// The installer's end when an exception escapes: one line and abort. This
// definition takes the place of the C++ run time's verbose handler, which
// would link in its symbol demangler (a tenth of the program's size) for a
// message no user of an installer can act on.
#include <cstdio>
#include <cstdlib>

namespace __gnu_cxx {

[[noreturn]] void __verbose_terminate_handler() {
  std::fputs("korvinst: an internal error ended the program\n", stderr);
  std::abort();
}

}  // namespace __gnu_cxx
