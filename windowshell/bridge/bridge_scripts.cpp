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

// The script files are part of the program: a blank that does not fill is a build fault.
std::string filled(std::string_view stem,
                   const std::vector<std::pair<std::string_view, std::string>>& blanks) {
  auto text = fill_blanks(context::page_script(stem), blanks);
  if (!text) fail_startup("page script " + std::string(stem) + ": " + text.error());
  return std::move(text.value());
}

}  // namespace

Result<std::string> fill_blanks(std::string_view text,
                                const std::vector<std::pair<std::string_view, std::string>>& blanks) {
  // One pass over the source, so that a value is never searched for blanks itself.
  std::string out;
  out.reserve(text.size() + 64);
  std::vector<bool> seen(blanks.size(), false);
  std::size_t i = 0;
  while (i < text.size()) {
    bool replaced = false;
    if (text[i] == '_') {
      for (std::size_t b = 0; b < blanks.size(); ++b) {
        if (text.substr(i).starts_with(blanks[b].first)) {
          out += blanks[b].second;
          i += blanks[b].first.size();
          seen[b] = true;
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out.push_back(text[i++]);
  }
  for (std::size_t b = 0; b < blanks.size(); ++b)
    if (!seen[b]) return Error{"the blank " + std::string(blanks[b].first) + " is missing"};
  return out;
}

std::string transport_script(std::string_view key_text, std::string_view platform) {
  return filled("transport", {{"__APPSHELL_KEY__", quoted(key_text)},
                              {"__APPSHELL_PLATFORM__", quoted(platform)}});
}

std::string labels_script(std::string_view window_label, std::string_view webview_label) {
  return filled("labels", {{"__APPSHELL_WINDOW_LABEL__", quoted(window_label)},
                           {"__APPSHELL_WEBVIEW_LABEL__", quoted(webview_label)}});
}

std::string bridge_core_script(bool freeze_object_prototype, std::string_view pattern) {
  return filled("bridge_core",
                {{"__APPSHELL_FREEZE_PROTOTYPE__", freeze_object_prototype ? "true" : "false"},
                 {"__APPSHELL_PATTERN__", quoted(pattern)}});
}

std::string_view event_internals_script() { return context::page_script("event_internals"); }

}  // namespace appshell::windowshell
