/*
 * Registers the shell's eight extension modules with an AppBuilder, each built here or by its own
 * maker, in the order oauth, fs, dialog, os, updater, process, shell, window-state. The dialog, os
 * and shell modules take their page scripts by name from the context's page scripts. The os module
 * also takes the target-platform table and the version text of the running system, and if it
 * cannot be built, startup fails with its message. The process module's restart plan is read once,
 * while the modules are registered.
 */
#include "shell/modules/module_list.h"

#include <utility>

#include "base/fail_startup.h"
#include "context/page_scripts.h"
#include "shell/modules/dialog.h"
#include "shell/modules/fs.h"
#include "shell/modules/oauth.h"
#include "shell/modules/os.h"
#include "shell/modules/process.h"
#include "shell/modules/shell.h"
#include "shell/modules/updater.h"
#include "shell/modules/window_state.h"
#include "windowshell/target_platform.h"

namespace appshell::shell {
namespace {

windowshell::Module dialog_module() {
  return make_dialog_module({std::string(context::page_script("module_dialog"))});
}

// The os facts of the target-platform table and the running system's version text.
windowshell::Module os_module() {
  const windowshell::TargetPlatform& target = windowshell::target_platform();
  OsFacts facts{std::string(target.eol),  std::string(target.os_type), std::string(target.platform),
                std::string(target.family), running_os_version(),      std::string(target.arch),
                std::string(target.exe_extension)};
  // make_os_module fails only when the "module_os" script lacks the facts marker, so this path
  // means the page script and the os code disagree.
  Result<windowshell::Module> module = make_os_module({std::move(facts), std::string(context::page_script("module_os"))});
  if (!module) fail_startup(module.error());
  return std::move(*module);
}

windowshell::Module process_module() {
  // Read now from /proc/self, so a restart later runs the path and arguments found at
  // registration.
  Result<RestartPlan> plan = current_restart_plan();
  // Without a plan the process still runs; only a restart fails, with the reason.
  if (!plan) return make_process_module({{}, {}, "cannot restart: " + plan.error()});
  return make_process_module({{}, std::move(*plan), {}});
}

// Opens addresses with `opener`; empty: the target platform's opener.
windowshell::Module shell_module(std::string opener) {
  // An empty opener is the default argument, so callers that pass nothing get the platform's
  // opener.
  if (opener.empty()) opener = std::string(windowshell::target_platform().opener);
  return make_shell_module({std::move(opener), std::string(context::page_script("module_shell"))});
}

}  // namespace

// The registration order is fixed here; `opener` and `updater` are moved into their modules, so
// each string or option set belongs to one module only.
void register_extension_modules(windowshell::AppBuilder& builder, std::string opener, UpdaterOptions updater) {
  builder.register_module(make_oauth_module());
  builder.register_module(make_fs_module());
  builder.register_module(dialog_module());
  builder.register_module(os_module());
  builder.register_module(make_updater_module(std::move(updater)));
  builder.register_module(process_module());
  builder.register_module(shell_module(std::move(opener)));
  // 63 has its six low bits set, one for each window-state aspect.
  builder.register_module(make_window_state_module({kWindowStateAspects, std::string(kWindowStateFile)}));
}

}  // namespace appshell::shell
