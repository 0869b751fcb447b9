#include "shell/startup.h"

#include <cstdio>
#include <cstdlib>

#include "context/application_context.h"
#include "shell/command_dispatcher.h"
#include "shell/modules/module_list.h"
#include "shell/setup_hook.h"
#include "windowshell/bridge/page_bridge.h"
#include "windowshell/platform_backend.h"
#include "windowshell/stop_signals.h"

namespace appshell::shell {

int run_shell(context::AssetBundle bundle, const StartupSeam* seam) {
  windowshell::AppBuilder builder = windowshell::AppBuilder::with_defaults();
  builder.set_page_bridge(windowshell::page_bridge_installer());
  register_extension_modules(builder, seam ? seam->opener : std::string(), seam ? seam->updater : UpdaterOptions{});
  if (seam && seam->after_modules) seam->after_modules(builder);
  // Asked to stop, the shell ends through the exit event too (the window-state save);
  // from the loop's first job on, as nothing is changed before that.
  builder.set_setup_hook([seam](windowshell::App& app) {
    windowshell::exit_on_stop_signals(app);
    if (seam && seam->before_setup) seam->before_setup(app);
    return setup_hook(app);
  });
  builder.set_shell_commands(shell_commands(seam ? seam->test_commands : windowshell::CommandTable{}));
  // No menu is set: the window shell's default menu stays.

  context::ApplicationContext context = context::build_context_on_context_thread(std::move(bundle));

  auto result = std::move(builder).run_app(std::move(context), windowshell::make_platform_backend());
  if (!result) fail_startup("error while running the application: " + result.error());
  return result.value();
}

}  // namespace appshell::shell
