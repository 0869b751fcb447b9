// The built-in webview module: page zoom and the inspector of the calling web view.
#include "context/page_scripts.h"
#include "windowshell/app.h"
#include "windowshell/builtin_modules.h"
#include "windowshell/command_table.h"

namespace appshell::windowshell {

namespace {

using nlohmann::json;

std::shared_ptr<Webview> target_webview(Invocation& inv) {
  const json& args = inv.json_args();
  if (args.is_object() && args.contains("label") && args["label"].is_string() && inv.app) {
    return inv.app->webview(args["label"].get<std::string>());
  }
  return inv.webview;
}

void settle(Invocation& inv, const Result<void>& result) {
  if (!result) return inv.call.reject_text(result.error());
  inv.call.resolve(nullptr);
}

}  // namespace

Module builtin_webview_module() {
  CommandMap commands{
      {"set_webview_zoom", [](Invocation& inv) {
         const json& args = inv.json_args();
         if (!args.is_object() || !args.contains("value") || !args["value"].is_number()) {
           return inv.call.reject_text("invalid args `value` for command: expected a number");
         }
         auto webview = target_webview(inv);
         if (!webview) return inv.call.reject_text("webview not found");
         settle(inv, webview->set_zoom(args["value"].get<double>()));
       }},
      {"internal_toggle_devtools", [](Invocation& inv) {
         auto webview = target_webview(inv);
         if (!webview) return inv.call.reject_text("webview not found");
         settle(inv, webview->toggle_devtools());
       }},
  };
  Module module;
  module.name = "webview";
  module.commands = command_table(std::move(commands));
  if (const auto* script = context::find_page_script("builtin_webview")) module.page_script = script->text;
  return module;
}

}  // namespace appshell::windowshell
