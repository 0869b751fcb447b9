#include "shell/loopback/listening_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "base/os_error.h"
#include "shell/loopback/success_page.h"

namespace appshell::shell {
namespace {

Error last_os_error() { return Error{os_error_text(errno)}; }

Result<BoundListener> listen_on(std::uint16_t port) {
  // Close-on-exec so a restarted process does not inherit the port. Linux has
  // no per-socket switch for the broken-pipe signal: every send passes
  // MSG_NOSIGNAL instead.
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return last_os_error();

  // Lets a new listener bind while connections of the last one are in TIME_WAIT.
  const int reuse = 1;
  if (::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0) {
    return last_os_error();
  }

  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return last_os_error();
  }
  if (::listen(fd.get(), kListenBacklog) != 0) return last_os_error();

  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  if (::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    return last_os_error();
  }
  return BoundListener{std::move(fd), ntohs(bound.sin_port)};
}

}  // namespace

ListenerConfig default_listener_config() {
  return ListenerConfig{{kLoopbackPort}, std::string(success_page())};
}

Result<BoundListener> open_listening_socket(const ListenerConfig& config) {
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
  try {
    std::thread(listener_thread_main, std::move(state)).detach();
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "failed to spawn thread: %s\n",
                 os_error_text(error.code().value()).c_str());
    std::abort();
  }
  return port;
}

Result<std::uint16_t> open_listener_and_start(EmitFn emit) {
  return start_listener(default_listener_config(), std::move(emit));
}

}  // namespace appshell::shell
