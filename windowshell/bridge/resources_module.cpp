/*
 * Builds the resources module, whose handler receives every call of the module but claims only
 * "close", returning false for any other command. A close needs a rid that converts to a
 * ResourceId and a calling web view; otherwise it is rejected at once. The release itself runs in
 * a spawned task, which resolves with null or rejects with the table's error.
 */
#include "windowshell/bridge/resources_module.h"

#include <optional>

#include "base/json_integer.h"
#include "windowshell/task_runtime.h"
#include "windowshell/window.h"

namespace appshell::windowshell {

Module builtin_resources_module() {
  Module module;
  module.name = "resources";
  module.commands = [](Invocation&& inv) {
    if (inv.module_command != "close") return false;
    const nlohmann::json& args = inv.json_args();
    auto rid = args.find("rid");
    std::optional<ResourceId> parsed;
    if (rid != args.end()) parsed = json_integer<ResourceId>(*rid);
    if (!parsed) {
      inv.call.reject(nlohmann::json("invalid args for command close: `rid` must be a resource id"));
      return true;
    }
    const ResourceId id = *parsed;
    if (!inv.webview) {
      inv.call.reject(nlohmann::json(invalid_resource_text(id)));
      return true;
    }
    // Releasing a resource may run its destructor's work: keep it off the intake's thread.
    std::shared_ptr<Webview> webview = inv.webview;
    // The handle is shared because the spawned task answers the call after this function has
    // returned.
    auto call = std::make_shared<CallHandle>(std::move(inv.call));
    spawn_task([webview, id, call] {
      auto closed = webview->resources().close(id);
      if (closed) call->resolve(nullptr);
      else call->reject(nlohmann::json(closed.error()));
    });
    return true;
  };
  return module;
}

}  // namespace appshell::windowshell
