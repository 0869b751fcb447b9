// The built-in webview module: page zoom and the inspector of the calling web view.
#include "context/page_scripts.h"
#include "windowshell/app.h"
#include "windowshell/builtin_modules.h"
#include "windowshell/command_args.h"
#include "windowshell/command_table.h"
#include "windowshell/startup_scripts.h"
#include "windowshell/target_platform.h"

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

}  // namespace

Module builtin_webview_module() {
  Module module;
  module.name = "webview";
  module.commands = {
      // On the main loop, in the order the page sent them: zoom keys send a level per
      // press, and tasks on several workers could apply an earlier level last.
      {"set_webview_zoom", {RunOn::MainThread, [](Invocation inv) {
         Result<double> level = Args(inv).number("value");
         if (!level) return inv.call.reject_text(level.error());
         auto webview = target_webview(inv);
         if (!webview) return inv.call.reject_text("webview not found");
         settle_with(inv.call, webview->set_zoom(*level));
       }}},
      {"internal_toggle_devtools", {RunOn::Task, [](Invocation inv) {
         auto webview = target_webview(inv);
         if (!webview) return inv.call.reject_text("webview not found");
         settle_with(inv.call, webview->toggle_devtools());
       }}},
  };
  module.page_script = context::filled_page_script("builtin_webview", modifier_blanks(target_platform()));
  return module;
}

}  // namespace appshell::windowshell
