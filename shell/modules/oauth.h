#pragma once
// The "oauth" extension module. Its one command the page may call is "cancel",
// which stops a loopback listener through its socket.
#include <string_view>

#include "windowshell/invocation.h"
#include "windowshell/module.h"

namespace appshell::shell {

inline constexpr std::string_view kOauthModule = "oauth";
inline constexpr std::string_view kOauthCancelCommand = "cancel";

// Handles "cancel": resolves with no value once the stop signal is written;
// rejects with the argument's or the system's error text.
bool handle_oauth_command(windowshell::Invocation&& invocation);

windowshell::Module make_oauth_module();

}  // namespace appshell::shell
