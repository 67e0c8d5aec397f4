/*
 * Opens libsodium on first use, looks up the calls the signature check needs and initialises the
 * library, keeping the outcome in one static object. Both public functions read that object, so
 * whichever is called first does the loading, and a failure is remembered, not tried again.
 */
#include "platform/host/sodium_library.h"

#include <dlfcn.h>

namespace korvi::platform::signature {

namespace {

constexpr const char* LIBRARY_NAME = "libsodium.so.23";

struct Loaded {
  SodiumCalls calls{};
  bool ready = false;
  std::string problem;
};

template <typename Call>
bool resolve(void* handle, const char* name, Call& call) {
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) return false;
  call = reinterpret_cast<Call>(symbol);
  return true;
}

Loaded load() {
  Loaded loaded;
  // Never closed: the calls are kept for the process's life.
  void* handle = dlopen(LIBRARY_NAME, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    loaded.problem = std::string(LIBRARY_NAME) + " cannot be loaded";
    return loaded;
  }
  int (*init)() = nullptr;
  SodiumCalls& c = loaded.calls;
  // The chain stops at the first missing name. `ready` then stays false, so sodium() gives null
  // and a partly filled table is never handed out.
  if (!resolve(handle, "sodium_init", init) ||
      !resolve(handle, "crypto_generichash_init", c.generichash_init) ||
      !resolve(handle, "crypto_generichash_update", c.generichash_update) ||
      !resolve(handle, "crypto_generichash_final", c.generichash_final) ||
      !resolve(handle, "crypto_sign_verify_detached", c.sign_verify_detached) ||
      !resolve(handle, "sodium_base642bin", c.base642bin)) {
    loaded.problem = std::string(LIBRARY_NAME) + " lacks a call the check needs";
    return loaded;
  }
  // sodium_init() returns 1 when the library was already initialised, so only a negative value is
  // a failure.
  if (init() < 0) {
    loaded.problem = std::string(LIBRARY_NAME) + " cannot be initialised";
    return loaded;
  }
  loaded.ready = true;
  return loaded;
}

const Loaded& loaded() {
  static const Loaded once = load();
  return once;
}

}  // namespace

const SodiumCalls* sodium() { return loaded().ready ? &loaded().calls : nullptr; }

std::string sodium_problem() { return loaded().problem; }

}  // namespace korvi::platform::signature
