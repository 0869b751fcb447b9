#include "shell/command_dispatcher.h"

#include <string>
#include <utility>

#include "shell/loopback/listening_socket.h"
#include "windowshell/app.h"

namespace appshell::shell {
namespace {

// Opens the listener; its thread sends "redirect_uri" through the calling
// window's application, which delivers it to every page.
void start_server(windowshell::Invocation invocation) {
  EmitFn emit = [app = invocation.app](std::string_view event, const nlohmann::json& payload) {
    if (app != nullptr) app->emit_event(event, payload);
  };
  windowshell::settle_with(invocation.call, start_default_listener(std::move(emit)));
}

}  // namespace

windowshell::CommandTable shell_commands(windowshell::CommandTable first) {
  // The table's key is exactly these twelve bytes: no case folding, trimming or prefix match.
  first.try_emplace(std::string(kStartServerCommand), windowshell::Command{windowshell::RunOn::Task, start_server});
  return first;
}

}  // namespace appshell::shell
