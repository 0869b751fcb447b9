#pragma once
// The socket side of the shell's own command `start_server`: binds the loopback
// port and starts the listener thread on it.
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/system/unique_fd.h"
#include "shell/loopback/listener_thread.h"

namespace appshell::shell {

inline constexpr std::uint16_t kLoopbackPort = 8042;
inline constexpr int kListenBacklog = 128;

struct ListenerConfig {
  std::vector<std::uint16_t> ports;  // tried in order
  std::string response;              // the page served to the browser
};

// Ports [8042] and the success page; fixed in code.
ListenerConfig default_listener_config();

struct BoundListener {
  UniqueFd socket;
  std::uint16_t port = 0;
};

// Binds 127.0.0.1 at the first port of `config` that works and listens on it;
// when every port fails, the last failure is the result.
Result<BoundListener> open_listening_socket(const ListenerConfig& config);

// Opens the listening socket and starts one detached listener thread on it;
// answers the bound port. A thread that cannot be created ends the process.
Result<std::uint16_t> start_listener(const ListenerConfig& config, EmitFn emit);

// start_listener with default_listener_config().
Result<std::uint16_t> start_default_listener(EmitFn emit);

}  // namespace appshell::shell
