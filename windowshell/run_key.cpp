#include "windowshell/bridge/run_key.h"

#include <sodium.h>
#include <sys/random.h>

#include <cerrno>

#include "base/os_error.h"
#include "windowshell/bridge/z85.h"

namespace appshell::windowshell {

Result<RunKey> draw_run_key() {
  RunKey key{};
  std::size_t filled = 0;
  while (filled < key.size()) {
    ssize_t n = getrandom(key.data() + filled, key.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      return Error{os_error_text(err)};
    }
    filled += static_cast<std::size_t>(n);
  }
  return key;
}

std::string run_key_text(const RunKey& key) {
  // 16 bytes are a multiple of 4, so the encoding always exists.
  return *z85_encode(key);
}

bool run_key_matches(std::string_view given, std::string_view expected) {
  if (given.size() != expected.size() || expected.empty()) return false;
  return sodium_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

}  // namespace appshell::windowshell
