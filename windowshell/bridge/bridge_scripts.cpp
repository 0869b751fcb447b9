/*
 * Fills the blanks of the bridge's page scripts by name through context::filled_page_script. Each
 * string value goes in as a JSON string literal, so any quote or backslash in it stays inside the
 * literal. The event module's script has no blanks and is returned as stored.
 */
#include "windowshell/bridge/bridge_scripts.h"

#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "base/fail_startup.h"
#include "context/page_scripts.h"
#include "windowshell/bridge/ipc_call.h"

namespace appshell::windowshell {
namespace {

std::string quoted(std::string_view text) { return json_text(std::string(text)); }

}  // namespace

std::string transport_script(std::string_view key_text, std::string_view platform) {
  return context::filled_page_script("transport", {{"__APPSHELL_KEY__", quoted(key_text)},
                              {"__APPSHELL_PLATFORM__", quoted(platform)}});
}

std::string labels_script(std::string_view window_label, std::string_view webview_label) {
  return context::filled_page_script("labels", {{"__APPSHELL_WINDOW_LABEL__", quoted(window_label)},
                           {"__APPSHELL_WEBVIEW_LABEL__", quoted(webview_label)}});
}

// The freeze switch goes in as a bare true or false token, not quoted, so the script reads it as a
// boolean.
std::string bridge_core_script(bool freeze_object_prototype, std::string_view pattern) {
  return context::filled_page_script("bridge_core",
                {{"__APPSHELL_FREEZE_PROTOTYPE__", freeze_object_prototype ? "true" : "false"},
                 {"__APPSHELL_PATTERN__", quoted(pattern)}});
}

std::string_view event_internals_script() { return context::page_script("event_internals"); }

}  // namespace appshell::windowshell
