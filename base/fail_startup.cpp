/*
 * Prints the message to stderr, flushed before the abort that ends the process.
 */
#include "base/fail_startup.h"

#include <cstdio>
#include <cstdlib>

namespace appshell {

void fail_startup(std::string_view message) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace appshell
