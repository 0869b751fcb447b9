#pragma once
// The window shell's built-in modules. run_app adds them after the extension
// modules, together with the page bridge's built-ins (event, resources): first
// those with a page script, in the order the scripts run, then the others by name:
// path, event, window, webview, app, image, menu, resources, tray.
#include <array>
#include <string_view>
#include <vector>

#include "windowshell/module.h"

namespace appshell::windowshell {

// The built-ins whose page scripts every page runs, in the order they run.
inline const std::array<std::string_view, 4>& builtin_page_script_order() {
  static constexpr std::array<std::string_view, 4> kOrder = {"path", "event", "window", "webview"};
  return kOrder;
}

// The core's built-ins, in name order.
std::vector<Module> builtin_modules();

// Each built-in by itself.
Module builtin_app_module();
Module builtin_image_module();
Module builtin_menu_module();
Module builtin_path_module();
Module builtin_tray_module();
Module builtin_webview_module();
Module builtin_window_module();

}  // namespace appshell::windowshell
