#include "shell/command_dispatcher.h"

#include <memory>
#include <utility>

#include "shell/loopback/listening_socket.h"
#include "windowshell/app.h"
#include "windowshell/task_runtime.h"

namespace appshell::shell {
namespace {

// Opens the listener; its thread sends "redirect_uri" through the calling
// window's application, which delivers it to every page.
void start_server_task(windowshell::App* app, windowshell::CallHandle& call) {
  EmitFn emit = [app](std::string_view event, const nlohmann::json& payload) {
    if (app != nullptr) app->emit_event(event, payload);
  };
  windowshell::settle_with(call, start_default_listener(std::move(emit)));
}

}  // namespace

bool command_dispatcher(windowshell::Invocation&& invocation) {
  // Exactly these twelve bytes: no case folding, trimming or prefix match.
  if (invocation.command != kStartServerCommand) return false;

  // A task is copyable; the call handle is not, so the task shares it.
  auto call = std::make_shared<windowshell::CallHandle>(std::move(invocation.call));
  windowshell::spawn_task([app = invocation.app, call] { start_server_task(app, *call); });
  return true;
}

}  // namespace appshell::shell
