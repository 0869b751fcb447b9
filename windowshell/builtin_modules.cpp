/*
 * Gathers the built-in modules: a helper makes a module with a name and, when a stem is given and
 * its page script is found, that script, and builtin_modules lists each built-in in a fixed order.
 */
#include "windowshell/builtin_modules.h"

#include "context/page_scripts.h"

namespace appshell::windowshell {

namespace {

Module plain(std::string name, std::string_view script_stem = {}) {
  Module module;
  module.name = std::move(name);
  // An empty stem, or one whose page script is not found, leaves page_script unset.
  if (!script_stem.empty()) {
    if (const auto* script = context::find_page_script(script_stem)) module.page_script = script->text;
  }
  return module;
}

}  // namespace

Module builtin_image_module() { return plain("image"); }

std::vector<Module> builtin_modules() {
  std::vector<Module> out;
  out.push_back(builtin_app_module());
  out.push_back(builtin_image_module());
  out.push_back(builtin_menu_module());
  out.push_back(builtin_path_module());
  out.push_back(builtin_tray_module());
  out.push_back(builtin_webview_module());
  out.push_back(builtin_window_module());
  return out;
}

}  // namespace appshell::windowshell
