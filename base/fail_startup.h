#pragma once
// The one way start-up fails: the message on the error stream, then abort.
#include <string_view>

namespace appshell {

// Ends the process during start-up: writes `message` and a line end to the
// error stream and aborts.
[[noreturn]] void fail_startup(std::string_view message);

}  // namespace appshell
