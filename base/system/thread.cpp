/*
 * Prints the system's text for a failed thread start's error code to stderr, then aborts the
 * process.
 */
#include "base/system/thread.h"

#include <cstdio>
#include <cstdlib>

#include "base/os_error.h"

namespace appshell {

void abort_on_thread_failure(const std::system_error& error) {
  std::fprintf(stderr, "failed to spawn thread: %s\n", os_error_text(error.code().value()).c_str());
  std::abort();
}

}  // namespace appshell
