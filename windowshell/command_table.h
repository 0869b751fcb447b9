#pragma once
// A module's commands by name: the handler answers whether it knows the command and
// runs a known one as a task of the shared runtime, where the body settles the call.
#include <functional>
#include <map>
#include <string>

#include "windowshell/module.h"

namespace appshell::windowshell {

// Settles `invocation.call` (a body that leaves it unsettled rejects with
// kDroppedCallText when the invocation ends).
using CommandBody = std::function<void(Invocation& invocation)>;
using CommandMap = std::map<std::string, CommandBody, std::less<>>;

CommandHandler command_table(CommandMap commands);

}  // namespace appshell::windowshell
