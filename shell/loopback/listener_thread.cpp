#include "shell/loopback/listener_thread.h"

#include <array>

#include "base/system/syscalls.h"

namespace appshell::shell {
namespace {

// Writes all of `bytes`, or as much as the peer takes. A browser that has gone
// away must not end the listener, so a failed write only ends the reply.
void write_reply(int fd, std::string_view bytes) { (void)write_all(fd, bytes, WriteTo::kSocket); }

}  // namespace

ServeOutcome serve_loopback_request(UniqueFd connection, std::string_view response,
                                    std::uint16_t port) {
  std::array<char, kLoopbackBufferSize> buffer{};
  // A failed read leaves the buffer zero-filled, which parses as malformed.
  (void)recv_some(connection.get(), buffer);

  LoopbackDecision decision =
      decide_loopback_request(std::string_view(buffer.data(), buffer.size()), response, port);
  if (decision.reply) write_reply(connection.get(), *decision.reply);
  connection.reset();
  return {decision.outcome, std::move(decision.address)};
}

void oauth_listener_loop(ListenerState& state) {
  std::string address;
  for (;;) {
    Result<UniqueFd> accepted = accept_connection(state.socket.get());
    if (!accepted) continue;  // any failure but EINTR (retried inside): accept again at once
    ServeOutcome served = serve_loopback_request(std::move(*accepted), state.response, state.port);
    if (served.outcome == LoopbackOutcome::kKeepListening) continue;
    address = std::move(served.address);
    break;
  }
  if (!address.empty() && state.emit) {
    try {
      state.emit(kRedirectUriEvent, nlohmann::json(address));
    } catch (...) {
      // A failed emission is ignored; the listener ends all the same.
    }
  }
  state.socket.reset();
}

void listener_thread_main(ListenerState state) { oauth_listener_loop(state); }

}  // namespace appshell::shell
