#pragma once
// The loopback listener's socket work: one blocking thread that serves one
// connection at a time until it captures an address or is told to stop.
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

// Everything the listener thread owns from its start to its end.
struct ListenerState {
  UniqueFd socket;  // bound and listening
  std::uint16_t port = 0;
  std::string response;
  EmitFn emit;
};

struct ServeOutcome {
  LoopbackOutcome outcome = LoopbackOutcome::kKeepListening;
  std::string address;  // for kStopWithAddress
};

// Reads the connection once, answers it if there is something to answer, and
// closes it before returning.
ServeOutcome serve_loopback_request(UniqueFd connection, std::string_view response,
                                    std::uint16_t port);

// Accepts and serves connections until one ends the listener; then sends
// "redirect_uri" for a non-empty captured address and closes the listening
// socket, in that order.
void oauth_listener_loop(ListenerState& state);

// Entry of the detached listener thread.
void listener_thread_main(ListenerState state);

}  // namespace appshell::shell
