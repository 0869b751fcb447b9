#pragma once
// The application's menu as install_app_menu leaves it (default_menu.h).
#include <memory>

#include "windowshell/menu.h"

namespace appshell::windowshell {

struct InstalledMenu {
  std::shared_ptr<const Menu> menu;  // null until one is installed
  // The registered Window and Help submenus, inside `menu`; null when it has none.
  const Submenu* window_menu = nullptr;
  const Submenu* help_menu = nullptr;
};

}  // namespace appshell::windowshell
