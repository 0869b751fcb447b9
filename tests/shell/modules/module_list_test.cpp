// The shell's module registrations as run_app sees them.
#include <gtest/gtest.h>

#include "shell/modules/module_list.h"
#include "windowshell/app.h"
#include "windowshell/bridge/page_bridge.h"

namespace appshell::shell {
namespace {

std::vector<std::string> names_of(const std::vector<windowshell::Module>& modules) {
  std::vector<std::string> out;
  for (const auto& m : modules) out.push_back(m.name);
  return out;
}

TEST(ExtensionModules, EightInTheirFixedOrderThenTheBuiltIns) {
  windowshell::AppBuilder builder(windowshell::RunKey{});
  register_extension_modules(builder);
  EXPECT_EQ(names_of(builder.modules()),
            (std::vector<std::string>{"oauth", "fs", "dialog", "os", "updater", "process", "shell", "window-state"}));
  auto bridge_modules = windowshell::page_bridge_installer().modules;
  EXPECT_EQ(names_of(windowshell::with_builtin_modules(builder.modules(), std::move(bridge_modules))),
            (std::vector<std::string>{"oauth", "fs", "dialog", "os", "updater", "process", "shell", "window-state",
                                      "path", "event", "window", "webview", "app", "image", "menu", "resources",
                                      "tray"}));
}

TEST(ExtensionModules, WindowStateHasAllSixAspectsAndItsFileName) {
  windowshell::AppBuilder builder(windowshell::RunKey{});
  register_extension_modules(builder);
  const windowshell::Module& ws = builder.modules().back();
  ASSERT_EQ(ws.name, "window-state");
  EXPECT_EQ(ws.settings["stateFlags"], 63);
  EXPECT_EQ(ws.settings["filename"], ".window-state.json");
  EXPECT_TRUE(ws.settings["denylist"].empty());
}

}  // namespace
}  // namespace appshell::shell
