#include "windowshell/bridge/resources_module.h"

#include "windowshell/command_args.h"
#include "windowshell/window.h"

namespace appshell::windowshell {

Module builtin_resources_module() {
  Module module;
  module.name = "resources";
  // A task: releasing a resource may run its destructor's work.
  module.commands["close"] = {RunOn::Task, [](Invocation inv) {
    Result<ResourceId> id = Args(inv).integer<ResourceId>("rid", "expected a resource id");
    if (!id) return inv.call.reject(nlohmann::json(id.error()));
    if (!inv.webview) return inv.call.reject(nlohmann::json(invalid_resource_text(*id)));
    auto closed = inv.webview->resources().close(*id);
    if (!closed) return inv.call.reject(nlohmann::json(closed.error()));
    inv.call.resolve(nullptr);
  }};
  return module;
}

}  // namespace appshell::windowshell
