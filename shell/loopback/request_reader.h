#pragma once
// Collects the bytes of one connection, over as many reads as they take, until
// the listener can decide on them: the stop signal, a head up to its empty line,
// a head that can no longer be valid, or a full buffer.
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "shell/loopback/loopback_request.h"

namespace appshell::shell {

class RequestReader {
 public:
  // Where the next receive goes: the part of the buffer not yet filled.
  std::span<char> free_space() { return std::span<char>(buffer_).subspan(received_); }

  // Takes `count` bytes just received into free_space(); answers ready().
  bool take(std::size_t count);

  // True once what was received can be decided on; more bytes would not change it.
  bool ready() const { return ready_; }

  // The whole zero-filled buffer: the bytes received, then zeros, as
  // decide_loopback_request expects it.
  std::string_view buffer() const { return std::string_view(buffer_.data(), buffer_.size()); }

  std::string_view received() const { return buffer().substr(0, received_); }

 private:
  std::array<char, kLoopbackBufferSize> buffer_{};
  std::size_t received_ = 0;
  bool ready_ = false;
};

// Whether `received`, the first bytes of a connection, can be decided on.
bool request_ready(std::string_view received);

}  // namespace appshell::shell
