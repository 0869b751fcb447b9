#pragma once
// The shell's start-up, shared by the executable and the end-to-end harness: builder,
// the eight modules, setup hook and dispatcher, the context on its own thread,
// run_app. Every fatal case writes its message to the error stream and aborts.
#include <functional>
#include <string>

#include "context/asset_bundle.h"
#include "shell/modules/updater.h"
#include "windowshell/app.h"

namespace appshell::shell {

// Test-harness seam; the executable passes none.
struct StartupSeam {
  // Runs after the eight extension modules are registered (test-only modules).
  std::function<void(windowshell::AppBuilder&)> after_modules;
  // Runs on the main thread once the loop is ready, right before setup_hook.
  std::function<void(windowshell::App&)> before_setup;
  // Test-only shell commands (names without "plugin:"), looked up before the shell's
  // own: a name in both runs the test entry.
  windowshell::CommandTable test_commands;
  // The program the shell module hands addresses to, in place of the system's
  // opener; empty: the system's.
  std::string opener;
  // The updater's settings and extra CA (shell-probe's --update-* flags).
  UpdaterOptions updater;
};

// Runs the shell on the calling (main) thread; answers the exit code of the loop.
int run_shell(context::AssetBundle bundle, const StartupSeam* seam = nullptr);

}  // namespace appshell::shell
