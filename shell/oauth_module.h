#pragma once
// The "oauth" extension module. Its one command the page may call is "cancel",
// which stops a loopback listener through its socket.
//
// Kept in this header so that the loopback library, which links no window shell,
// needs none of it; the shell's module registration compiles it.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "shell/oauth_cancel.h"
#include "windowshell/invocation.h"
#include "windowshell/module.h"
#include "windowshell/task_runtime.h"

namespace appshell::shell {

inline constexpr std::string_view kOauthModule = "oauth";
inline constexpr std::string_view kOauthCancelCommand = "cancel";

// Handles "cancel": resolves with no value once the stop signal is written;
// rejects with the argument's or the system's error text.
inline bool handle_oauth_command(windowshell::Invocation&& invocation) {
  if (invocation.module_command != kOauthCancelCommand) return false;
  Result<std::uint16_t> port = cancel_port_argument(invocation.json_args());
  if (!port) {
    windowshell::resolve_call(invocation.call, windowshell::CallOutcome::reject_text(port.error()));
    return true;
  }
  auto call = std::make_shared<windowshell::CallHandle>(std::move(invocation.call));
  windowshell::spawn_task([port = *port, call] {
    Result<void> cancelled = oauth_cancel(port);
    windowshell::resolve_call(*call, cancelled ? windowshell::CallOutcome::resolve(nullptr)
                                               : windowshell::CallOutcome::reject_text(cancelled.error()));
  });
  return true;
}

inline windowshell::Module make_oauth_module() {
  windowshell::Module module;
  module.name = std::string(kOauthModule);
  module.commands = handle_oauth_command;
  return module;
}

}  // namespace appshell::shell
