#pragma once
// The window shell's built-in modules, in the order run_app adds them after the
// extension modules: app, event, image, menu, path, resources, tray, webview, window.
#include <vector>

#include "windowshell/module.h"

namespace appshell::windowshell {

std::vector<Module> builtin_modules();

// Each built-in by itself (the event and resources modules live with the page bridge).
Module builtin_app_module();
Module builtin_image_module();
Module builtin_menu_module();
Module builtin_path_module();
Module builtin_tray_module();
Module builtin_webview_module();
Module builtin_window_module();

}  // namespace appshell::windowshell
