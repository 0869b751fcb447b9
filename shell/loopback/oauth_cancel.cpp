#include "shell/loopback/oauth_cancel.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <optional>
#include <string_view>

#include "base/json_integer.h"
#include "base/system/unique_fd.h"
#include "base/os_error.h"
#include "shell/loopback/loopback_request.h"

namespace appshell::shell {
namespace {

// After an interrupted connect the kernel goes on connecting in the background,
// and a second connect answers EALREADY until it is done: wait for the outcome
// rather than report that as a failure.
int finish_pending_connect(int fd) {
  pollfd waiting{fd, POLLOUT, 0};
  while (::poll(&waiting, 1, -1) < 0) {
    if (errno != EINTR) return errno;
  }
  int error = 0;
  socklen_t length = sizeof error;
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
    if (errno == EISCONN) return 0;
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
  const std::string_view signal(reinterpret_cast<const char*>(kStopSignal.data()), kStopSignal.size());
  if (const int error = write_all(fd.get(), signal, WriteTo::kSocket); error != 0) {
    return Error{os_error_text(error)};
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
  if (const std::optional<std::uint16_t> port = json_integer<std::uint16_t>(*found)) return *port;
  return Error{kExpected};
}

}  // namespace appshell::shell
