/*
 * Opens the main window at start-up from the first window entry of the configuration, with a
 * new-window policy that allows every request.
 */
#include "shell/setup_hook.h"

#include <cstdio>
#include <cstdlib>

#include "base/fail_startup.h"
#include "shell/new_window_policy.h"
#include "windowshell/window_builder.h"

namespace appshell::shell {

namespace {

// fail_startup does not return, so the checks below need no else branch.
[[noreturn]] void fail(const std::string& message) { fail_startup(message); }

}  // namespace

Result<void> setup_hook(windowshell::App& app) {
  const auto& entries = app.context().config.windowEntries;
  // Only the front entry is used; any later entries are not read here.
  if (entries.empty()) fail("the configuration must hold a window entry: expected a value, found none");
  auto builder = windowshell::window_builder_from_entry(entries.front());
  if (!builder) fail("the first window entry must give a window builder: " + builder.error());
  windowshell::set_new_window_policy(*builder, allow_new_window);
  // Without its main window the shell runs on with its loop and menu.
  (void)app.build_window(*builder);
  return {};
}

}  // namespace appshell::shell
