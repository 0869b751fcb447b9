/*
 * Draws the run key from the system's random source, encodes it as Z85 text, and compares texts
 * with libsodium's constant-time comparison.
 */
#include "windowshell/run_key.h"

#include <sodium.h>

#include "base/system/syscalls.h"
#include "base/z85.h"

namespace appshell::windowshell {

Result<RunKey> draw_run_key() {
  RunKey key{};
  if (Result<void> filled = fill_random(key); !filled) return Error{filled.error()};
  return key;
}

std::string run_key_text(const RunKey& key) {
  // 16 bytes are a multiple of 4, so the encoding always exists.
  return *z85_encode(key);
}

bool run_key_matches(std::string_view given, std::string_view expected) {
  // An empty expected text matches nothing, not even an empty given one.
  if (given.size() != expected.size() || expected.empty()) return false;
  return sodium_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

}  // namespace appshell::windowshell
