/*
 * Fills the 16-byte key from getrandom, calling again until every byte is written, since one call
 * may return fewer bytes than asked. EINTR retries; any other error ends the draw with its text.
 */
#include "windowshell/bridge/run_key.h"

#include <sys/random.h>

#include <cerrno>

#include "base/os_error.h"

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

}  // namespace appshell::windowshell
