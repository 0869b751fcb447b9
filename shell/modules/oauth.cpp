/*
 * Builds the "oauth" module with one task command, "cancel". It reads a port from the call's JSON
 * arguments and rejects with that text if the port is not valid; otherwise it settles the call
 * with the result of oauth_cancel for the port.
 */
#include "shell/modules/oauth.h"

#include <string>

#include "shell/loopback/oauth_cancel.h"

namespace appshell::shell {

windowshell::Module make_oauth_module() {
  windowshell::Module module;
  module.name = std::string(kOauthModule);
  auto cancel = [](windowshell::Invocation invocation) {
    Result<std::uint16_t> port = cancel_port_argument(invocation.json_args());
    if (!port) return invocation.call.reject_text(port.error());
    windowshell::settle_with(invocation.call, oauth_cancel(*port));
  };
  module.commands[std::string(kOauthCancelCommand)] = {windowshell::RunOn::Task, cancel};
  return module;
}

}  // namespace appshell::shell
