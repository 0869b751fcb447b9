#pragma once
// "plugin:oauth|cancel": stops a running loopback listener through its socket.
#include <chrono>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace appshell::shell {

// The whole of a cancel, from connecting to the listener's close, takes no longer.
inline constexpr std::chrono::milliseconds kCancelTimeLimit{2000};

// Connects to 127.0.0.1:`port`, writes the stop signal and waits for the
// listener to close the connection, which it does once its port is free. Fails
// with the system's error text, or says why the listener did not stop in time.
Result<void> oauth_cancel(std::uint16_t port, std::chrono::milliseconds limit = kCancelTimeLimit);

// Reads `port` from the command's argument object: an integer from 0 to 65535.
Result<std::uint16_t> cancel_port_argument(const nlohmann::json& arguments);

}  // namespace appshell::shell
