#include "shell/modules/process.h"

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include "base/json_integer.h"
#include "shell/modules/module_args.h"
#include "base/system/spawn.h"
#include "base/system/syscalls.h"
#include "windowshell/app.h"

namespace appshell::shell {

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
  if (plan.argv.empty()) plan.argv.push_back(plan.executable);
  return plan;
}

Result<int> exit_code_argument(const nlohmann::json& args) {
  if (!args.is_object()) return 0;
  const auto found = args.find("code");
  if (found == args.end() || found->is_null()) return 0;
  if (const std::optional<std::int32_t> code = json_integer<std::int32_t>(*found)) return *code;
  return Error{invalid_argument_text("code", "exit", "expected a 32-bit integer")};
}

windowshell::Module make_process_module(ProcessModuleOptions options) {
  windowshell::Module module;
  module.name = "process";
  if (!options.exit_app) {
    options.exit_app = [](windowshell::App* app, int code) {
      if (app != nullptr) app->exit(code);
    };
  }
  module.commands = [exit_app = std::move(options.exit_app),
                     plan = std::move(options.restart),
                     unavailable = std::move(options.restart_unavailable)](windowshell::Invocation&& invocation) {
    if (invocation.module_command == "exit") {
      Result<int> code = exit_code_argument(invocation.json_args());
      if (!code) {
        invocation.call.reject_text(code.error());
        return true;
      }
      invocation.call.resolve(nullptr);
      exit_app(invocation.app, *code);
      return true;
    }
    if (invocation.module_command == "restart") {
      if (!unavailable.empty()) {
        invocation.call.reject_text(unavailable);
        return true;
      }
      Result<pid_t> started = spawn_program(plan.executable, plan.argv, SearchPath::No);
      if (!started) {
        invocation.call.reject_text(started.error());
        return true;
      }
      invocation.call.resolve(nullptr);
      exit_app(invocation.app, 0);
      return true;
    }
    return false;
  };
  return module;
}

}  // namespace appshell::shell
