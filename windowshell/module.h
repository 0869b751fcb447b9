#pragma once
// A module of the window shell as `register_module` receives it, and the handler
// types of modules and of the command dispatcher.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "windowshell/invocation.h"

namespace appshell::windowshell {

class App;

// Handles one command of a module (the call intake has already checked the grant).
// Takes the invocation by rvalue reference: a handler that knows the command moves
// what it needs out of it (at least `call`) and answers true; one that does not know
// it leaves the invocation untouched and answers false, after which the window shell
// rejects the call. Runs on the thread of the call intake: a handler that does real
// work moves it to `spawn_task` or to the main thread and returns at once.
using CommandHandler = std::function<bool(Invocation&&)>;

// The dispatcher of the shell's own commands (names without "plugin:"); same rules.
using CommandDispatcher = std::function<bool(Invocation&&)>;

struct Module {
  std::string name;          // commands are "plugin:" + name + "|" + command
  CommandHandler commands;   // may be empty: the module knows no command
  std::string page_script;   // runs in every page, wrapped; empty for none
  nlohmann::json settings = nlohmann::json::object();
  // Runs once on the main thread while run_app builds the application, before the
  // event loop starts and before any window exists (reads files, hooks window events).
  std::function<void(App&)> start;
};

}  // namespace appshell::windowshell
