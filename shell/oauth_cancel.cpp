/*
 * Connects to a loopback TCP port and writes the stop signal to it, and checks the port argument
 * of the cancel command. After EINTR the connect is retried; if it was interrupted, a pending
 * connect is awaited with poll and its outcome is read from SO_ERROR. The send loop retries on
 * EINTR and moves past partial writes until every byte of kStopSignal is sent.
 */
#include "shell/oauth_cancel.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <limits>

#include "shell/loopback_fd.h"
#include "shell/loopback_os_error.h"
#include "shell/loopback_request.h"

namespace appshell::shell {
namespace {

// After an interrupted connect the kernel goes on connecting in the background,
// and a second connect answers EALREADY until it is done: wait for the outcome
// rather than report that as a failure.
int finish_pending_connect(int fd) {
  // POLLOUT means the connect has finished, whether it worked or failed; a timeout of -1 waits
  // without limit.
  pollfd waiting{fd, POLLOUT, 0};
  while (::poll(&waiting, 1, -1) < 0) {
    if (errno != EINTR) return errno;
  }
  int error = 0;
  socklen_t length = sizeof error;
  // SO_ERROR holds the connect's own outcome: 0 on success, else its errno value.
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
  return error;
}

int connect_loopback(int fd, std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (bool interrupted = false;;) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return 0;
    if (errno == EINTR) {
      interrupted = true;
      continue;
    }
    // EISCONN after a retry means the interrupted attempt had already connected.
    if (errno == EISCONN) return 0;
    // Without an earlier EINTR, these two codes fall through and are returned as errors.
    if (interrupted && (errno == EALREADY || errno == EINPROGRESS)) {
      return finish_pending_connect(fd);
    }
    return errno;
  }
}

}  // namespace

Result<void> oauth_cancel(std::uint16_t port) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return Error{os_error_text(errno)};
  if (const int error = connect_loopback(fd.get(), port); error != 0) {
    return Error{os_error_text(error)};
  }
  const char* bytes = reinterpret_cast<const char*>(kStopSignal.data());
  std::size_t left = kStopSignal.size();
  while (left > 0) {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE.
    const ssize_t sent = ::send(fd.get(), bytes, left, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return Error{os_error_text(errno)};
    }
    bytes += sent;
    left -= static_cast<std::size_t>(sent);
  }
  return {};
}

Result<std::uint16_t> cancel_port_argument(const nlohmann::json& arguments) {
  static constexpr const char* kExpected =
      "invalid argument `port` of command `cancel`: expected an integer from 0 to 65535";
  if (!arguments.is_object()) {
    return Error{"invalid arguments of command `cancel`: expected an object with `port`"};
  }
  const auto found = arguments.find("port");
  if (found == arguments.end()) return Error{"missing argument `port` of command `cancel`"};
  if (found->is_number_integer()) {
    // Unsigned values are compared as uint64 and signed ones as int64, so -1 fails the lower
    // bound, 65536 fails the upper one, and 0 and 65535 pass.
    const bool in_range =
        found->is_number_unsigned()
            ? found->get<std::uint64_t>() <= std::numeric_limits<std::uint16_t>::max()
            : found->get<std::int64_t>() >= 0 &&
                  found->get<std::int64_t>() <= std::numeric_limits<std::uint16_t>::max();
    // Reading as uint64 is exact here, because in_range has shown the value lies from 0 to 65535.
    if (in_range) return static_cast<std::uint16_t>(found->get<std::uint64_t>());
  }
  return Error{kExpected};
}

}  // namespace appshell::shell
