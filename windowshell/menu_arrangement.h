#pragma once
// How each platform shows the menu model, as data: one table of roles per target, in
// the style of target_platform.h. A role that a platform has no counterpart for is
// not in its table, and its items are left out there. arrange_menu applies a table
// to a built menu; the backend shows the result.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "windowshell/menu.h"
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

struct ArrangedItem {
  std::string id;
  MenuRole role = MenuRole::Separator;
  std::string title;
  std::optional<Shortcut> shortcut;
  std::string action;
  bool system_submenu = false;
  std::optional<AboutDetails> about;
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

}  // namespace appshell::windowshell
