/*
 * Checks the order that assemble_startup_scripts builds: bridge scripts first, then each module's
 * page script wrapped in a function scope of its own, then the global API scripts, then the zoom
 * script only when zoom hotkeys are on.
 */
#include "windowshell/startup_scripts.h"

#include <gtest/gtest.h>

#include <array>

namespace appshell::windowshell {
namespace {

Module with_script(std::string name, std::string script) {
  Module m;
  m.name = std::move(name);
  m.page_script = std::move(script);
  return m;
}

TEST(StartupScripts, BridgeThenModulesWrappedThenGlobalApiThenZoom) {
  // The fs module's empty script adds no entry, as the expected list shows.
  std::vector<Module> modules = {with_script("dialog", "d()"), with_script("fs", ""), with_script("os", "o()")};
  std::array<std::string_view, 2> api = {"core()", "api_dialog()"};
  StartupScriptInputs inputs{{"bridge1", "bridge2"}, modules, api, true, "zoom()"};
  EXPECT_EQ(assemble_startup_scripts(inputs),
            (std::vector<std::string>{"bridge1", "bridge2", "(function () { d() })();", "(function () { o() })();",
                                      "core()", "api_dialog()", "zoom()"}));
}

TEST(StartupScripts, NoZoomScriptWithoutZoomHotkeys) {
  StartupScriptInputs inputs{{}, {}, {}, false, "zoom()"};
  EXPECT_TRUE(assemble_startup_scripts(inputs).empty());
}

TEST(StartupScripts, WrapKeepsTheScriptVerbatim) {
  // The script goes between the braces unchanged, trailing newline included.
  EXPECT_EQ(wrap_module_script("let a = 1;\n"), "(function () { let a = 1;\n })();");
}

}  // namespace
}  // namespace appshell::windowshell
