/*
 * Thin wrappers over Linux system calls. Each turns a failure into an Error with the system's
 * text, or into a SysStatus with the raw errno. retry_interrupted restarts calls that a signal cut
 * short. The sockets are IPv4 loopback only and opened close-on-exec. There are two ways to
 * connect: one with a deadline that uses a non-blocking socket and poll, and one that blocks and
 * works out what happened to a connect interrupted by a signal.
 */
#include "base/system/syscalls.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "base/os_error.h"

namespace appshell {
namespace {

// Must run right after the failing call, before anything else can change errno.
Error last_error() { return Error{os_error_text(errno)}; }

// Makes `call` again for as long as a signal interrupts it; answers its last
// return value, with errno as the call left it.
template <typename Call>
auto retry_interrupted(Call call) {
  // Stops on success or on any error but EINTR.
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

// The port goes to network byte order. Port 0 lets the kernel pick one, which local_port then
// reads back.
sockaddr_in loopback_address(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Close-on-exec so a started program does not inherit the socket. Linux has no
// per-socket switch for the broken-pipe signal: write_all's socket sends pass
// MSG_NOSIGNAL instead.
Result<UniqueFd> open_tcp_socket() {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return last_error();
  return fd;
}

// After an interrupted connect the kernel goes on connecting in the background,
// and a second connect answers EALREADY until it is done: wait for the outcome
// rather than report that as a failure. Answers 0 or an errno.
int finish_pending_connect(int fd) {
  // A timeout of -1 waits as long as the connect takes.
  pollfd waiting{fd, POLLOUT, 0};
  if (retry_interrupted([&] { return ::poll(&waiting, 1, -1); }) < 0) return errno;
  int error = 0;
  socklen_t length = sizeof error;
  // SO_ERROR holds the outcome of the background connect: 0 on success, or its errno.
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
  return error;
}

int connect_loopback(int fd, std::uint16_t port) {
  const sockaddr_in address = loopback_address(port);
  // EALREADY or EINPROGRESS count as "still connecting" only after an interruption. Without one
  // they are real failures.
  for (bool interrupted = false;;) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return 0;
    if (errno == EINTR) {
      interrupted = true;
      continue;
    }
    // The interrupted connect finished before the retry.
    if (errno == EISCONN) return 0;
    if (interrupted && (errno == EALREADY || errno == EINPROGRESS)) return finish_pending_connect(fd);
    return errno;
  }
}

}  // namespace

Result<UniqueFd> open_file(const std::string& path, int flags, mode_t mode) {
  // mode matters only when flags create the file.
  UniqueFd fd(retry_interrupted([&] { return ::open(path.c_str(), flags, mode); }));
  if (!fd.valid()) return last_error();
  return fd;
}

Result<void> close_file(UniqueFd fd) {
  // release stops UniqueFd from closing the descriptor a second time. On Linux the descriptor is
  // freed even when close reports EINTR, so that counts as success.
  if (::close(fd.release()) != 0 && errno != EINTR) return last_error();
  return {};
}

// Loops over partial writes. If 4 of 10 bytes go out, the next call sends the other 6.
Result<void> write_all(int fd, std::string_view bytes, WriteTo to) {
  while (!bytes.empty()) {
    const ssize_t written = retry_interrupted([&] {
      // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of SIGPIPE.
      return to == WriteTo::kSocket ? ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                                    : ::write(fd, bytes.data(), bytes.size());
    });
    if (written < 0) return last_error();
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// 0 means the peer closed the connection.
Result<std::size_t> recv_some(int fd, std::span<char> buffer) {
  const ssize_t received = retry_interrupted([&] { return ::recv(fd, buffer.data(), buffer.size(), 0); });
  if (received < 0) return last_error();
  return static_cast<std::size_t>(received);
}

// nullopt means nothing could be read yet, while a count of 0 means the peer closed.
Result<std::optional<std::size_t>> recv_waiting(int fd, std::span<char> buffer) {
  const ssize_t received = retry_interrupted([&] { return ::recv(fd, buffer.data(), buffer.size(), 0); });
  if (received >= 0) return std::optional<std::size_t>(static_cast<std::size_t>(received));
  if (errno == EAGAIN || errno == EWOULDBLOCK) return std::optional<std::size_t>();
  return last_error();
}

Result<std::string> read_link(const std::string& path) {
  // readlink adds no terminator, so the length it returns bounds the string.
  char target[PATH_MAX + 1] = {};
  const ssize_t length = ::readlink(path.c_str(), target, PATH_MAX);
  if (length < 0) return last_error();
  return std::string(target, static_cast<std::size_t>(length));
}

Result<UniqueFd> listen_on_loopback(std::uint16_t port, int backlog) {
  Result<UniqueFd> fd = open_tcp_socket();
  if (!fd) return fd;
  const int reuse = 1;
  // Lets the port be bound again while old connections still linger in TIME_WAIT.
  if (::setsockopt(fd->get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0) return last_error();
  const sockaddr_in address = loopback_address(port);
  if (::bind(fd->get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return last_error();
  }
  if (::listen(fd->get(), backlog) != 0) return last_error();
  return fd;
}

Result<std::uint16_t> local_port(int fd) {
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) return last_error();
  return static_cast<std::uint16_t>(ntohs(bound.sin_port));
}

Result<UniqueFd> accept_connection(int listening_fd) {
  // accept4 sets close-on-exec as it creates the socket, with no gap before a fcntl.
  UniqueFd fd(retry_interrupted([&] { return ::accept4(listening_fd, nullptr, nullptr, SOCK_CLOEXEC); }));
  if (!fd.valid()) return last_error();
  return fd;
}

Accepted accept_nonblocking(int listening_fd) {
  UniqueFd fd(retry_interrupted(
      [&] { return ::accept4(listening_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK); }));
  // Returns the raw errno for the caller to inspect.
  if (!fd.valid()) return {UniqueFd(), errno};
  return {std::move(fd), 0};
}

Result<void> set_nonblocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  // Reads the flags first so that setting O_NONBLOCK keeps the others.
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return last_error();
  return {};
}

Result<bool> wait_ready(int fd, short events, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // The time left is worked out again on each pass, so EINTR retries do not stretch the
    // deadline. Rounding up makes 0.4 ms wait 1 ms instead of 0, and a passed deadline clamps to a
    // 0 poll.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd waiting{fd, events, 0};
    const int ready = ::poll(&waiting, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return last_error();
  }
}

Result<UniqueFd> connect_to_loopback(std::uint16_t port, std::chrono::milliseconds limit) {
  Result<UniqueFd> fd = open_tcp_socket();
  if (!fd) return fd;
  if (Result<void> nonblocking = set_nonblocking(fd->get()); !nonblocking) return Error{nonblocking.error()};
  const sockaddr_in address = loopback_address(port);
  // A loopback connect can finish at once.
  if (::connect(fd->get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  // EINTR is handled like EINPROGRESS, since the connect goes on in the background.
  if (errno != EINPROGRESS && errno != EINTR) return last_error();
  // The kernel goes on connecting; its outcome is read from SO_ERROR once writable.
  const Result<bool> ready = wait_ready(fd->get(), POLLOUT, limit);
  if (!ready) return Error{ready.error()};
  // A deadline that passes is reported with the text for ETIMEDOUT.
  if (!*ready) return Error{os_error_text(ETIMEDOUT)};
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(fd->get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) return last_error();
  if (error != 0) return Error{os_error_text(error)};
  return fd;
}

// Blocks with no time limit.
Result<UniqueFd> connect_to_loopback(std::uint16_t port) {
  Result<UniqueFd> fd = open_tcp_socket();
  if (!fd) return fd;
  if (const int error = connect_loopback(fd->get(), port); error != 0) return Error{os_error_text(error)};
  return fd;
}

Result<int> wait_pid(pid_t pid) {
  int status = 0;
  if (retry_interrupted([&] { return ::waitpid(pid, &status, 0); }) < 0) return last_error();
  return status;
}

Result<void> fill_random(std::span<std::uint8_t> bytes) {
  for (std::size_t filled = 0; filled < bytes.size();) {
    // getrandom can return fewer bytes than asked for, so it loops until the span is full.
    const ssize_t drawn =
        retry_interrupted([&] { return ::getrandom(bytes.data() + filled, bytes.size() - filled, 0); });
    if (drawn < 0) return last_error();
    filled += static_cast<std::size_t>(drawn);
  }
  return {};
}

std::string SysStatus::text() const { return os_error_text(error); }

SysStatus rename_path(const std::string& from, const std::string& to) {
  if (retry_interrupted([&] { return ::rename(from.c_str(), to.c_str()); }) != 0) return {errno};
  return {};
}

SysStatus exchange_paths(const std::string& a, const std::string& b) {
  // RENAME_EXCHANGE swaps the two paths in one step, and both must exist.
  if (retry_interrupted([&] { return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE); }) !=
      0) {
    return {errno};
  }
  return {};
}

SysStatus make_unique_folder(std::string& pattern) {
  // mkdtemp writes the name it chose into pattern in place.
  if (::mkdtemp(pattern.data()) == nullptr) return {errno};
  return {};
}

Result<std::string> system_host_name() {
  char buffer[HOST_NAME_MAX + 1] = {};
  // Leaves the last byte zero, so a truncated name still ends.
  if (::gethostname(buffer, sizeof buffer - 1) != 0) return last_error();
  return std::string(buffer);
}

Result<std::string> kernel_release() {
  utsname names{};
  if (::uname(&names) != 0) return last_error();
  return std::string(names.release);
}

}  // namespace appshell
