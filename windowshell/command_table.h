#pragma once
// The commands of a module, and the shell's own commands, as a table: each name
// maps to a handler and to the place where the handler runs. The call intake looks
// the name up; an unknown name never reaches a handler.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "windowshell/invocation.h"

namespace appshell::windowshell {

class App;

enum class RunOn {
  Task,        // a task of the app's runtime: blocking work
  MainThread,  // a later turn of the main loop: toolkit work
  Inline,      // at once, on the intake's thread: light work that answers quickly
};

// Carries out one call and settles `invocation.call`; a handler that returns with
// the call still unsettled and no copy of the handle left rejects it with
// kDroppedCallText.
using CommandHandler = std::function<void(Invocation invocation)>;

struct Command {
  RunOn run_on = RunOn::Task;
  CommandHandler handler;
};

// Keyed by the exact name: a module's commands by the part after "|" ("open"),
// the shell's own by the whole name ("start_server"). No folding of any kind.
using CommandTable = std::map<std::string, Command, std::less<>>;

// The entry of `name`, or null.
const Command* find_command(const CommandTable& table, std::string_view name);

// Hands `invocation` to the handler where `command.run_on` says. A main-thread entry
// that comes after the loop has ended is released unrun, and its call is rejected
// with kDroppedCallText; task entries still run then (they may not need the loop).
void run_command(App& app, const Command& command, Invocation invocation);

}  // namespace appshell::windowshell
