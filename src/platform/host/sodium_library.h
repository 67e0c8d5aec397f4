// libsodium for the signature check, loaded at run time on first use: the
// installer program stays small and runs where libsodium is not installed,
// which only a signature check then needs.
#pragma once

#include <cstddef>
#include <string>

#include <sodium.h>

namespace korvi::platform::signature {

struct SodiumCalls {
  int (*generichash_init)(crypto_generichash_state*, const unsigned char*, std::size_t,
                          std::size_t);
  int (*generichash_update)(crypto_generichash_state*, const unsigned char*, unsigned long long);
  int (*generichash_final)(crypto_generichash_state*, unsigned char*, std::size_t);
  int (*sign_verify_detached)(const unsigned char*, const unsigned char*, unsigned long long,
                              const unsigned char*);
  int (*base642bin)(unsigned char*, std::size_t, const char*, std::size_t, const char*,
                    std::size_t*, const char**, int);
};

// The library's calls, loaded and initialised once; null when it cannot be
// loaded, with the reason in `sodium_problem()`.
const SodiumCalls* sodium();
std::string sodium_problem();

}  // namespace korvi::platform::signature
