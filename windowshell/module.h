#pragma once
// A module of the window shell as `register_module` receives it.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "windowshell/command_table.h"

namespace appshell::windowshell {

class App;

struct Module {
  std::string name;       // commands are "plugin:" + name + "|" + command
  CommandTable commands;  // the call intake has already checked the grant; may be empty
  std::string page_script;  // runs in every page, wrapped; empty for none
  nlohmann::json settings = nlohmann::json::object();
  // Runs once on the main thread while run_app builds the application, before the
  // event loop starts and before any window exists (reads files, hooks window events).
  std::function<void(App&)> start;
};

}  // namespace appshell::windowshell
