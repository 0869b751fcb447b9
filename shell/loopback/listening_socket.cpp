/*
 * Turns a ListenerConfig into a running listener: open_listening_socket tries the ports in order
 * through listen_on, and start_listener hands the bound socket, port, page and emit function to a
 * detached thread that owns them afterwards, so the caller keeps only the port.
 */
#include "shell/loopback/listening_socket.h"

#include "base/system/syscalls.h"
#include "base/system/thread.h"
#include "shell/loopback/success_page.h"

namespace appshell::shell {
namespace {

Result<BoundListener> listen_on(std::uint16_t port) {
  Result<UniqueFd> fd = listen_on_loopback(port, kListenBacklog);
  if (!fd) return Error{fd.error()};
  // Reading the port back from the socket means that a configured 0 reports the port the system
  // picked.
  const Result<std::uint16_t> bound = local_port(fd->get());
  if (!bound) return Error{bound.error()};
  return BoundListener{std::move(*fd), *bound};
}

}  // namespace

ListenerConfig default_listener_config() {
  return ListenerConfig{{kLoopbackPort}, std::string(success_page())};
}

Result<BoundListener> open_listening_socket(const ListenerConfig& config) {
  // Returned as it is when ports is empty; otherwise each failure overwrites it.
  Result<BoundListener> result = Error{"no port to listen on"};
  for (const std::uint16_t port : config.ports) {
    result = listen_on(port);
    if (result.ok()) break;
  }
  return result;
}

Result<std::uint16_t> start_listener(const ListenerConfig& config, EmitFn emit) {
  Result<BoundListener> bound = open_listening_socket(config);
  if (!bound.ok()) return Error{bound.error()};
  const std::uint16_t port = bound->port;

  ListenerState state{std::move(bound->socket), port, config.response, std::move(emit)};
  start_thread_or_abort(listener_thread_main, std::move(state)).detach();
  return port;
}

Result<std::uint16_t> start_default_listener(EmitFn emit) {
  return start_listener(default_listener_config(), std::move(emit));
}

}  // namespace appshell::shell
