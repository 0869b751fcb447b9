#pragma once
// The loopback listener's socket work: one thread that reads every open
// connection side by side, so that no slow or silent client holds up another,
// until one captures an address or tells it to stop.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/system/unique_fd.h"
#include "shell/loopback/loopback_request.h"

namespace appshell::shell {

// Sends an event to every page and native listener of the shell; callable from
// any thread.
using EmitFn = std::function<void(std::string_view event, const nlohmann::json& payload)>;

inline constexpr std::string_view kRedirectUriEvent = "redirect_uri";

// A connection whose head has not come in full by then is closed without a reply.
inline constexpr std::chrono::milliseconds kHeadTimeLimit{3000};
// Connections read at the same time; one more closes the one waiting longest.
// With the read buffer each holds, this bounds the listener's memory.
inline constexpr std::size_t kMaxOpenConnections = 1024;
// A failed accept that is not passing waits before the next one, from the first
// step doubling up to the last, so that a lack of descriptors does not spin.
inline constexpr std::chrono::milliseconds kAcceptBackoffFirst{5};
inline constexpr std::chrono::milliseconds kAcceptBackoffLast{100};

// Everything the listener thread owns from its start to its end.
struct ListenerState {
  UniqueFd socket;  // bound and listening
  std::uint16_t port = 0;
  std::string response;
  EmitFn emit;
  std::chrono::milliseconds head_time_limit = kHeadTimeLimit;
};

struct ServeOutcome {
  LoopbackOutcome outcome = LoopbackOutcome::kKeepListening;
  std::string address;  // for kStopWithAddress
  // For kStop: the connection, still open, so that it is closed only after the
  // listening socket and its peer learns from the close that the port is free.
  UniqueFd stopping;
};

// Answers one connection from the bytes read on it (`buffer`, zero-filled to
// kLoopbackBufferSize): writes the reply if there is one and closes the
// connection, except a stopping one, which it hands back.
ServeOutcome serve_loopback_request(UniqueFd connection, std::string_view buffer,
                                    std::string_view response, std::uint16_t port);

// Accepts and serves connections until one ends the listener; then closes the
// other connections, sends "redirect_uri" for a non-empty captured address and
// closes the listening socket, in that order.
void oauth_listener_loop(ListenerState& state);

// Entry of the detached listener thread.
void listener_thread_main(ListenerState state);

}  // namespace appshell::shell
