#include "shell/modules/oauth.h"

#include <memory>
#include <string>
#include <utility>

#include "shell/loopback/oauth_cancel.h"
#include "windowshell/task_runtime.h"

namespace appshell::shell {

bool handle_oauth_command(windowshell::Invocation&& invocation) {
  if (invocation.module_command != kOauthCancelCommand) return false;
  Result<std::uint16_t> port = cancel_port_argument(invocation.json_args());
  if (!port) {
    windowshell::resolve_call(invocation.call, windowshell::CallOutcome::reject_text(port.error()));
    return true;
  }
  // A task is copyable; the call handle is not, so the task shares it.
  auto call = std::make_shared<windowshell::CallHandle>(std::move(invocation.call));
  windowshell::spawn_task([port = *port, call] { windowshell::settle_with(*call, oauth_cancel(port)); });
  return true;
}

windowshell::Module make_oauth_module() {
  windowshell::Module module;
  module.name = std::string(kOauthModule);
  module.commands = handle_oauth_command;
  return module;
}

}  // namespace appshell::shell
