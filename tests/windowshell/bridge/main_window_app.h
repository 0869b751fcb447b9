#pragma once
// An app on the fake backend with the page bridge and the main window, for the tests
// of the built-in modules' commands.
#include <functional>
#include <memory>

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

}  // namespace appshell::windowshell::testing
