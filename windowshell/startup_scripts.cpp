/*
 * Builds the start-up script list in the header's order, and fills the key scripts' blanks from a
 * TargetPlatform's modifier names.
 */
#include "windowshell/startup_scripts.h"

#include "context/page_scripts.h"
#include "windowshell/target_platform.h"

namespace appshell::windowshell {

std::string wrap_module_script(std::string_view script) {
  std::string out = "(function () { ";
  out += script;
  out += " })();";
  return out;
}

std::vector<std::string> assemble_startup_scripts(const StartupScriptInputs& inputs) {
  std::vector<std::string> out = inputs.bridge_scripts;
  for (const Module& module : inputs.modules) {
    // A module with an empty page script adds nothing, rather than an empty wrapped function.
    if (!module.page_script.empty()) out.push_back(wrap_module_script(module.page_script));
  }
  for (std::string_view script : inputs.global_api_scripts) out.emplace_back(script);
  // The zoom script is added only when the window asks for it and a script text was given.
  if (inputs.zoom_hotkeys && !inputs.zoom_keys_script.empty()) out.emplace_back(inputs.zoom_keys_script);
  return out;
}

// Quotes the name so it fills its blank as a script string literal: metaKey becomes "metaKey".
std::string quoted_modifier(std::string_view name) { return "\"" + std::string(name) + "\""; }

context::ScriptBlanks modifier_blanks(const TargetPlatform& platform) {
  return {{"__APPSHELL_SHORTCUT_MODIFIER__", quoted_modifier(platform.shortcut_modifier)},
          {"__APPSHELL_INSPECTOR_MODIFIER__", quoted_modifier(platform.inspector_modifier)}};
}

std::string zoom_keys_script(const TargetPlatform& platform) {
  context::ScriptBlanks blanks = modifier_blanks(platform);
  // pop_back drops the inspector blank only because modifier_blanks lists it last.
  blanks.pop_back();  // the zoom keys have no second modifier
  return context::filled_page_script("zoom_keys", blanks);
}

}  // namespace appshell::windowshell
