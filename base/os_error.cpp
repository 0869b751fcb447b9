#include "base/os_error.h"

#include <string.h>

namespace appshell {
namespace {

// strerror_r comes in two flavours; both overloads let whichever the C library
// declares compile.
[[maybe_unused]] const char* pick_message(int result, const char* buffer) {
  return result == 0 ? buffer : "Unknown error";
}
[[maybe_unused]] const char* pick_message(const char* result, const char*) { return result; }

}  // namespace

std::string os_error_text(int error_number) {
  char buffer[256] = {};
  const char* message = pick_message(strerror_r(error_number, buffer, sizeof buffer), buffer);
  return std::string(message) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace appshell
