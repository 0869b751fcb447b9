#pragma once
// "plugin:oauth|cancel": stops a running loopback listener through its socket.
#include <cstdint>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace appshell::shell {

// Connects to 127.0.0.1:`port`, writes the stop signal and closes. Does not wait
// for the listener to end. Failures carry the system's error text.
Result<void> oauth_cancel(std::uint16_t port);

// Reads `port` from the command's argument object: an integer from 0 to 65535.
Result<std::uint16_t> cancel_port_argument(const nlohmann::json& arguments);

}  // namespace appshell::shell
