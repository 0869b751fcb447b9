#pragma once
// The window shell's built-in modules. run_app adds them after the extension
// modules, together with the page bridge's built-ins (event, resources) in name
// order: app, event, image, menu, path, resources, tray, webview, window.
#include <vector>

#include "windowshell/module.h"

namespace appshell::windowshell {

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
