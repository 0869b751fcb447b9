#pragma once
// Owns one file descriptor and closes it exactly once; writes all of a buffer to one.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>
#include <utility>

namespace appshell {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(std::exchange(other.fd_, -1));
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  // Closes the descriptor now; an EINTR from close is not retried, since on
  // Linux the descriptor is gone either way.
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// How write_all hands its bytes over: write(2) for a file, send(2) with
// MSG_NOSIGNAL for a socket, so a peer that has gone away fails the write with
// EPIPE rather than raising SIGPIPE.
enum class WriteTo { kFile, kSocket };

// Writes every byte of `bytes` to `fd`: a call may take less than it is given,
// and one interrupted by a signal (EINTR) is made again. Returns 0 once all is
// out, or the errno of the call that failed.
inline int write_all(int fd, std::string_view bytes, WriteTo to = WriteTo::kFile) {
  while (!bytes.empty()) {
    const ssize_t written = to == WriteTo::kSocket ? ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                                                   : ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace appshell
