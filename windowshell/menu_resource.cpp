/*
 * Looks up the menu nodes that commands name by resource id, gives a menu's items as this build's
 * platform shows them, and makes the callback that handles a chosen item.
 */
#include "windowshell/menu_resource.h"

#include "base/json_integer.h"
#include "windowshell/app.h"

namespace appshell::windowshell {

Result<std::shared_ptr<MenuNode>> find_menu_resource(const ResourceTable& table, ResourceId rid,
                                                     std::string_view kind) {
  auto found = table.get<MenuResource>(rid);
  if (!found) return Error{found.error()};
  const auto& node = (*found)->node;
  // Compares against the page's kind names, so `kind` must be spelled the way menu_kind_name gives
  // it, for example "MenuItem" for a Normal node.
  if (menu_kind_name(node->kind) != kind) {
    return Error{"the resource id " + std::to_string(rid) + " is a " + std::string(menu_kind_name(node->kind)) +
                 ", not a " + std::string(kind)};
  }
  return node;
}

Result<std::shared_ptr<MenuNode>> find_menu_ref(const ResourceTable& table, const nlohmann::json& ref) {
  // A reference must be a two-element array of rid and kind name, such as [5, "Submenu"]; anything
  // else fails with the same message.
  if (!ref.is_array() || ref.size() != 2 || !ref[1].is_string()) {
    return Error{"an item is named by [rid, kind]"};
  }
  auto rid = json_integer<ResourceId>(ref[0]);
  if (!rid) return Error{"an item is named by [rid, kind]"};
  return find_menu_resource(table, *rid, ref[1].get<std::string>());
}

std::vector<ArrangedItem> shown_menu_items(const MenuNode& menu) {
  return arrange_menu_items(menu, target_menu_arrangement());
}

MenuActivation menu_activation(App& app, std::shared_ptr<MenuNode> root, std::string webview_label) {
  return [&app, root = std::move(root), label = std::move(webview_label)](const std::string& item_id) {
    auto item = find_menu_node(*root, item_id);
    // An id that is not in the tree is ignored, and that includes the root's own id.
    if (!item) return;
    switch (item->kind) {
      // A Check item flips its state before the event, so listeners see it already toggled;
      // Submenu and Predefined items emit nothing.
      case MenuNodeKind::Check: item->checked = !item->checked; [[fallthrough]];
      case MenuNodeKind::Normal:
      case MenuNodeKind::Icon:
        app.emit_event_to(EventTarget{EventTarget::Kind::AnyLabel, label}, kMenuEvent, item_id);
        break;
      default: break;
    }
  };
}

}  // namespace appshell::windowshell
