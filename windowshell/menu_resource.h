#pragma once
// A menu or menu item in a web view's resource table, as the menu and tray commands
// find it: the page names it by [rid, kind]. Also what a shown menu needs: its items
// as the platform shows them, and the route by which a chosen page item reaches the
// page.
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "windowshell/menu_arrangement.h"
#include "windowshell/menu_node.h"
#include "windowshell/resource_table.h"

namespace appshell::windowshell {

class App;

// The event a chosen page item sends to the web view that made it; its payload is
// the item's id. Standard items (the default menu's among them) send none.
inline constexpr std::string_view kMenuEvent = "appshell://menu-event";

struct MenuResource final : Resource {
  explicit MenuResource(std::shared_ptr<MenuNode> made) : node(std::move(made)) {}
  std::shared_ptr<MenuNode> node;
};

// The node of `rid` if it is of `kind`; the invalid-id text when nothing is there,
// and a text naming both kinds when the kind differs.
Result<std::shared_ptr<MenuNode>> find_menu_resource(const ResourceTable& table, ResourceId rid,
                                                     std::string_view kind);
// The same for an item reference [rid, kind].
Result<std::shared_ptr<MenuNode>> find_menu_ref(const ResourceTable& table, const nlohmann::json& ref);

// The items of a Menu or Submenu as this platform shows them.
std::vector<ArrangedItem> shown_menu_items(const MenuNode& menu);

// The route of choices in a shown `root`: a page item found under it by id flips
// when it is a Check item, then sends kMenuEvent to the web view labelled
// `webview_label`. An id no longer under `root` sends nothing. Main thread.
MenuActivation menu_activation(App& app, std::shared_ptr<MenuNode> root, std::string webview_label);

}  // namespace appshell::windowshell
