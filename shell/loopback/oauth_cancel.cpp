/*
 * Stops a listener from the client side. oauth_cancel connects, sends kStopSignal and waits, under
 * one deadline, for the listener to close the connection, which it does only after closing its
 * listening socket. cancel_port_argument checks the command's port argument before any of this.
 */
#include "shell/loopback/oauth_cancel.h"

#include <poll.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/json_integer.h"
#include "base/system/syscalls.h"
#include "shell/loopback/loopback_request.h"

namespace appshell::shell {

Result<void> oauth_cancel(std::uint16_t port, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Counts down the one deadline for every wait, rounded up and never below zero; for example,
  // with a 2000 ms limit and 1500 ms spent connecting, the first wait gets at most 500 ms.
  auto left = [&] {
    return std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(
                                                      deadline - std::chrono::steady_clock::now()));
  };
  Result<UniqueFd> fd = connect_to_loopback(port, limit);
  if (!fd) return Error{fd.error()};
  // Four bytes always fit an empty send buffer, so the non-blocking write is whole.
  const std::string_view signal(reinterpret_cast<const char*>(kStopSignal.data()), kStopSignal.size());
  if (Result<void> written = write_all(fd->get(), signal, WriteTo::kSocket); !written) return written;

  // The listener closes this connection only after its listening socket: the
  // close says the port is free.
  const std::string stopped_late = "the listener on port " + std::to_string(port) +
                                   " did not stop within " + std::to_string(limit.count()) + " ms";
  for (;;) {
    const Result<bool> ready = wait_ready(fd->get(), POLLIN, left());
    if (!ready) return Error{ready.error()};
    // A wait that times out means the listener did not close within the limit.
    if (!*ready) return Error{stopped_late};
    char byte;
    const Result<std::optional<std::size_t>> got = recv_waiting(fd->get(), std::span<char>(&byte, 1));
    if (!got) return {};  // reset by the closing listener
    // No data after all: wait again with what is left of the deadline.
    if (!*got) continue;
    if (**got == 0) return {};
    // Any byte read back means the peer answered instead of closing, so what listens on that port
    // is not this listener.
    return Error{"port " + std::to_string(port) +
                 " answered the stop signal, so no sign-in listener runs there"};
  }
}

Result<std::uint16_t> cancel_port_argument(const nlohmann::json& arguments) {
  static constexpr const char* kExpected =
      "invalid argument `port` of command `cancel`: expected an integer from 0 to 65535";
  if (!arguments.is_object()) {
    return Error{"invalid arguments of command `cancel`: expected an object with `port`"};
  }
  const auto found = arguments.find("port");
  if (found == arguments.end()) return Error{"missing argument `port` of command `cancel`"};
  if (const std::optional<std::uint16_t> port = json_integer<std::uint16_t>(*found)) return *port;
  return Error{kExpected};
}

}  // namespace appshell::shell
