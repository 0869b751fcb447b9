#include "windowshell/bridge/invoke_key.h"

#include <sodium.h>

#include "windowshell/bridge/z85.h"

namespace appshell::windowshell {

std::string invoke_key_text(const InvokeKeyBytes& key) {
  // 16 bytes are a multiple of 4, so the encoding always exists.
  return *z85_encode(key);
}

bool invoke_key_matches(std::string_view given, std::string_view expected) {
  if (given.size() != expected.size() || expected.empty()) return false;
  return sodium_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

}  // namespace appshell::windowshell
