// The built-in menu module. Of its commands only create_default is carried out; the
// others are unknown to it.
#include "windowshell/app.h"
#include "windowshell/builtin_modules.h"
#include "windowshell/default_menu.h"
#include "windowshell/menu_resource.h"

namespace appshell::windowshell {

Module builtin_menu_module() {
  Module module;
  module.name = "menu";
  module.commands = {
      // A further menu of the default shape, installed nowhere; answers [rid, id].
      // A task: every creation is posted to the main thread and waited for.
      {"create_default", {RunOn::Task, [](Invocation inv) {
         if (!inv.app || !inv.webview) return inv.call.reject_text("the calling web view is gone");
         auto menu = build_default_menu(*inv.app);
         if (!menu) return inv.call.reject_text(menu.error());
         std::string id = menu->id;
         ResourceId rid = inv.webview->resources().insert(std::make_shared<MenuResource>(std::move(menu).value()));
         inv.call.resolve(nlohmann::json::array({rid, id}));
       }}},
  };
  return module;
}

}  // namespace appshell::windowshell
