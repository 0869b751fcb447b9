#pragma once
// The dispatcher of the shell's own commands: the window shell looks every page
// command whose name does not begin with "plugin:" up in this table.
#include <string_view>

#include "windowshell/command_table.h"

namespace appshell::shell {

inline constexpr std::string_view kStartServerCommand = "start_server";

// "start_server" (a task): opens the loopback listener and resolves with its port.
// Any other name is left to the window shell's "Command <name> not found".
// `first` (test-only commands) comes before: a name in both keeps its entry there.
windowshell::CommandTable shell_commands(windowshell::CommandTable first = {});

}  // namespace appshell::shell
