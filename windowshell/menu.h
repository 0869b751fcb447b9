#pragma once
// The platform-neutral menu model: a menu of submenus of standard items. Titles are
// stored cleaned (menu_title.h); shortcut and action follow from the item's role on
// each platform (menu_arrangement.h).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "windowshell/about_details.h"
#include "windowshell/menu_role.h"

namespace appshell::windowshell {

// The two submenus found by identifier when a menu is installed.
inline constexpr std::string_view kWindowMenuId = "__appshell_window_menu__";
inline constexpr std::string_view kHelpMenuId = "__appshell_help_menu__";

// A new identifier, unique in the process ("menu-1", "menu-2", …; any thread). It
// never equals one of the fixed identifiers above.
std::string next_menu_id();

struct MenuItem {
  std::string id;
  MenuRole role = MenuRole::Separator;
  std::string title;
  std::optional<AboutDetails> about;  // the About item's only
};

struct Submenu {
  std::string id;
  std::string title;
  bool enabled = true;
  std::vector<MenuItem> items;
};

struct Menu {
  std::string id;
  std::vector<Submenu> submenus;
};

// The submenu with identifier `id`, or null.
const Submenu* find_submenu(const Menu& menu, std::string_view id);

}  // namespace appshell::windowshell
