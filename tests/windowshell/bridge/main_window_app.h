#pragma once
// An app on the fake backend with the page bridge and the main window, for the tests
// of the built-in modules' commands.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "tests/windowshell/fake_backend.h"
#include "windowshell/app.h"
#include "windowshell/bridge/page_bridge.h"

namespace appshell::windowshell::testing {

// Runs the app; `start` runs in its setup hook, with the main window built.
inline Result<int> run_with_main_window(const std::function<Result<void>(App&)>& start,
                                        std::shared_ptr<FakeLog> log = std::make_shared<FakeLog>()) {
  context::ApplicationContext context = one_window_context();
  AppBuilder builder(RunKey{});
  builder.set_page_bridge(page_bridge_installer());
  builder.set_setup_hook([&](App& app) -> Result<void> {
    auto window = app.build_window(*window_builder_from_entry(context::WindowEntry{}));
    if (!window) return Error{window.error()};
    return start(app);
  });
  return std::move(builder).run_app(std::move(context), std::make_unique<FakeBackend>(std::move(log)));
}

// A call of `module`'s `command` as the main web view makes it.
inline Invocation main_webview_invocation(App& app, const std::string& module, const std::string& command,
                                          nlohmann::json args, CallHandle call) {
  Invocation inv;
  inv.command = "plugin:" + module + "|" + command;
  inv.module = module;
  inv.module_command = command;
  inv.args = std::move(args);
  inv.window_label = "main";
  inv.webview_label = "main";
  inv.app = &app;
  inv.webview = app.webview("main");
  inv.call = std::move(call);
  return inv;
}

}  // namespace appshell::windowshell::testing
