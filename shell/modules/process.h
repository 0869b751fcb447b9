#pragma once
// The "process" module: ends the application, or starts it again and ends this run.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "windowshell/module.h"

namespace appshell::shell {

// How to start the running program again.
struct RestartPlan {
  std::string executable;         // the program file's path
  std::vector<std::string> argv;  // its arguments as this run received them, argv[0] first
};

// The NUL-separated argument list of /proc/<pid>/cmdline.
std::vector<std::string> split_command_line(std::string_view bytes);

// The running program's path and arguments, read from /proc/self. Taken once at
// start: a later update may replace the file, and the new file is what a restart
// must run.
Result<RestartPlan> current_restart_plan();

// `code` of "exit": absent or null gives 0; otherwise an integer in the 32-bit range.
Result<int> exit_code_argument(const nlohmann::json& args);

// Ends the application through the window shell, so its exit event still runs.
using ExitApp = std::function<void(windowshell::App*, int code)>;

struct ProcessModuleOptions {
  ExitApp exit_app;  // empty: App::exit
  RestartPlan restart;
  std::string restart_unavailable;  // set: restart fails with this text
};

windowshell::Module make_process_module(ProcessModuleOptions options);

}  // namespace appshell::shell
