#pragma once
// How each platform shows the menu model, as data: one table of roles per target, in
// the style of target_platform.h. A role that a platform has no counterpart for is
// not in its table, and its items are left out there. arrange_menu applies a table
// to a built menu; the backend shows the result.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "windowshell/menu.h"
#include "windowshell/menu_node.h"
#include "windowshell/menu_shortcut.h"

namespace appshell::windowshell {

struct MenuRoleEntry {
  MenuRole role;
  std::optional<Shortcut> shortcut;
  // The platform's standard action: a selector on macOS ("copy:"), a name of the
  // backend's own action list elsewhere ("copy"); empty for a separator.
  std::string_view action;
  // The item holds a submenu that the operating system fills (macOS Services).
  bool system_submenu = false;
};

struct MenuArrangement {
  std::string_view platform;
  std::span<const MenuRoleEntry> roles;
};

const MenuArrangement& macos_menu_arrangement();
const MenuArrangement& linux_menu_arrangement();
// The entry of the platform this program was built for.
const MenuArrangement& target_menu_arrangement();

// The entry of `role` in `arrangement`, or null when the platform leaves it out.
const MenuRoleEntry* find_role(const MenuArrangement& arrangement, MenuRole role);

// Standard: the role's action. Normal, Check and Icon: a page's item, whose choice
// the backend reports by its id. Submenu: a nested one, with its items.
enum class ArrangedKind { Standard, Normal, Check, Icon, Submenu };

struct ArrangedItem {
  std::string id;
  MenuRole role = MenuRole::Separator;
  std::string title;
  std::optional<Shortcut> shortcut;
  std::string action;
  bool system_submenu = false;
  std::optional<AboutDetails> about;
  ArrangedKind kind = ArrangedKind::Standard;
  bool enabled = true;
  bool checked = false;
  std::optional<MenuIcon> icon;
  std::vector<ArrangedItem> items;  // a Submenu's
};

struct ArrangedSubmenu {
  std::string id;
  std::string title;
  bool enabled = true;
  std::vector<ArrangedItem> items;
};

struct ArrangedMenu {
  std::string id;
  std::vector<ArrangedSubmenu> submenus;
};

// `menu` as `arrangement`'s platform shows it: items of roles it lacks are left out,
// and so is a separator that would then lead, end or follow another separator.
ArrangedMenu arrange_menu(const Menu& menu, const MenuArrangement& arrangement);

// A page's menu as a bar shows it: its submenus, in order. An item that sits in the
// menu itself, outside any submenu, shows only when the menu pops up.
ArrangedMenu arrange_menu_node(const MenuNode& menu, const MenuArrangement& arrangement);
// The items of a Menu or Submenu as they pop up (nested submenus included), under the
// same rules for roles and separators as arrange_menu.
std::vector<ArrangedItem> arrange_menu_items(const MenuNode& menu, const MenuArrangement& arrangement);

// Reports the choice of a page's item by its id (main thread).
using MenuActivation = std::function<void(const std::string& item_id)>;

}  // namespace appshell::windowshell
