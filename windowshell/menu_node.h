#pragma once
// Menus that pages make: a tree of shared nodes, each one a resource of the web view
// that made it. A Menu or Submenu holds an ordered list of items; a Submenu may sit in
// any menu, a Menu in none. The default menu's model (menu.h) converts to this tree,
// its standard items becoming Predefined ones. Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "windowshell/about_details.h"
#include "windowshell/menu.h"
#include "windowshell/menu_role.h"
#include "windowshell/menu_shortcut.h"
#include "windowshell/resource_table.h"

namespace appshell::windowshell {

enum class MenuNodeKind { Menu, Submenu, Normal, Check, Icon, Predefined };

// The page's names: "Menu", "Submenu", "MenuItem", "Check", "Icon", "Predefined".
std::string_view menu_kind_name(MenuNodeKind kind);
std::optional<MenuNodeKind> parse_menu_kind(std::string_view name);

// RGBA pixels, 4 bytes a pixel, rows top to bottom.
struct MenuIcon {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const MenuIcon&) const = default;
};

struct MenuNode {
  MenuNodeKind kind = MenuNodeKind::Normal;
  std::string id;
  std::string text;  // stored as given; cleaned when shown
  bool enabled = true;
  bool checked = false;                // Check only
  std::optional<Shortcut> accelerator;  // Normal, Check and Icon
  std::optional<MenuIcon> icon;         // Icon only
  MenuRole role = MenuRole::Separator;  // Predefined only
  std::optional<AboutDetails> about;    // a Predefined About's
  std::vector<std::shared_ptr<MenuNode>> items;  // Menu and Submenu
  // Its id in its web view's resource table once one was handed out (0: none yet).
  ResourceId rid = 0;
};

bool holds_items(const MenuNode& node);

// Inserts `items` before `position` (0 to the number of items). Refused as a whole:
// a position past the end, an item that is a Menu, and one that would hold `menu`
// itself (the tree stays a tree).
Result<void> insert_menu_items(MenuNode& menu, const std::vector<std::shared_ptr<MenuNode>>& items,
                               std::size_t position);
// Removes the first place where `item` sits among `menu`'s own items.
Result<void> remove_menu_item(MenuNode& menu, const MenuNode& item);
// Removes and answers the item at `position`.
Result<std::shared_ptr<MenuNode>> remove_menu_item_at(MenuNode& menu, std::size_t position);

// The item with identifier `id` anywhere below `root` (depth first), or null.
std::shared_ptr<MenuNode> find_menu_node(const MenuNode& root, std::string_view id);
// True when `node` is `root` or sits anywhere below it.
bool menu_tree_holds(const MenuNode& root, const MenuNode& node);

// The default menu's model as a tree: submenus and standard items, same ids and titles.
std::shared_ptr<MenuNode> menu_node_from_model(const Menu& menu);

}  // namespace appshell::windowshell
