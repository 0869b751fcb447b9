#include "shell/loopback/listener_thread.h"

#include <sys/socket.h>

#include <array>
#include <cerrno>

namespace appshell::shell {
namespace {

// Writes all of `bytes`, or as much as the peer takes. A browser that has gone
// away must not end the listener, so a failed write only ends the reply.
void write_reply(int fd, std::string_view bytes) { (void)write_all(fd, bytes, WriteTo::kSocket); }

}  // namespace

ServeOutcome serve_loopback_request(UniqueFd connection, std::string_view response,
                                    std::uint16_t port) {
  std::array<char, kLoopbackBufferSize> buffer{};
  ssize_t received;
  do {
    received = ::recv(connection.get(), buffer.data(), buffer.size(), 0);
  } while (received < 0 && errno == EINTR);
  // A failed read leaves the buffer zero-filled, which parses as malformed.

  LoopbackDecision decision =
      decide_loopback_request(std::string_view(buffer.data(), buffer.size()), response, port);
  if (decision.reply) write_reply(connection.get(), *decision.reply);
  connection.reset();
  return {decision.outcome, std::move(decision.address)};
}

void oauth_listener_loop(ListenerState& state) {
  std::string address;
  for (;;) {
    const int accepted = ::accept4(state.socket.get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (accepted < 0) continue;  // EINTR and every other accept failure: accept again
    ServeOutcome served = serve_loopback_request(UniqueFd(accepted), state.response, state.port);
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
