#include "shell/loopback/request_reader.h"

#include <algorithm>

namespace appshell::shell {

bool request_ready(std::string_view received) {
  const std::string_view signal(reinterpret_cast<const char*>(kStopSignal.data()), kStopSignal.size());
  // The stop signal may still be coming; until its four bytes are in, wait.
  if (signal.starts_with(received.substr(0, std::min(received.size(), signal.size())))) {
    return received.size() >= signal.size();
  }
  if (received.size() >= kLoopbackBufferSize) return true;
  // A head that is bad within its first bytes stays bad whatever follows.
  return parse_request_head(received).status != HeadStatus::kPartial;
}

bool RequestReader::take(std::size_t count) {
  received_ += std::min(count, buffer_.size() - received_);
  ready_ = request_ready(received());
  return ready_;
}

}  // namespace appshell::shell
