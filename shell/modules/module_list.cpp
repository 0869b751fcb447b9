#include "shell/modules/module_list.h"

#include <utility>

#include "shell/modules/module_registrations.h"
#include "shell/modules/oauth.h"

namespace appshell::shell {

namespace {

windowshell::Module named(std::string name) {
  windowshell::Module module;
  module.name = std::move(name);
  return module;
}

windowshell::Module window_state_module() {
  windowshell::Module module = named("window-state");
  // All six aspects, the file name, no window excluded or exempt from the restore.
  module.settings = {{"stateFlags", kWindowStateAspects},
                     {"filename", kWindowStateFile},
                     {"denylist", nlohmann::json::array()},
                     {"skipInitialState", nlohmann::json::array()}};
  return module;
}

}  // namespace

void register_extension_modules(windowshell::AppBuilder& builder, std::string opener) {
  builder.register_module(make_oauth_module());
  builder.register_module(fs_module_for_this_program());
  builder.register_module(dialog_module_for_this_program());
  builder.register_module(os_module_for_this_program());
  builder.register_module(named("updater"));
  builder.register_module(process_module_for_this_program());
  builder.register_module(shell_module_for_this_program(std::move(opener)));
  builder.register_module(window_state_module());
}

}  // namespace appshell::shell
