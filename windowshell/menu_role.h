#pragma once
// The standard roles of menu items. A role fixes an item's default title here and its
// shortcut and action per platform (menu_arrangement.h); the separator is a role too.
#include <optional>
#include <string_view>

namespace appshell::windowshell {

enum class MenuRole {
  About,
  Separator,
  Services,
  Hide,
  HideOthers,
  Quit,
  CloseWindow,
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  SelectAll,
  ToggleFullScreen,
  Minimize,
  Zoom,
};

struct RoleTitle {
  // With the ampersand before a mnemonic letter, as stored (cleaned when shown).
  std::string_view text;
  // The text is followed by the name under which the system knows the running
  // application (About, Hide and Quit).
  bool followed_by_app_name = false;
};

RoleTitle role_default_title(MenuRole role);

// A role by its name as pages write it, the enumerator's own ("SelectAll"); nullopt
// for any other text.
std::optional<MenuRole> parse_menu_role(std::string_view name);

}  // namespace appshell::windowshell
