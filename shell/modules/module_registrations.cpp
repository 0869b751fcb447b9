/*
 * Builds the fs, dialog, os, process and shell modules, one function each, so that the caller
 * chooses which to register and in what order. The bodies build each module the same way as the
 * private helpers in module_list.cpp. Only the os module can fail; its error ends startup.
 */
#include "shell/modules/module_registrations.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "base/fail_startup.h"
#include "context/page_scripts.h"
#include "shell/modules/dialog.h"
#include "shell/modules/fs.h"
#include "shell/modules/os.h"
#include "shell/modules/process.h"
#include "shell/modules/shell.h"
#include "windowshell/target_platform.h"

namespace appshell::shell {
namespace {

// Marked noreturn, so after the os module's failure check the code may dereference the result
// without a second test.
[[noreturn]] void fail(const std::string& message) { fail_startup(message); }

}  // namespace

windowshell::Module fs_module_for_this_program() { return make_fs_module(); }

windowshell::Module dialog_module_for_this_program() {
  return make_dialog_module({std::string(context::page_script("module_dialog"))});
}

windowshell::Module os_module_for_this_program() {
  const windowshell::TargetPlatform& target = windowshell::target_platform();
  OsFacts facts{std::string(target.eol),  std::string(target.os_type), std::string(target.platform),
                std::string(target.family), running_os_version(),      std::string(target.arch),
                std::string(target.exe_extension)};
  Result<windowshell::Module> module = make_os_module({std::move(facts), std::string(context::page_script("module_os"))});
  // Reached only when the os page script has no facts marker.
  if (!module) fail(module.error());
  return std::move(*module);
}

// A failed plan does not block the module: exit still works, and restart rejects with "cannot
// restart: " and the reason.
windowshell::Module process_module_for_this_program() {
  Result<RestartPlan> plan = current_restart_plan();
  // Without a plan the process still runs; only a restart fails, with the reason.
  if (!plan) return make_process_module({{}, {}, "cannot restart: " + plan.error()});
  return make_process_module({{}, std::move(*plan), {}});
}

// An empty opener falls back to the target platform's opener before the module is built.
windowshell::Module shell_module_for_this_program(std::string opener) {
  if (opener.empty()) opener = std::string(windowshell::target_platform().opener);
  return make_shell_module({std::move(opener), std::string(context::page_script("module_shell"))});
}

}  // namespace appshell::shell
