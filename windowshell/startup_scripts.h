#pragma once
// The ordered start-up script list of a web view: injected at document start into
// top-level documents only (frames get none), in this order:
//   1. the page bridge's scripts (PageLink::startup_scripts),
//   2. each module's page script in module order (extension modules first, then the
//      built-ins), wrapped as "(function () { " + script + " })();",
//   3. the context's globalApiScripts, unwrapped,
//   4. the zoom-keys script when the window has zoomHotkeysEnabled.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "context/page_scripts.h"
#include "windowshell/module.h"

namespace appshell::windowshell {

struct StartupScriptInputs {
  std::vector<std::string> bridge_scripts;
  std::span<const Module> modules;
  std::span<const std::string_view> global_api_scripts;
  bool zoom_hotkeys = false;
  std::string_view zoom_keys_script;
};

std::vector<std::string> assemble_startup_scripts(const StartupScriptInputs& inputs);

std::string wrap_module_script(std::string_view script);

struct TargetPlatform;

// The blanks of the key scripts: the names of `platform`'s shortcut and inspector
// modifiers, as keyboard event properties.
context::ScriptBlanks modifier_blanks(const TargetPlatform& platform);

// The page-zoom keys script (the shortcut modifier with -, =, +, 0, and Control-wheel).
std::string zoom_keys_script(const TargetPlatform& platform);

}  // namespace appshell::windowshell
