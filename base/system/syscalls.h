#pragma once
// The shell's system calls, each made in this one place. A call that a signal
// interrupts (EINTR) is made again here, so no caller looks at errno for it.
// Failures carry the system's text for the call's errno (os_error_text).
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/system/unique_fd.h"

namespace appshell {

// open(2) with `flags` exactly as given; callers pass O_CLOEXEC themselves.
Result<UniqueFd> open_file(const std::string& path, int flags, mode_t mode);

// close(2) for a file whose writes may fail only when it is closed (a full disk,
// a network file system). An EINTR is no failure and is not retried: Linux has
// freed the descriptor either way, and a second close could hit a descriptor
// another thread has opened since.
Result<void> close_file(UniqueFd fd);

// How write_all hands its bytes over: write(2) for a file, send(2) with
// MSG_NOSIGNAL for a socket, so a peer that has gone away fails the write with
// EPIPE rather than raising SIGPIPE.
enum class WriteTo { kFile, kSocket };

// Writes every byte of `bytes` to `fd`; one call may take less than it is given.
Result<void> write_all(int fd, std::string_view bytes, WriteTo to = WriteTo::kFile);

// recv(2) once into `buffer`: the count received, 0 once the peer has closed.
Result<std::size_t> recv_some(int fd, std::span<char> buffer);

// recv(2) once on a non-blocking socket: the count received (0 once the peer
// has closed), or none when nothing is waiting (EAGAIN).
Result<std::optional<std::size_t>> recv_waiting(int fd, std::span<char> buffer);

// readlink(2): the link's target, PATH_MAX bytes at most.
Result<std::string> read_link(const std::string& path);

// A close-on-exec IPv4 TCP socket bound to 127.0.0.1:`port` (0: any free port)
// and listening. SO_REUSEADDR lets it bind while connections of an earlier
// listener on the port are in TIME_WAIT.
Result<UniqueFd> listen_on_loopback(std::uint16_t port, int backlog);

// The local port `fd` is bound to (getsockname(2)).
Result<std::uint16_t> local_port(int fd);

// accept4(2): the next connection on `listening_fd`, close-on-exec.
Result<UniqueFd> accept_connection(int listening_fd);

// accept4(2) of one waiting connection, close-on-exec and non-blocking. Answers
// the errno instead of a text, so that a caller can tell a passing failure
// (EAGAIN: none waiting, ECONNABORTED) from one that lasts (EMFILE, ENOBUFS ...).
struct Accepted {
  UniqueFd fd;
  int error = 0;
};
Accepted accept_nonblocking(int listening_fd);

// Sets O_NONBLOCK on `fd`.
Result<void> set_nonblocking(int fd);

// poll(2) of one descriptor for `events` for at most `limit`: true once ready,
// false when the time ran out.
Result<bool> wait_ready(int fd, short events, std::chrono::milliseconds limit);

// A non-blocking IPv4 TCP socket connected to 127.0.0.1:`port` within `limit`;
// a connect that takes longer fails with the system's ETIMEDOUT text.
Result<UniqueFd> connect_to_loopback(std::uint16_t port, std::chrono::milliseconds limit);

// A close-on-exec IPv4 TCP socket connected to 127.0.0.1:`port`. A connect that
// a signal interrupts goes on in the kernel; its outcome is waited for.
Result<UniqueFd> connect_to_loopback(std::uint16_t port);

// waitpid(2): the raw wait status once `pid` has ended.
Result<int> wait_pid(pid_t pid);

// Fills every byte of `bytes` from the system's entropy source (getrandom(2)).
Result<void> fill_random(std::span<std::uint8_t> bytes);

// The outcome of a call whose callers act on the kind of failure: 0 or its errno.
struct SysStatus {
  int error = 0;
  bool ok() const { return error == 0; }
  std::string text() const;  // the system's text for `error`
};

// rename(2).
SysStatus rename_path(const std::string& from, const std::string& to);

// renameat2(2) with RENAME_EXCHANGE: `a` and `b` trade places in one atomic step;
// both must exist. EINVAL where the file system cannot exchange.
SysStatus exchange_paths(const std::string& a, const std::string& b);

// mkdtemp(3): makes a new folder, readable by its owner only, whose name is
// `pattern` with its trailing "XXXXXX" replaced; `pattern` is changed to that name.
SysStatus make_unique_folder(std::string& pattern);

// gethostname(2).
Result<std::string> system_host_name();

// The kernel's release as uname(2) gives it, e.g. "6.1.0-18-amd64".
Result<std::string> kernel_release();

}  // namespace appshell
