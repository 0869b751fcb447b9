#pragma once
// The dispatcher of the shell's own commands: the window shell hands it every page
// command whose name does not begin with "plugin:".
#include <string_view>

#include "windowshell/invocation.h"

namespace appshell::shell {

inline constexpr std::string_view kStartServerCommand = "start_server";

// Answers true when it took the call (it then settles the call itself), false
// otherwise (the window shell rejects the call with "Command <name> not found").
bool command_dispatcher(windowshell::Invocation&& invocation);

}  // namespace appshell::shell
