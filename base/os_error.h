#pragma once
// Texts for failures that come from the operating system.
#include <string>

namespace appshell {

// The system's description of `error_number` followed by " (os error N)",
// e.g. "Connection refused (os error 111)".
std::string os_error_text(int error_number);

}  // namespace appshell
