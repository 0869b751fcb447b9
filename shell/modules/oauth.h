#pragma once
// The "oauth" extension module. Its one command the page may call is "cancel",
// which stops a loopback listener through its socket.
#include <string_view>

#include "windowshell/module.h"

namespace appshell::shell {

inline constexpr std::string_view kOauthModule = "oauth";
inline constexpr std::string_view kOauthCancelCommand = "cancel";

// "cancel" (a task): resolves with no value once the stop signal is written;
// rejects with the argument's or the system's error text.
windowshell::Module make_oauth_module();

}  // namespace appshell::shell
