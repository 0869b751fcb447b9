#pragma once
// A built menu kept in a web view's resource table; the menu and tray commands look
// it up by resource id.
#include <utility>

#include "windowshell/menu.h"
#include "windowshell/resource_table.h"

namespace appshell::windowshell {

struct MenuResource final : Resource {
  explicit MenuResource(Menu built) : menu(std::move(built)) {}
  Menu menu;
};

}  // namespace appshell::windowshell
