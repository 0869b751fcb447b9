/*
 * Records how the running program was started, from /proc/self, and builds the "process" module
 * with its "exit" and "restart" commands. Both commands resolve the page's call before they pass
 * the app to the exit callback. Restart first starts a new copy from the recorded plan. It rejects
 * without exiting when the plan was unavailable or the start fails.
 */
#include "shell/modules/process.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <utility>

#include "base/json_integer.h"
#include "base/system/spawn.h"
#include "base/system/syscalls.h"
#include "windowshell/app.h"
#include "windowshell/command_args.h"

namespace appshell::shell {

// A trailing NUL adds no empty entry, but inner empty arguments are kept: "a\0\0b" gives "a", "",
// "b".
std::vector<std::string> split_command_line(std::string_view bytes) {
  std::vector<std::string> arguments;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\0');
    arguments.emplace_back(bytes.substr(0, end));
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return arguments;
}

Result<RestartPlan> current_restart_plan() {
  RestartPlan plan;
  Result<std::string> executable = read_link("/proc/self/exe");
  if (!executable) return Error{executable.error()};
  plan.executable = std::move(*executable);

  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  if (!in) return Error{"cannot read the program's arguments"};
  std::ostringstream bytes;
  bytes << in.rdbuf();
  plan.argv = split_command_line(bytes.str());
  // An empty cmdline would leave argv without argv[0], so the executable's path takes that place.
  if (plan.argv.empty()) plan.argv.push_back(plan.executable);
  return plan;
}

Result<int> exit_code_argument(const nlohmann::json& args) {
  // The code is read from the call's arguments; a value outside the 32-bit range rejects with the
  // given text.
  return windowshell::Args(args, "exit").optional_integer<std::int32_t>("code", 0, "expected a 32-bit integer");
}

windowshell::Module make_process_module(ProcessModuleOptions options) {
  windowshell::Module module;
  module.name = "process";
  // The default ignores a null app.
  if (!options.exit_app) {
    options.exit_app = [](windowshell::App* app, int code) {
      if (app != nullptr) app->exit(code);
    };
  }
  // Both answer the page first and end the run on the intake's thread.
  module.commands["exit"] = {windowshell::RunOn::Inline, [exit_app = options.exit_app](windowshell::Invocation inv) {
    Result<int> code = exit_code_argument(inv.json_args());
    if (!code) return inv.call.reject_text(code.error());
    // The page gets its answer before the application is told to end.
    inv.call.resolve(nullptr);
    exit_app(inv.app, *code);
  }};
  auto restart = [exit_app = std::move(options.exit_app), plan = std::move(options.restart),
                  unavailable = std::move(options.restart_unavailable)](windowshell::Invocation inv) {
    if (!unavailable.empty()) return inv.call.reject_text(unavailable);
    // SearchPath::No runs the recorded path as it stands, without a PATH lookup.
    Result<pid_t> started = spawn_program(plan.executable, plan.argv, SearchPath::No);
    if (!started) return inv.call.reject_text(started.error());
    inv.call.resolve(nullptr);
    // This run ends with code 0 only after the new process has started.
    exit_app(inv.app, 0);
  };
  module.commands["restart"] = {windowshell::RunOn::Inline, std::move(restart)};
  return module;
}

}  // namespace appshell::shell
