#include "windowshell/startup_scripts.h"

#include "context/page_scripts.h"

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
    if (!module.page_script.empty()) out.push_back(wrap_module_script(module.page_script));
  }
  for (std::string_view script : inputs.global_api_scripts) out.emplace_back(script);
  if (inputs.zoom_hotkeys && !inputs.zoom_keys_script.empty()) out.emplace_back(inputs.zoom_keys_script);
  return out;
}

std::string_view zoom_keys_script() {
  const context::PageScript* script = context::find_page_script("zoom_keys");
  return script ? script->text : std::string_view{};
}

}  // namespace appshell::windowshell
